#pragma once

#include "Fields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Small fixtures shared by the tests.
namespace TestSupport {

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// A catalogue file with the given records, as the program writes it.
void writeCatalogue(const QString& path, const QList<Record>& records);
// The records of a catalogue file, in file order; fails the test if it cannot be read.
QList<Record> readCatalogue(const QString& path);
// Runs SQL on a new or existing SQLite file (for files the program did not write).
void runSql(const QString& path, const QString& sql);
// The rows a query gives on an SQLite file: values joined by ",", rows by ";".
QString dumpOf(const QString& path, const QString& sql);

// The names in a folder, hidden ones included.
QStringList entriesIn(const QString& dir);
// Whether file permissions can make a read or write fail here: not for root, which ignores them.
bool permissionsApply();

Record record(const QString& category, const QString& addressee = {}, const QString& subject = {},
              const QString& note = {}, const QString& file = {});

} // namespace TestSupport
