/*
 * Times CSV exchange of the catalogue through the program's code and through the sqlite3 shell.
 * The program's export writes records.csv, and both the program's import and the shell's import
 * read that same file, so the export has to run first. Each figure is the median of `reps` runs;
 * without the shell nothing is measured and every figure stays 0.
 */
#include "bench/BenchCsv.h"

#include "bench/BenchData.h"
#include "data/exchange/CsvExport.h"
#include "data/exchange/CsvImport.h"
#include "data/records/RecordStore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

namespace {

// The sqlite3 shell on `file`, running `commands` one after the other; its seconds.
double shell(const QString& program, const QString& file, const QStringList& commands)
{
    QProcess sqlite;
    sqlite.setProcessChannelMode(QProcess::ForwardedChannels);
    const double elapsed = seconds([&] {
        // The timing covers starting the shell, not only its work.
        sqlite.start(program, QStringList{QStringLiteral("-batch"), file} + commands);
        sqlite.waitForFinished(-1);
    });
    if (sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
        throw std::runtime_error("the sqlite3 shell failed");
    return elapsed;
}

// A path as an argument of the shell's dot commands, which split at blanks: in double quotes,
// where the shell reads backslash escapes.
QString shellArgument(const QString& path)
{
    QString escaped = path;
    // Backslashes are doubled before quotes are escaped, or the backslash added before a quote
    // would be doubled too: a\b"c becomes "a\\b\"c".
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

} // namespace

CsvFigures measureCsv(const QString& path, int reps)
{
    CsvFigures f;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty()) {
        std::fprintf(stderr, "the sqlite3 shell is not installed (Debian package sqlite3): "
                             "the CSV figures are skipped\n");
        return f;
    }
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("records.csv"));
    {
        // The catalogue is loaded outside the timing, so only the export is measured.
        RecordStore store;
        store.open(path);
        f.exportCsv = medianOf(reps, [&] {
            return seconds([&] {
                if (CsvExport::write(store.view(), csv).status != CsvExport::Status::Written)
                    throw std::runtime_error("the export failed");
            });
        });
    }
    const QString shellCsv = dir.filePath(QStringLiteral("shell.csv"));
    f.sqliteExport = medianOf(reps, [&] {
        return shell(program, path,
                     {QStringLiteral(".headers on"), QStringLiteral(".mode csv"),
                      QStringLiteral(".once ") + shellArgument(shellCsv),
                      QStringLiteral("SELECT * FROM records")});
    });

    f.importCsv = medianOf(reps, [&] {
        QTemporaryDir into;
        RecordStore store;
        // A new temporary folder per repetition, so each import goes into an empty catalogue;
        // opening it is not timed.
        store.open(into.filePath(QStringLiteral("Fascicolario.db")));
        return seconds([&] {
            CsvImport file;
            if (file.read(csv) != CsvImport::Status::Read ||
                !store.catalogue().addRecords(file.records()))
                throw std::runtime_error("the import failed");
        });
    });
    f.sqliteImport = medianOf(reps, [&] {
        QTemporaryDir into;
        return shell(
            program, into.filePath(QStringLiteral("shell.db")),
            {QStringLiteral(".import --csv ") + shellArgument(csv) + QStringLiteral(" t")});
    });
    f.measured = true;
    return f;
}
