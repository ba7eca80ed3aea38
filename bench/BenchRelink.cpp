#include "bench/BenchRelink.h"

#include "bench/BenchChild.h"
#include "bench/BenchData.h"
#include "data/files/MissingFiles.h"
#include "data/records/RecordStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// An empty file at `path`, with the folders above it.
void makeEmptyFile(const QByteArray& path)
{
    int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) {
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    }
    if (fd < 0)
        throw ChildFailed(QStringLiteral("cannot make %1").arg(QFile::decodeName(path)));
    ::close(fd);
}

// SQLite's own change of the records' files that `changes` makes, on the catalogue at `path`:
// one UPDATE a row, in the file's order, in one transaction, written as the program writes.
double sqliteSetFiles(const QString& path, const PathChanges& changes)
{
    std::vector<size_t> inFile(changes.size());
    std::iota(inFile.begin(), inFile.end(), size_t(0));
    std::sort(inFile.begin(), inFile.end(),
              [&](size_t a, size_t b) { return changes.rowId(a) < changes.rowId(b); });
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    runSql(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA mmap_size=0");
    sqlite3_stmt* set = nullptr;
    sqlite3_prepare_v2(db, "UPDATE records SET File = ? WHERE rowid = ?", -1, &set, nullptr);
    const double elapsed = seconds([&] {
        runSql(db, "BEGIN");
        for (const size_t i : inFile) {
            const QByteArrayView to = changes.to(i);
            sqlite3_bind_text(set, 1, to.data(), int(to.size()), SQLITE_STATIC);
            sqlite3_bind_int64(set, 2, changes.rowId(i));
            if (sqlite3_step(set) != SQLITE_DONE || sqlite3_changes(db) != 1)
                throw ChildFailed(QStringLiteral("SQLite's relinking failed"));
            sqlite3_reset(set);
        }
        runSql(db, "COMMIT");
    });
    sqlite3_finalize(set);
    sqlite3_close(db);
    return elapsed;
}

// What the benchmark wrote goes to disk now, not while a measurement runs. After hundreds of
// megabytes written, a first sync returns with the file system still busy with them: the next
// sync, or the next commit of a catalogue, then waits a tenth of a second or more. Syncs follow
// until one returns at once.
void settleDisk()
{
    for (int i = 0; i < 10; ++i)
        if (seconds([] { ::sync(); }) < 0.02)
            return;
}

// The time of `find FOLDERS -type f` run at once for each list of folders, each a process whose
// output goes nowhere, until the last one ends.
double findFilesAtOnce(const std::vector<QStringList>& lists)
{
    std::vector<std::unique_ptr<QProcess>> finds;
    return seconds([&] {
        for (const QStringList& folders : lists) {
            if (folders.isEmpty())
                continue;
            finds.push_back(std::make_unique<QProcess>());
            finds.back()->setStandardOutputFile(QProcess::nullDevice());
            finds.back()->start(QStringLiteral("find"), QStringList(folders)
                                                            << QStringLiteral("-type")
                                                            << QStringLiteral("f"));
        }
        for (const std::unique_ptr<QProcess>& find : finds)
            if (!find->waitForFinished(-1) || find->exitStatus() != QProcess::NormalExit ||
                find->exitCode() != 0)
                throw ChildFailed(QStringLiteral("find failed: %1").arg(find->errorString()));
    });
}

// Renames a folder of the benchmark's, as a stick mounted elsewhere is.
void renameFolder(const QString& from, const QString& to)
{
    if (!QDir().rename(from, to))
        throw ChildFailed(QStringLiteral("cannot rename %1").arg(from));
}

} // namespace

void makeStick(const QString& catalogue, const QString& folder)
{
    RecordStore store;
    store.open(catalogue);
    const RecordFiles files = store.catalogue().recordFiles();
    for (size_t i = 0; i < files.size(); ++i)
        makeEmptyFile(folder.toUtf8().append(files.path(i).sliced(DocumentsFolder.size())));
}

// A moved folder: its records counted (with the files found in the new place) and relinked,
// through a store over a copy of the catalogue; and SQLite's own UPDATE of the same paths. Every
// record's file is made in a folder of the benchmark's, as on a stick that was mounted
// elsewhere, then the stick is renamed for each further move.
QString measureRelink(Figures& f, const QString& path, const QTemporaryDir& dir, int reps)
{
    const QString copy = dir.filePath(QStringLiteral("relink.db"));
    const QString plain = dir.filePath(QStringLiteral("relink-plain.db"));
    QFile::remove(copy);
    QFile::remove(plain);
    QFile::copy(path, copy);
    QFile::copy(path, plain);
    const auto stick = [&](int i) { return dir.filePath(QStringLiteral("stick%1").arg(i)); };
    int at = 1; // the stick's name now
    const auto relink = [&](RecordStore& store, const QString& from, const QString& to,
                            int& changed) {
        return seconds([&] {
            const Catalogue::MoveCount count =
                store.catalogue().countMove({from.toUtf8(), to}, dir.path());
            changed = store.catalogue().moveFolder(count);
        });
    };
    makeStick(path, stick(at));
    {
        RecordStore store;
        store.open(copy);
        const QString archive = QStringLiteral("/Archivio");
        QString from = BigFolder;
        f.relink = medianOf(reps, [&] {
            if (from != BigFolder) {
                renameFolder(stick(at), stick(3 - at));
                at = 3 - at;
            }
            const QString to = stick(at) + archive;
            const double elapsed = relink(store, from, to, f.relinked);
            from = to;
            return elapsed;
        });
    }
    // the whole catalogue, on a fresh copy, three times: the first is the figure
    QFile::remove(copy);
    QFile::copy(path, copy);
    RecordStore store;
    store.open(copy);
    f.rssBeforeMoves = residentBytes();
    f.relinkAll = relink(store, DocumentsFolder, stick(at), f.relinkedAll);
    for (int i = 0; i < 2; ++i) {
        renameFolder(stick(at), stick(3 - at));
        int changed = 0;
        relink(store, stick(at), stick(3 - at), changed);
        at = 3 - at;
        if (changed != f.relinkedAll)
            throw ChildFailed(QStringLiteral("a whole move changed %1 records").arg(changed));
    }
    f.rssAfterMoves = residentBytes();
    f.sqliteRelinkAll = sqliteChangeOnce(
        plain, "UPDATE records SET File = '/media/chiavetta/Documenti' || substr(File, 21) "
               "WHERE substr(File, 1, 21) = '/home/user/Documenti/'");
    QFile::remove(plain);
    return stick(at);
}

// Find missing files… over a folder of N/10 files: 1 % of the records have their file there and
// not where they say (the program's search finds them), the other 99 % have it where they say, in
// `stick`, which holds every record's file; the rest of the folder's files are no record's. On a
// copy of the catalogue.
void measureFindMissing(Figures& f, const QString& path, const QString& stick,
                        const QTemporaryDir& dir, int reps)
{
    const QString copy = dir.filePath(QStringLiteral("missing.db"));
    const QString plain = dir.filePath(QStringLiteral("missing-plain.db"));
    const QString tree = dir.filePath(QStringLiteral("found"));
    const qint64 folders = std::max(1, f.n / 1000);
    const auto folderOf = [&](qint64 rowId) {
        return tree.toUtf8() + "/d" + QByteArray::number((rowId / 100) % folders) + '/';
    };
    std::vector<double> searches, relinks, sqliteRelinks;
    f.findMissing = medianOf(reps, [&] {
        QFile::remove(copy);
        QFile::remove(plain);
        QFile::copy(path, copy);
        QDir(tree).removeRecursively();
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(copy).constData(), &db);
        runSql(db, "BEGIN");
        sqlite3_stmt* pick = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid, File FROM records WHERE rowid % 100 < 10", -1, &pick,
                           nullptr);
        while (sqlite3_step(pick) == SQLITE_ROW) {
            const qint64 rowId = sqlite3_column_int64(pick, 0);
            const QByteArrayView file(reinterpret_cast<const char*>(sqlite3_column_text(pick, 1)),
                                      sqlite3_column_bytes(pick, 1));
            if (rowId % 100 == 0) // a missing file, moved there
                makeEmptyFile(folderOf(rowId).append(file.sliced(nameStart(file))));
            else // a file of nobody's
                makeEmptyFile(folderOf(rowId) + "other " + QByteArray::number(rowId) + ".pdf");
        }
        sqlite3_finalize(pick);
        sqlite3_stmt* set = nullptr;
        const QByteArray there = stick.toUtf8();
        sqlite3_prepare_v2(db,
                           "UPDATE records SET File = ? || substr(File, 21) WHERE rowid % 100 != 0",
                           -1, &set, nullptr);
        sqlite3_bind_text(set, 1, there.constData(), int(there.size()), SQLITE_STATIC);
        sqlite3_step(set);
        sqlite3_finalize(set);
        runSql(db, "COMMIT");
        sqlite3_close(db);
        QFile::copy(copy, plain);
        // what was just written goes to disk now, not while either of them is measured
        settleDisk();

        RecordStore store;
        store.open(copy);
        MissingFiles::Result result;
        searches.push_back(seconds([&] {
            result = MissingFiles::search(store.catalogue().recordFiles(), tree.toUtf8(),
                                          dir.path().toUtf8());
        }));
        relinks.push_back(seconds([&] { store.catalogue().relink(result.changes); }));
        settleDisk(); // the relinking's writes too
        sqliteRelinks.push_back(sqliteSetFiles(plain, result.changes));
        f.treeFiles = result.filesSeen;
        f.missingFound = result.found;
        f.missingAmbiguous = result.ambiguous;
        f.missingNotFound = result.notFound;
        return searches.back() + relinks.back();
    });
    f.findMissingSearch = median(searches);
    f.findMissingRelink = median(relinks);
    f.sqliteFindMissingRelink = median(sqliteRelinks);
    f.findTree = medianOf(reps, [&] {
        QProcess find;
        return seconds([&] {
            find.start(QStringLiteral("find"),
                       {tree, QStringLiteral("-type"), QStringLiteral("f")});
            while (find.state() != QProcess::NotRunning || find.bytesAvailable() > 0) {
                find.waitForReadyRead(-1);
                find.readAll();
            }
            if (find.exitStatus() != QProcess::NormalExit || find.exitCode() != 0)
                throw ChildFailed(QStringLiteral("find failed: %1").arg(find.errorString()));
        });
    });
    // the system's own tool over the folders the search lists: as many `find`s at once as there
    // are processors, the top folders shared out among them
    const QStringList tops = QDir(stick).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::vector<QStringList> shares(size_t(std::max(1, QThread::idealThreadCount())));
    for (qsizetype i = 0; i < tops.size(); ++i)
        shares[size_t(i) % shares.size()].append(QDir(stick).filePath(tops[i]));
    f.findRecords = medianOf(reps, [&] { return findFilesAtOnce(shares); });
    QDir(tree).removeRecursively();
    QFile::remove(copy);
    QFile::remove(plain);
}
