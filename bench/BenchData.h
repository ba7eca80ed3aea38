#pragma once

// The benchmark's catalogue, the measuring, and SQLite's own work to measure against.
#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

struct sqlite3;

// The words a find looks for: one planted in about 1 % of the notes (a four-letter word of the
// generator's letters turns up by chance in about 0.1 % of the records), and one of the same
// letters that no record holds.
inline const QString FindWordPlanted = QStringLiteral("zuma");
inline const QString FindWordNone = QStringLiteral("vzvzvzvz");
// Every file lies in the documents folder; about 1 % of them in one folder of it, as a big
// folder that is moved or renamed holds.
inline const QString DocumentsFolder = QStringLiteral("/home/user/Documenti");
inline const QString BigFolder = QStringLiteral("/home/user/Documenti/Archivio");

// Runs SQL on an open file, reporting a failure.
bool runSql(sqlite3* db, const char* sql);
// N records as people keep them, in the order they were stored.
void makeCatalogue(const QString& path, int n);
// A note of `chars` characters on one line, as words.
QByteArray oneLineNote(qsizetype chars);

double seconds(const std::function<void()>& work);
double median(std::vector<double> v);
double medianOf(int reps, const std::function<double()>& once);
qint64 residentBytes();
// The process's peak resident memory so far (VmHWM), and a new start for it (where the system
// lets it be reset: Linux's clear_refs); 0 where the system does not say.
qint64 peakResidentBytes();
void resetPeakResident();

// SQLite's sorted scan of every column; one committed single-row change; its LIKE over the five
// fields (seconds and rows found).
void sqliteSortedScan(const QString& path);
double sqliteChangeOnce(const QString& path, const char* sql);
std::pair<double, int> sqliteLike(const QString& path, const QString& word);
