// Measures the catalogue at sizes far beyond what anybody types by hand, against SQLite doing
// comparable work on the same file. Prints a table; --json FILE writes every figure.
//
//   fasc_bench [N ...] [--reps K] [--json FILE] [--only csv|relink|missing]   (--help)
#include "bench/BenchCsv.h"
#include "bench/BenchData.h"
#include "data/files/MissingFiles.h"
#include "data/records/RecordStore.h"
#include "platform/desktop/Desktop.h"
#include "ui/window/MainWindow.h"
#include "ui/window/StoreSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char Usage[] =
    "usage: fasc_bench [N ...] [--reps K] [--json FILE] [--only csv|relink|missing|load]\n"
    "  N          catalogue sizes to measure (default 10000 100000 1000000)\n"
    "  --reps K   repetitions of each figure, of which the median is kept (default 3)\n"
    "  --json F   also write every figure to the file F\n"
    "  --only csv measure only the CSV export and import (and the sqlite3 shell's)\n"
    "  --only relink  measure only the load, the relinking of a moved folder and the finding\n"
    "             of missing files\n"
    "  --only missing  measure only the load and the finding of missing files\n"
    "  --only load    measure only the load (time, rss, peak_rss) and SQLite's sorted scan\n";

// A progress window nobody sees, for work nobody cancels.
class SilentProgress final : public ProgressWindow {
public:
    void setMaximum(int) override {}
    void setValue(int) override {}
    void showNow() override {}
    void processEvents() override {}
    bool wasCanceled() const override { return false; }
    void onCanceled(std::function<void()>) override {}
};

// A desktop that answers nothing and shows nothing.
class SilentDesktop final : public Desktop {
public:
    void message(const QString&) override {}
    void errorMessage(const QString&) override {}
    void applicationError(const QString& text) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    bool confirm(const QString&) override { return false; }
    std::optional<QString> openFileName(QWidget*, const QString&, const QString&) override
    {
        return {};
    }
    std::optional<QString> folderName(QWidget*, const QString&) override { return {}; }
    std::optional<QString> saveFileName(QWidget*, const QString&, const QString&) override
    {
        return {};
    }
    bool openPath(const QByteArray&) override { return false; }
    bool openUrl(const QUrl&) override { return false; }
    void setClipboardText(const QString&) override {}
    std::unique_ptr<ProgressWindow> progress(QWidget*, const ProgressDetails&) override
    {
        return std::make_unique<SilentProgress>();
    }
};

// A child that failed would otherwise give zeros that pass for figures.
struct ChildFailed : std::runtime_error {
    explicit ChildFailed(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Start-up work is measured in a fresh process of this program each time, as a start is: a
// loop in one process would find the memory of the previous round ready for reuse.
//   --child load PATH   prints the seconds that loading took, the resident bytes it added and
//                       the most resident bytes it added at any time (peak)
//   --child scan PATH   prints the seconds of SQLite's own sorted scan of the same file
//   --child window DIR  prints the seconds from building the main window over DIR's catalogue
//                       to the view screen showing its last record
QList<QByteArray> inChild(const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--child")} + args);
    const bool ended = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit;
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    bool figure = false;
    out.value(0).toDouble(&figure);
    if (!ended || child.exitCode() != 0 || !figure) {
        const QString how =
            !ended ? child.errorString() : QStringLiteral("exit code %1").arg(child.exitCode());
        throw ChildFailed(QStringLiteral("the %1 child failed: %2").arg(args.value(0), how));
    }
    return out;
}

// Opens the view screen as a click on its link does.
void showView(TForm1& form)
{
    QMetaObject::invokeMethod(form.findChild<QWidget*>(QStringLiteral("Label11")), "clicked");
}

// The view screen moving to a record with a 65000-character note and to one with a 4 MB note
// on one line (only a foreign file holds such a note), from a short one each time. Prints the
// median seconds of each move.
int measureNotes(const QString& dirPath)
{
    const QDir dir(dirPath);
    const QString path = dir.filePath(QStringLiteral("notes/Fascicolario.db"));
    dir.mkpath(QStringLiteral("notes"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    runSql(db, "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, "
               "Note TEXT, File TEXT)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records VALUES (?, 'Rossi', 'Oggetto', ?, '/a/b.pdf')", -1,
                       &insert, nullptr);
    const QByteArray notes[] = {"short", oneLineNote(65000), oneLineNote(4 << 20)};
    for (int i = 0; i < 3; ++i) {
        const QByteArray category = QByteArray(1, char('A' + i));
        sqlite3_bind_text(insert, 1, category.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, notes[i].constData(), int(notes[i].size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);

    QTemporaryDir work; // the name lists, empty
    QDir::setCurrent(work.path());
    QFile(QStringLiteral("ctg")).open(QIODevice::WriteOnly);
    QFile(QStringLiteral("dst")).open(QIODevice::WriteOnly);
    SilentDesktop desktop;
    StoreSession session(dir.filePath(QStringLiteral("notes")), desktop);
    session.open();
    RecordStore& records = session.records();
    TForm1 form(records.catalogue(), records.view(), records.cursor(), session.language(),
                session.guard(), session.exeDir());
    form.start();
    form.show();
    showView(form);
    QCoreApplication::processEvents();
    RecordStore* store = &session.records();
    const auto moveTo = [&](int row) {
        return seconds([&] {
            store->cursor().setCurrentRow(row);
            QCoreApplication::processEvents();
        });
    };
    std::vector<double> wide, tall;
    for (int i = 0; i < 5; ++i) {
        moveTo(0);
        wide.push_back(moveTo(1));
        moveTo(0);
        tall.push_back(moveTo(2));
    }
    std::printf("%.9f %.9f\n", median(wide), median(tall));
    return 0;
}

int runChild(const QString& what, const QString& where)
{
    if (what == "scan") {
        std::printf("%.9f\n", seconds([&] { sqliteSortedScan(where); }));
        return 0;
    }
    if (what == "load") {
        resetPeakResident();
        const qint64 before = residentBytes();
        RecordStore store;
        const double elapsed = seconds([&] { store.open(where); });
        std::printf("%.9f %lld %lld\n", elapsed, static_cast<long long>(residentBytes() - before),
                    static_cast<long long>(std::max<qint64>(peakResidentBytes() - before, 0)));
        return 0;
    }
    if (what == "notes")
        return measureNotes(where);
    QTemporaryDir work; // the name lists, empty
    QDir::setCurrent(work.path());
    QFile(QStringLiteral("ctg")).open(QIODevice::WriteOnly);
    QFile(QStringLiteral("dst")).open(QIODevice::WriteOnly);
    SilentDesktop desktop;
    std::unique_ptr<StoreSession> session;
    std::unique_ptr<TForm1> form;
    const double elapsed = seconds([&] {
        session = std::make_unique<StoreSession>(where, desktop);
        session->open();
        RecordStore& records = session->records();
        form = std::make_unique<TForm1>(records.catalogue(), records.view(), records.cursor(),
                                        session->language(), session->guard(), where);
        form->start();
        showView(*form);
        session->records().cursor().last();
        QCoreApplication::processEvents();
    });
    std::printf("%.9f\n", elapsed);
    form.reset();
    session.reset();
    QFile::remove(QDir(where).filePath(QStringLiteral("lng.cds")));
    return 0;
}

struct Figures {
    int n = 0;
    qint64 fileSize = 0;
    double load = 0, sqliteSortedScan = 0, storeOne = 0, sqliteInsertOne = 0, deleteOne = 0,
           sqliteDeleteOne = 0, filter = 0, window = 0, noteLong = 0, noteWide = 0, find = 0,
           findNone = 0, sqliteLike = 0;
    int found = 0, likeFound = 0;
    qint64 rss = 0, peakRss = 0;
    // a moved folder: its records counted (with the files found in the new place) and relinked,
    // for a folder of about 1 % of the records and for the folder holding every file; the
    // resident memory before and after three moves of the whole catalogue
    double relink = 0, relinkAll = 0, sqliteRelinkAll = 0;
    int relinked = 0, relinkedAll = 0;
    qint64 rssBeforeMoves = 0, rssAfterMoves = 0;
    // Find missing files… over a folder of N/10 files holding the files of 1 % of the records,
    // which are missing where the records say (every other record's file is where it says); and
    // `find DIR -type f` over the same folder
    double findMissing = 0, findTree = 0;
    qint64 treeFiles = 0;
    int missingFound = 0, missingAmbiguous = 0, missingNotFound = 0;
    CsvFigures csv;
};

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

// Renames a folder of the benchmark's, as a stick mounted elsewhere is.
void renameFolder(const QString& from, const QString& to)
{
    if (!QDir().rename(from, to))
        throw ChildFailed(QStringLiteral("cannot rename %1").arg(from));
}

// A moved folder: its records counted (with the files found in the new place) and relinked,
// through a store over a copy of the catalogue; and SQLite's own UPDATE of the same paths. Every
// record's file is made in a folder of the benchmark's, as on a stick that was mounted
// elsewhere, then the stick is renamed for each further move.
// Every record's file made, empty, in `folder` in place of the documents' folder, as on a stick
// mounted elsewhere.
void makeStick(const QString& catalogue, const QString& folder)
{
    RecordStore store;
    store.open(catalogue);
    const RecordFiles files = store.catalogue().recordFiles();
    for (size_t i = 0; i < files.size(); ++i)
        makeEmptyFile(folder.toUtf8().append(files.path(i).sliced(DocumentsFolder.size())));
}

// Returns the folder that holds every record's file at the end.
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
    const QString tree = dir.filePath(QStringLiteral("found"));
    const qint64 folders = std::max(1, f.n / 1000);
    const auto folderOf = [&](qint64 rowId) {
        return tree.toUtf8() + "/d" + QByteArray::number((rowId / 100) % folders) + '/';
    };
    f.findMissing = medianOf(reps, [&] {
        QFile::remove(copy);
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

        RecordStore store;
        store.open(copy);
        MissingFiles::Result result;
        const double elapsed = seconds([&] {
            result = MissingFiles::search(store.catalogue().recordFiles(), tree.toUtf8(),
                                          dir.path().toUtf8());
            store.catalogue().relink(result.changes);
        });
        f.treeFiles = result.filesSeen;
        f.missingFound = result.found;
        f.missingAmbiguous = result.ambiguous;
        f.missingNotFound = result.notFound;
        return elapsed;
    });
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
    QDir(tree).removeRecursively();
    QFile::remove(copy);
}

enum class Only { All, Csv, Relink, Missing, Load };

Figures measure(int n, int reps, Only only)
{
    Figures f;
    f.n = n;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Fascicolario.db"));
    makeCatalogue(path, n);
    f.fileSize = QFileInfo(path).size();
    if (only == Only::All || only == Only::Csv)
        f.csv = measureCsv(path, reps);
    if (only == Only::Csv)
        return f;

    f.sqliteSortedScan = medianOf(reps, [&] {
        return inChild({QStringLiteral("scan"), path}).value(0).toDouble();
    });
    std::vector<double> loads;
    std::vector<double> residents, peaks;
    for (int i = 0; i < reps; ++i) {
        const QList<QByteArray> out = inChild({QStringLiteral("load"), path});
        loads.push_back(out.value(0).toDouble());
        residents.push_back(out.value(1).toDouble());
        peaks.push_back(out.value(2).toDouble());
    }
    f.load = median(loads);
    f.rss = qint64(median(residents));
    f.peakRss = qint64(median(peaks));
    if (only == Only::Load)
        return f;
    QString stick;
    if (only == Only::Missing) {
        stick = dir.filePath(QStringLiteral("stick"));
        makeStick(path, stick);
    } else {
        stick = measureRelink(f, path, dir, reps);
    }
    measureFindMissing(f, path, stick, dir, reps);
    if (only == Only::Relink || only == Only::Missing)
        return f;

    {
        // changes through the store, each on disk when it returns, and the same single-row
        // changes by SQLite itself, on copies of the same file
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        const QString plain = dir.filePath(QStringLiteral("plain.db"));
        QFile::copy(path, copy);
        QFile::copy(path, plain);
        RecordStore store;
        store.open(copy);
        f.filter = medianOf(reps, [&] {
            return seconds([&] {
                store.view().setFilter(QStringLiteral("[Categoria]='M*'"));
                store.view().setFiltered(true);
                store.view().setFiltered(false);
            });
        });
        // finding as the user types, each letter's search to the end, from no find at all
        f.find = medianOf(reps, [&] {
            store.view().setFindText({});
            return seconds([&] {
                for (qsizetype k = 1; k <= FindWordPlanted.size(); ++k) {
                    store.view().setFindText(FindWordPlanted.left(k));
                    store.view().waitForFind();
                }
            });
        });
        f.found = store.view().count();
        f.findNone = medianOf(reps, [&] {
            store.view().setFindText({});
            return seconds([&] {
                store.view().setFindText(FindWordNone);
                store.view().waitForFind();
            });
        });
        if (store.view().count() != 0)
            std::fprintf(stderr, "the word that matches nothing found %d records\n",
                         store.view().count());
        store.view().setFindText({});
        f.sqliteLike = medianOf(reps, [&] {
            const auto [elapsed, found] = sqliteLike(path, FindWordPlanted);
            f.likeFound = found;
            return elapsed;
        });
        std::vector<double> stores, removes, plainInserts, plainRemoves;
        for (int i = 0; i < std::max(reps, 5); ++i) {
            stores.push_back(seconds([&] {
                store.cursor().insert();
                store.cursor().setPendingValue(Field::Categoria, QStringLiteral("Mmmm"));
                store.cursor().setPendingValue(Field::Destinatario, QStringLiteral("Rossi Mario"));
                store.cursor().setPendingValue(Field::File, QStringLiteral("/a/new/file.txt"));
                store.cursor().post();
            }));
            removes.push_back(seconds([&] { store.cursor().deleteCurrent(); }));
            plainInserts.push_back(sqliteChangeOnce(
                plain, "INSERT INTO records VALUES ('Mmmm', 'Rossi Mario', NULL, NULL, "
                       "'/a/new/file.txt')"));
            plainRemoves.push_back(sqliteChangeOnce(
                plain, "DELETE FROM records WHERE rowid = (SELECT max(rowid) FROM records)"));
        }
        f.storeOne = median(stores);
        f.deleteOne = median(removes);
        f.sqliteInsertOne = median(plainInserts);
        f.sqliteDeleteOne = median(plainRemoves);
    }
    {
        const QList<QByteArray> notes = inChild({QStringLiteral("notes"), dir.path()});
        f.noteWide = notes.value(0).toDouble();
        f.noteLong = notes.value(1).toDouble();
    }

    f.window = medianOf(reps, [&] {
        return inChild({QStringLiteral("window"), dir.path()}).value(0).toDouble();
    });
    return f;
}

QJsonObject toJson(const Figures& f)
{
    return {{"n", f.n},
            {"file_size", f.fileSize},
            {"load", f.load},
            {"sqlite_sorted_scan", f.sqliteSortedScan},
            {"store_one", f.storeOne},
            {"sqlite_insert_one", f.sqliteInsertOne},
            {"delete_one", f.deleteOne},
            {"sqlite_delete_one", f.sqliteDeleteOne},
            {"filter", f.filter},
            {"window", f.window},
            {"long_note", f.noteLong},
            {"note_65000", f.noteWide},
            {"find", f.find},
            {"find_none", f.findNone},
            {"sqlite_like", f.sqliteLike},
            {"find_found", f.found},
            {"sqlite_like_found", f.likeFound},
            {"rss", f.rss},
            {"peak_rss", f.peakRss},
            {"relink", f.relink},
            {"relink_records", f.relinked},
            {"relink_all_records", f.relinkedAll},
            {"relink_all", f.relinkAll},
            {"sqlite_relink_all", f.sqliteRelinkAll},
            {"rss_before_moves", f.rssBeforeMoves},
            {"rss_after_moves", f.rssAfterMoves},
            {"find_missing", f.findMissing},
            {"find_tree", f.findTree},
            {"find_missing_tree_files", f.treeFiles},
            {"find_missing_found", f.missingFound},
            {"find_missing_ambiguous", f.missingAmbiguous},
            {"find_missing_not_found", f.missingNotFound},
            {"export", f.csv.exportCsv},
            {"sqlite_export", f.csv.sqliteExport},
            {"import", f.csv.importCsv},
            {"sqlite_import", f.csv.sqliteImport}};
}

QString ms(double seconds)
{
    return QString::number(seconds * 1000, 'f', 1);
}

// A figure against another, as the targets are written.
QString r(double a, double b)
{
    return QString::number(b > 0 ? a / b : 0, 'f', 3);
}

// The CSV figures, and their ratios to the sqlite3 shell's.
void printCsv(const std::vector<Figures>& all)
{
    QTextStream out(stdout);
    for (const Figures& f : all) {
        if (!f.csv.measured)
            continue;
        out << QStringLiteral("N=%1: export %2 ms, sqlite_export %3 ms, import %4 ms, "
                              "sqlite_import %5 ms; export/sqlite_export %6 (<=1.0)  "
                              "import/sqlite_import %7 (<=1.5)\n")
                   .arg(f.n)
                   .arg(ms(f.csv.exportCsv), ms(f.csv.sqliteExport), ms(f.csv.importCsv),
                        ms(f.csv.sqliteImport), r(f.csv.exportCsv, f.csv.sqliteExport),
                        r(f.csv.importCsv, f.csv.sqliteImport));
    }
}

void printMissing(const std::vector<Figures>& all);

void printRelink(const std::vector<Figures>& all)
{
    QTextStream out(stdout);
    out << "\nrelinking a moved folder (count, then change), ms:\n";
    for (const Figures& f : all)
        out << QStringLiteral("N=%1: relink %2 (%3 records)  relink_all %4 (%5 records)  "
                              "sqlite_relink_all %6 (SQLite's own UPDATE of them)\n")
                   .arg(f.n)
                   .arg(ms(f.relink))
                   .arg(f.relinked)
                   .arg(ms(f.relinkAll))
                   .arg(f.relinkedAll)
                   .arg(ms(f.sqliteRelinkAll));
    for (const Figures& f : all)
        out << QStringLiteral("N=%1: load %2  relink/load %3 (<=1.0)  "
                              "relink_all/sqlite_relink_all %4 (<=1.5)  "
                              "rss_after_moves/rss_before_moves %5 (<=1.1, %6 -> %7 MB)\n")
                   .arg(f.n)
                   .arg(ms(f.load), r(f.relink, f.load), r(f.relinkAll, f.sqliteRelinkAll),
                        r(double(f.rssAfterMoves), double(f.rssBeforeMoves)),
                        QString::number(double(f.rssBeforeMoves) / (1 << 20), 'f', 1),
                        QString::number(double(f.rssAfterMoves) / (1 << 20), 'f', 1));
    out.flush(); // two streams on stdout write in the order they are flushed
    printMissing(all);
}

void printMissing(const std::vector<Figures>& all)
{
    QTextStream out(stdout);
    out << "\nfinding missing files in a folder (search, count, relink), ms:\n";
    for (const Figures& f : all)
        out << QStringLiteral("N=%1: find_missing %2 (%3 files; %4 found, %5 in several places, "
                              "%6 not found)  find_tree %7  "
                              "find_missing/(load+find_tree) %8 (<=1.0)\n")
                   .arg(f.n)
                   .arg(ms(f.findMissing))
                   .arg(f.treeFiles)
                   .arg(f.missingFound)
                   .arg(f.missingAmbiguous)
                   .arg(f.missingNotFound)
                   .arg(ms(f.findTree), r(f.findMissing, f.load + f.findTree));
}

void printLoad(const std::vector<Figures>& all)
{
    QTextStream out(stdout);
    const auto mb = [](qint64 b) { return QString::number(double(b) / (1 << 20), 'f', 1); };
    for (const Figures& f : all)
        out << QStringLiteral("N=%1: file %2 MB, load %3 ms, scan %4 ms, rss %5 MB, peak %6 MB; "
                              "load/scan %7 (<=1.0)  rss/file %8 (<=1.5)  "
                              "peak_rss/file %9 (<=1.5)\n")
                   .arg(f.n)
                   .arg(mb(f.fileSize), ms(f.load), ms(f.sqliteSortedScan), mb(f.rss),
                        mb(f.peakRss), r(f.load, f.sqliteSortedScan),
                        r(double(f.rss), double(f.fileSize)),
                        r(double(f.peakRss), double(f.fileSize)));
}

void print(const std::vector<Figures>& all)
{
    QTextStream out(stdout);
    const auto fineMs = [](double s) { return QString::number(s * 1000, 'f', 3); };
    const auto mb = [](qint64 b) { return QString::number(double(b) / (1 << 20), 'f', 1); };
    const QStringList titles{"N",         "file MB",    "load ms", "scan ms",   "store ms",
                             "ins ms",    "delete ms",  "del ms",  "filter ms", "window ms",
                             "note4M ms", "note65k ms", "find ms", "none ms",   "like ms",
                             "found",     "like found", "rss MB",  "peak MB"};
    const auto row = [&](const QStringList& cells) {
        QString line;
        for (const QString& c : cells)
            line += c.rightJustified(11);
        out << line << '\n';
    };
    row(titles);
    for (const Figures& f : all)
        row({QString::number(f.n), mb(f.fileSize), ms(f.load), ms(f.sqliteSortedScan),
             fineMs(f.storeOne), fineMs(f.sqliteInsertOne), fineMs(f.deleteOne),
             fineMs(f.sqliteDeleteOne), fineMs(f.filter), ms(f.window), ms(f.noteLong),
             ms(f.noteWide), ms(f.find), ms(f.findNone), ms(f.sqliteLike), QString::number(f.found),
             QString::number(f.likeFound), mb(f.rss), mb(f.peakRss)});
    out << "(ins, del: SQLite's own one-row INSERT and DELETE on a copy of the same file;\n"
           " find: \""
        << FindWordPlanted
        << "\" typed letter by letter, each search to its end; "
           "none: \""
        << FindWordNone
        << "\", found nowhere;\n"
           " like: SQLite's LIKE '%"
        << FindWordPlanted
        << "%' over the five fields; found: "
           "records found by find and by LIKE)\n";
    out << "\nratios (target):\n";
    for (const Figures& f : all) {
        out << QStringLiteral("N=%1: load/scan %2 (<=1.0)  store_one/sqlite_insert_one %3 (<=1.5)  "
                              "delete_one/sqlite_delete_one %4 (<=1.5)  filter/load %5 (<=0.05)  "
                              "window/load %6 (<=1.1)  long_note/note_65000 %7 (<=2)  "
                              "rss/file %8 (<=1.5)  peak_rss/file %9 (<=1.5)  "
                              "find/sqlite_like %10 (<=0.5)  find_none/sqlite_like %11 (<=0.25)\n")
                   .arg(f.n)
                   .arg(r(f.load, f.sqliteSortedScan), r(f.storeOne, f.sqliteInsertOne),
                        r(f.deleteOne, f.sqliteDeleteOne), r(f.filter, f.load), r(f.window, f.load),
                        r(f.noteLong, f.noteWide), r(double(f.rss), double(f.fileSize)),
                        r(double(f.peakRss), double(f.fileSize)), r(f.find, f.sqliteLike),
                        r(f.findNone, f.sqliteLike));
    }
    for (size_t i = 1; i < all.size(); ++i) {
        const Figures& a = all[i - 1];
        const Figures& b = all[i];
        const auto g = [](double x, double y) {
            return QString::number(x > 0 ? y / x : 0, 'f', 1);
        };
        out << QStringLiteral("growth %1 -> %2: load %3  store_one %4  delete_one %5  filter %6  "
                              "window %7  rss %8  find %9  find_none %10 (<=12 for 100000 -> "
                              "1000000)\n")
                   .arg(a.n)
                   .arg(b.n)
                   .arg(g(a.load, b.load), g(a.storeOne, b.storeOne), g(a.deleteOne, b.deleteOne),
                        g(a.filter, b.filter), g(a.window, b.window),
                        g(double(a.rss), double(b.rss)), g(a.find, b.find),
                        g(a.findNone, b.findNone));
    }
    out.flush();
    printRelink(all);
    printCsv(all);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return runChild(app.arguments()[2], app.arguments()[3]);
    QCoreApplication::setApplicationName(QStringLiteral("Fascicolario"));
    QStringList args = app.arguments().mid(1);
    int reps = 3;
    Only only = Only::All;
    QString json;
    std::vector<int> sizes;
    for (qsizetype i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == "--help" || args[i] == "-h") {
            std::printf("%s", Usage);
            return 0;
        } else if (args[i] == "--reps" && i + 1 < args.size()) {
            reps = args[++i].toInt(&ok);
        } else if (args[i] == "--only" && i + 1 < args.size()) {
            const QString what = args[++i];
            only = what == "csv"       ? Only::Csv
                   : what == "relink"  ? Only::Relink
                   : what == "missing" ? Only::Missing
                   : what == "load"    ? Only::Load
                                       : Only::All;
            ok = only != Only::All;
        } else if (args[i] == "--json" && i + 1 < args.size()) {
            json = args[++i];
        } else {
            sizes.push_back(args[i].toInt(&ok));
            ok = ok && sizes.back() > 0;
        }
        if (!ok) {
            std::fprintf(stderr, "fasc_bench: unexpected \"%s\"\n%s", qPrintable(args[i]), Usage);
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};

    std::vector<Figures> all;
    QJsonArray figures;
    try {
        for (int n : sizes) {
            std::fprintf(stderr, "measuring N = %d ...\n", n);
            all.push_back(measure(n, std::max(reps, 1), only));
            figures.append(toJson(all.back()));
        }
    } catch (const std::exception& e) { // a child or the sqlite3 shell that failed
        std::fprintf(stderr, "fasc_bench: %s\n", e.what());
        return 1;
    }
    if (only == Only::Csv)
        printCsv(all);
    else if (only == Only::Relink)
        printRelink(all);
    else if (only == Only::Missing)
        printMissing(all);
    else if (only == Only::Load)
        printLoad(all);
    else
        print(all);
    if (!json.isEmpty()) {
        QFile out(json);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(QJsonDocument(QJsonObject{{"figures", figures}}).toJson()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(json));
            return 1;
        }
    }
    return 0;
}
