#pragma once

#include "Fields.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

Record record(const QString& category, const QString& addressee = {}, const QString& subject = {},
              const QString& note = {}, const QString& file = {});

} // namespace TestSupport
