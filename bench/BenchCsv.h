#pragma once

// Exchanging the whole catalogue through CSV files, against the sqlite3 shell doing the same.
#include <QString>

struct CsvFigures {
    bool measured = false; // false when the sqlite3 shell is not installed
    double exportCsv = 0, sqliteExport = 0, importCsv = 0, sqliteImport = 0;
};

// Seconds (median of `reps`) of: exporting every record of the catalogue at `path` through the
// program's code (loaded beforehand, as the window has it); the sqlite3 shell writing the table
// as CSV (`.mode csv`, `.once`, `SELECT *`); importing that export into an empty catalogue
// through the program's code, on disk at the end; the shell's `.import --csv` of it into a new
// file's empty table. The shell runs as a process of its own, its start included.
CsvFigures measureCsv(const QString& path, int reps);
