// Changing stored records: editing one, giving one another file, moving a folder's files.
#include "data/AppError.h"
#include "data/files/FileLookup.h"
#include "data/files/MissingFiles.h"
#include "data/records/RecordStore.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace TestSupport;

namespace {

// Lists each row's File value in view order, so the list reflects any filter or find that is on.
QStringList filesOf(const RecordStore& store)
{
    QStringList files;
    for (int i = 0; i < store.view().count(); ++i)
        files << store.view().value(i, Field::File);
    return files;
}

// A change of one record's file, as a move or a search decides it.
PathChanges changeOf(const RecordStore& store, size_t record, const QByteArray& to)
{
    // Takes the catalogue's record files and builds a single change for the entry at index record
    // in that list, from its stored path to the bytes given.
    const RecordFiles files = store.catalogue().recordFiles();
    PathChanges changes;
    changes.add(files.rowId(record), files.path(record), to);
    return changes;
}

// A folder holding the files `onDisk` and, in "cat", a catalogue of records naming `files` ("$"
// in either stands for the folder).
struct FilesAndCatalogue {
    // Members are initialised in declaration order, so dir must come first: base and path are
    // built from it.
    QTemporaryDir dir;
    // The catalogue's own folder; relative paths in the records are taken from it.
    QString base = dir.filePath("cat");
    QString path = base + "/Fascicolario.db";

    // Creates cat, an empty file for each onDisk path, and a catalogue with one record per files
    // entry. Categories A, B, C… follow the list's order, so the view shows the records in that
    // same order.
    FilesAndCatalogue(const QStringList& onDisk, const QStringList& files)
    {
        QDir().mkpath(base);
        for (const QString& f : rooted(onDisk))
            touch(f);
        QList<Record> records;
        for (const QString& f : rooted(files))
            records << record(QString(QChar(char16_t(u'A' + records.size()))), "a", "", "", f);
        writeCatalogue(path, records);
    }
    // Takes the list by value, so replaceInStrings changes only the copy returned; paths without $
    // pass through unchanged.
    QStringList rooted(QStringList paths) const { return paths.replaceInStrings("$", dir.path()); }
};

} // namespace

class TestRelink : public QObject {
    Q_OBJECT

private slots:
    // Each row names an old file, the folder chosen for it, and the pair of folders the move
    // should propose. Trailing folder names shared by both sides are stripped, a move never starts
    // from the root, and a relative path is first taken from /cat.
    void proposesTheFoldersAboveWhatTheyShare_data()
    {
        QTest::addColumn<QString>("oldPath");
        QTest::addColumn<QString>("newFolder");
        QTest::addColumn<QString>("from"); // empty: nothing is proposed
        QTest::addColumn<QString>("to");
        // a relative path is taken from the catalogue's folder, /cat
        QTest::newRow("stick mounted elsewhere") << "/media/usb1/Doc/2024/a.pdf"
                                                 << "/media/usb2/Doc/2024"
                                                 << "/media/usb1"
                                                 << "/media/usb2";
        // The file's folder /home/u/Old and the chosen /home/u/New share no trailing name, so the
        // two folders themselves are proposed.
        QTest::newRow("folder renamed") << "/home/u/Old/a.pdf"
                                        << "/home/u/New"
                                        << "/home/u/Old"
                                        << "/home/u/New";
        QTest::newRow("nothing shared") << "/a/b/f.txt"
                                        << "/x/y"
                                        << "/a/b"
                                        << "/x/y";
        // /a/b and /c/a/b share a/b, which would make the move start at the root; one shared name
        // is kept back, giving /a to /c/a.
        QTest::newRow("never the root") << "/a/b/f.txt"
                                        << "/c/a/b"
                                        << "/a"
                                        << "/c/a";
        // The trailing slash is ignored: /a/b and /c/b share b, giving /a to /c.
        QTest::newRow("trailing slash") << "/a/b/f.txt"
                                        << "/c/b/"
                                        << "/a"
                                        << "/c";
        // /docs/Casa and /docs/Archivio 2023/Casa share only Casa, so /docs is proposed to move to
        // /docs/Archivio 2023, the folder that gained a level.
        QTest::newRow("moved into a subfolder") << "/docs/Casa/f.pdf"
                                                << "/docs/Archivio 2023/Casa"
                                                << "/docs"
                                                << "/docs/Archivio 2023";
        // docs/x/f.pdf is taken as /cat/docs/x/f.pdf. Its folder shares docs/x with /m/docs/x,
        // leaving /cat to /m.
        QTest::newRow("relative path") << "docs/x/f.pdf"
                                       << "/m/docs/x"
                                       << "/cat"
                                       << "/m";
        // rel.pdf lies directly in /cat, which shares nothing with /m/new, so /cat is proposed to
        // move whole to /m/new.
        QTest::newRow("relative file") << "rel.pdf"
                                       << "/m/new"
                                       << "/cat"
                                       << "/m/new";
        // The root is accepted as the target, even though it is never proposed as the source.
        QTest::newRow("to the root") << "/a/b/f.txt"
                                     << "/"
                                     << "/a/b"
                                     << "/";
        // A file lying in the root has no folder above it that could move, so nothing is proposed.
        QTest::newRow("a file in the root") << "/f.txt"
                                            << "/a"
                                            << ""
                                            << "";
        // Choosing the file's own folder shares a/b. Keeping one name back, as with the root,
        // proposes /a to /a, a move that changes nothing.
        QTest::newRow("same folder") << "/a/b/f.txt"
                                     << "/a/b"
                                     << "/a"
                                     << "/a";
#ifdef Q_OS_WIN
        // C:/a/b and D:/a/b share a/b, but a drive's root counts as the root, so one name is kept
        // back; the target comes out with native separators.
        QTest::newRow("never a drive's root") << "C:/a/b/f.txt"
                                              << "D:/a/b"
                                              << "C:/a"
                                              << "D:\\a";
        // As in the root case, a file directly in a drive's root has nothing above it to propose.
        QTest::newRow("a file in a drive's root") << "C:/f.txt"
                                                  << "D:/a"
                                                  << ""
                                                  << "";
#endif
    }
    // Checks only the proposal, with /cat as the catalogue's folder; from comes back as UTF-8
    // bytes and to as text.
    void proposesTheFoldersAboveWhatTheyShare()
    {
        QFETCH(QString, oldPath);
        QFETCH(QString, newFolder);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const std::optional<Catalogue::FolderMove> move =
            Catalogue::proposeMove(oldPath.toUtf8(), newFolder, "/cat");
        QCOMPARE(move.has_value(), !from.isEmpty());
        if (move) {
            QCOMPARE(QString::fromUtf8(move->from), from);
            QCOMPARE(move->to, to);
        }
    }

    // `$` stands for the test's folder; the catalogue's folder is `$/cat`.
    void aMoveChangesOnlyMissingFilesFoundInTheNewPlace_data()
    {
        QTest::addColumn<QStringList>("onDisk");
        QTest::addColumn<QStringList>("files"); // the records' files, in category order
        QTest::addColumn<int>("clicked");       // the record Replace folder… is asked on
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QList<int>>("counts"); // records under the folder, missing, found
        QTest::addColumn<QStringList>("after");

        // Thirteen files under $/docs. Only the three in Casa are then placed under Archivio 2023;
        // the rest stay where the records say.
        const QStringList docs{"$/docs/Casa/a.pdf",   "$/docs/Casa/b.pdf",   "$/docs/Casa/c.pdf",
                               "$/docs/Lavoro/d.pdf", "$/docs/Lavoro/e.pdf", "$/docs/Lavoro/f.pdf",
                               "$/docs/Banca/g.pdf",  "$/docs/Banca/h.pdf",  "$/docs/Banca/i.pdf",
                               "$/docs/Auto/j.pdf",   "$/docs/Auto/k.pdf",   "$/docs/Medico/l.pdf",
                               "$/docs/m.pdf"};
        QStringList moved = docs;
        for (qsizetype i = 0; i < 3; ++i)
            moved[i].replace("/docs/", "/docs/Archivio 2023/");
        // The records list the old docs plus $/other/n.pdf. Choosing Archivio 2023/Casa for the
        // first Casa record proposes $/docs to $/docs/Archivio 2023. That gives 13 records under
        // $/docs, 3 of them missing and found there; the ten still present keep their paths, and
        // n.pdf lies outside.
        QTest::newRow("a folder moved into a subfolder")
            << moved << docs + QStringList{"$/other/n.pdf"} << 0 << "$/docs/Archivio 2023/Casa"
            << QList<int>{13, 3, 3} << moved + QStringList{"$/other/n.pdf"};

        // b.pdf's folder shares Doc/2024 with the choice, proposing $/usb1 to $/usb2.
        // $/usb10/d.pdf is not counted as under $/usb1, so folders match by whole names, not by
        // how the text starts.
        QTest::newRow("a stick mounted elsewhere")
            << QStringList{"$/usb2/Doc/a.pdf", "$/usb2/Doc/2024/b.pdf", "$/usb2/c.pdf"}
            << QStringList{"$/usb1/Doc/a.pdf", "$/usb1/Doc/2024/b.pdf", "$/usb1/c.pdf",
                           "$/usb10/d.pdf"}
            << 1 << "$/usb2/Doc/2024" << QList<int>{3, 3, 3}
            << QStringList{"$/usb2/Doc/a.pdf", "$/usb2/Doc/2024/b.pdf", "$/usb2/c.pdf",
                           "$/usb10/d.pdf"};

        // Choosing $/new for gone.pdf proposes $/old to $/new. Of five records under $/old, three
        // are missing; gone and sub/gone2 exist under $/new, lost does not. The two present files
        // stay in $/old even though $/new/here.pdf exists.
        QTest::newRow("present and missing files in the old folder")
            << QStringList{"$/old/here.pdf", "$/old/sub/here2.pdf", "$/new/gone.pdf",
                           "$/new/sub/gone2.pdf", "$/new/here.pdf"}
            << QStringList{"$/old/here.pdf", "$/old/gone.pdf", "$/old/sub/here2.pdf",
                           "$/old/sub/gone2.pdf", "$/old/lost.pdf"}
            << 1 << "$/new" << QList<int>{5, 3, 2}
            << QStringList{"$/old/here.pdf", "$/new/gone.pdf", "$/old/sub/here2.pdf",
                           "$/new/sub/gone2.pdf", "$/old/lost.pdf"};

        // $/old and $/old/sub share no trailing name, so $/old moves to $/old/sub. kept.pdf is
        // present and is not sent to $/old/sub/sub, while the missing x.pdf is found in $/old/sub.
        QTest::newRow("a new folder inside the old one")
            << QStringList{"$/old/sub/kept.pdf", "$/old/sub/x.pdf"}
            << QStringList{"$/old/sub/kept.pdf", "$/old/x.pdf"} << 1 << "$/old/sub"
            << QList<int>{2, 1, 1} << QStringList{"$/old/sub/kept.pdf", "$/old/sub/x.pdf"};

        // rel.pdf is taken from $/cat and is missing, so it moves to $/moved and is stored from
        // then on as a full path. $/cat/sub/y.pdf is present and stays, although $/moved/sub/y.pdf
        // exists. The file under /home lies outside the move and is not counted.
        QTest::newRow("a relative file, from the catalogue's folder")
            << QStringList{"$/cat/sub/y.pdf", "$/moved/rel.pdf", "$/moved/sub/y.pdf"}
            << QStringList{"rel.pdf", "$/cat/sub/y.pdf", "/home/user/doc/x.pdf"} << 0 << "$/moved"
            << QList<int>{2, 1, 1}
            << QStringList{"$/moved/rel.pdf", "$/cat/sub/y.pdf", "/home/user/doc/x.pdf"};
    }
    // Follows the Replace folder… steps: propose a move from the clicked record's file, count it,
    // then move with the current row on that record.
    void aMoveChangesOnlyMissingFilesFoundInTheNewPlace()
    {
        QFETCH(QStringList, onDisk);
        QFETCH(QStringList, files);
        QFETCH(int, clicked);
        QFETCH(QString, chosen);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, after);
        const FilesAndCatalogue made(onDisk, files);
        const QTemporaryDir& dir = made.dir;
        const QString& base = made.base;
        const QString& path = made.path;
        const auto rooted = [&](const QStringList& paths) { return made.rooted(paths); };
        RecordStore store;
        store.open(path);
        // The clicked row's File is read as its stored bytes, the form proposeMove takes for the
        // old path.
        const QByteArray clickedFile = store.view().utf8Value(clicked, Field::File).toByteArray();

        // replace substitutes $ inside the fetched string itself before it is passed as the chosen
        // folder, with base as the catalogue's folder.
        const std::optional<Catalogue::FolderMove> move =
            Catalogue::proposeMove(clickedFile, chosen.replace("$", dir.path()), base);
        QVERIFY(move);
        // The count gives the records under the source folder, how many of them are missing, and
        // how many of those exist under the target. moveFolder is given this count to apply.
        const Catalogue::MoveCount count = store.catalogue().countMove(*move, base);
        QCOMPARE((QList<int>{count.records, count.missing, count.found}), counts);
        store.cursor().setCurrentRow(clicked);
        // moveFolder returns the number of records it changed, here the found count.
        QCOMPARE(store.catalogue().moveFolder(count), counts[2]);
        QCOMPARE(filesOf(store), rooted(after));
        // No category changes, so the clicked record stays on its row.
        QCOMPARE(store.cursor().currentRow(), clicked);
        QCOMPARE(filesIn(path), rooted(after)); // on disk before the store is closed
        // Counting again finds nothing: the moved records now point to files that exist.
        QCOMPARE(store.catalogue().countMove(*move, base).found, 0); // nothing left to move
    }

    // The records name files through the link. a and b exist there, so only c.pdf is missing, and
    // it alone changes, to elsewhere/c.pdf, even though elsewhere/a.pdf exists too.
    void aLinkedFolderIsNotMovedThroughItsLink()
    {
        // "link" is another name of "real": its files are there, whatever the real one is
        // called, and a move of the real folder leaves them
        QTemporaryDir dir;
        const QString root = dir.path();
        touch(root + "/real/a.pdf");
        touch(root + "/real/b.pdf");
        touch(root + "/elsewhere/c.pdf");
        touch(root + "/elsewhere/a.pdf");
        QVERIFY(QFile::link(root + "/real", root + "/link"));
        RecordStore store;
        addRecord(store, record("A", "a", "", "", root + "/link/a.pdf"));
        addRecord(store, record("B", "b", "", "", root + "/link/b.pdf"));
        addRecord(store, record("C", "c", "", "", root + "/link/c.pdf"));
        // The move is given as source bytes and target text, with root as the catalogue's folder.
        const Catalogue::MoveCount count =
            store.catalogue().countMove({(root + "/link").toUtf8(), root + "/elsewhere"}, root);
        QCOMPARE((QList<int>{count.records, count.missing, count.found}), (QList<int>{3, 1, 1}));
        store.catalogue().moveFolder(count);
        QCOMPARE(filesOf(store), (QStringList{root + "/link/a.pdf", root + "/link/b.pdf",
                                              root + "/elsewhere/c.pdf"}));
    }

    // A record whose file changes between countMove and moveFolder keeps that new file, and
    // moveFolder counts only the records it actually changed.
    void aRecordChangedMeanwhileIsLeftAsItIs()
    {
        // two records of a larger catalogue: each changed by a statement of its own
        QTemporaryDir dir;
        const QString root = dir.path();
        const QString path = root + "/Fascicolario.db";
        touch(root + "/new/a.pdf");
        touch(root + "/new/b.pdf");
        QList<Record> records{record("A", "a", "", "", root + "/old/a.pdf"),
                              record("B", "b", "", "", root + "/old/b.pdf")};
        // Thirty more records outside /old make the catalogue larger than the two records
        // concerned.
        for (int i = 0; i < 30; ++i)
            records << record("C", "c", "", "", QStringLiteral("/elsewhere/%1.pdf").arg(i));
        writeCatalogue(path, records);
        RecordStore store;
        store.open(path);
        // a.pdf and b.pdf are both missing in /old and both exist in /new, so both are counted as
        // found.
        const Catalogue::MoveCount count =
            store.catalogue().countMove({(root + "/old").toUtf8(), root + "/new"}, root);
        QCOMPARE(count.found, 2);
        setFileAt(store, 1, root + "/mine/b.pdf"); // after the count, before the change
        // Only A changes: B no longer holds the path the count saw.
        QCOMPARE(store.catalogue().moveFolder(count), 1);
        QCOMPARE(filesOf(store).mid(0, 3),
                 (QStringList{root + "/new/a.pdf", root + "/mine/b.pdf", "/elsewhere/0.pdf"}));
        // The file on disk holds the same files, in the same order, as the view right after the
        // move.
        QCOMPARE(filesIn(path), filesOf(store));
    }

    // A move that takes the shown record out of the filter empties the view at once, without
    // filtering being turned off and on again.
    void aMoveShowsInTheRecordsInView()
    {
        QTemporaryDir dir;
        const QString x = dir.filePath("x");
        touch(x + "/new/a.txt");
        RecordStore store;
        addRecord(store, record("A", "a", "", "", x + "/old/a.txt"));
        addRecord(store, record("B", "b", "", "", x + "/other/b.txt"));
        store.view().setFilter("[File]='" + x + "/o*'");
        store.view().setFiltered(true);
        // Both records match o*: one in old, one in other.
        QCOMPARE(store.view().count(), 2);
        // Changing the expression while filtering is on applies it at once, leaving only the
        // record in old.
        store.view().setFilter("[File]='" + x + "/old*'");
        QCOMPARE(store.view().count(), 1);
        store.catalogue().moveFolder(
            store.catalogue().countMove({(x + "/old").toUtf8(), x + "/new"}, x));
        // a.txt now lies in new, which the old* filter no longer matches.
        QCOMPARE(store.view().count(), 0);
        store.view().setFiltered(false);
        QCOMPARE(filesOf(store), (QStringList{x + "/new/a.txt", x + "/other/b.txt"}));
    }

    // While another connection holds the database, moveFolder throws AppError, and neither the
    // rows in view nor the file's bytes change.
    void aRefusedMoveChangesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        touch(dir.filePath("new/a.txt"));
        writeCatalogue(path, {record("A", "a", "", "", dir.filePath("old/a.txt"))});
        RecordStore store;
        store.open(path);
        // The file's whole content is kept to compare with after the refused move.
        const QByteArray before = readBytes(path);
        const Catalogue::MoveCount count = store.catalogue().countMove(
            {dir.filePath("old").toUtf8(), dir.filePath("new")}, dir.path());
        QCOMPARE(count.found, 1);
        {
            // Until this block ends, OtherProgram holds a transaction begun with BEGIN IMMEDIATE,
            // which in SQLite keeps other connections from writing.
            OtherProgram other(path, "BEGIN IMMEDIATE");
            QVERIFY_THROWS_EXCEPTION(AppError, store.catalogue().moveFolder(count));
        }
        QCOMPARE(filesOf(store), QStringList{dir.filePath("old/a.txt")});
        QCOMPARE(readBytes(path), before);
    }

    // stick, disk1 and disk2 all have the same length, so if replaced text is given back, each
    // whole-folder move leaves the catalogue's text near its first size.
    void movesAndEditsGiveBackTheTextTheyReplaced()
    {
        // a stick's 300 files, moved three times as a whole: the catalogue's text ends where it
        // began, with a find running over it all along
        QTemporaryDir dir;
        const QString root = dir.path();
        RecordStore store;
        for (int i = 0; i < 300; ++i) {
            // Ten subfolders f0…f9 hold file0…file299. Each file is created under disk1, while the
            // records point under stick, which is never created.
            const QString file = QStringLiteral("/f%1/file%2.pdf").arg(i % 10).arg(i);
            touch(root + "/disk1" + file);
            // A 200-character note makes each record's text much larger than its path alone.
            addRecord(store, record(QStringLiteral("C%1").arg(i % 7), "a", "subject",
                                    QString(200, u'n'), root + "/stick" + file));
        }
        const size_t before = store.catalogue().textBytes();
        // The find is set before the moves and only waited for after them, so it must hold up
        // while the records' files change.
        store.view().setFindText("file1");
        const auto moveAll = [&](const QString& from, const QString& to) {
            // stick does not exist on disk, so the first move only points the records at disk1,
            // where the files already are. Later moves rename the folder first, so the files are
            // there when counted.
            if (from != "stick")
                QVERIFY(QDir(root).rename(from, to));
            const Catalogue::MoveCount count =
                store.catalogue().countMove({(root + '/' + from).toUtf8(), root + '/' + to}, root);
            QCOMPARE(count.found, 300);
            // All 300 records are missing from the old folder and present in the new one, so all
            // are found and changed.
            QCOMPARE(store.catalogue().moveFolder(count), 300);
        };
        moveAll("stick", "disk1");
        moveAll("disk1", "disk2");
        moveAll("disk2", "disk1");
        // before * 11 / 10: for example, 100000 bytes at the start allows at most 110000 after
        // three moves of every path.
        QVERIFY2(
            store.catalogue().textBytes() <= before * 11 / 10,
            qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(store.catalogue().textBytes())));
        store.view().waitForFind();
        // file1, file10 to file19 and file100 to file199 all contain file1, giving 1 + 10 + 100
        // rows.
        QCOMPARE(store.view().count(), 111); // file1, file10…file19, file100…file199
        // The find's rows show the paths after the last move, back in disk1.
        QVERIFY(filesOf(store).first().startsWith(root + "/disk1/"));
        store.view().setFindText("");

        // an edit, many times over: what it replaced is given back too
        for (int i = 0; i < 400; ++i)
            setFileAt(store, 0, QStringLiteral("/elsewhere/%1.pdf").arg(i));
        // The allowance is a third more plus 300 bytes: from 100000 bytes, at most 133633 after
        // 400 replacements of record 0's file.
        QVERIFY2(
            store.catalogue().textBytes() <= before * 4 / 3 + 300,
            qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(store.catalogue().textBytes())));
        // Record 0 holds the last path written, and the edits leave its Note untouched.
        QCOMPARE(store.view().value(0, Field::File), "/elsewhere/399.pdf");
        QCOMPARE(store.view().value(0, Field::Note), QString(200, u'n'));
    }

    // A RecordFiles taken from a store must stay readable after the store edits the same record
    // many times, and after the store is destroyed; paths copied at once serve as the reference.
    void theRecordsFilesOutliveWhatTheCatalogueDoesWithItsText()
    {
        // A search goes on over the records' files while the catalogue gives back the text that
        // edits replaced, and after it has closed: a few records, one edited many times, and
        // enough records for the catalogue to keep them in several blocks (taken on two threads).
        QTemporaryDir dir;
        QList<Record> many;
        for (int i = 0; i < 10000; ++i)
            many << record(QStringLiteral("C%1").arg(i % 601), "a", "", "",
                           QStringLiteral("/stick/%1/file%2.pdf").arg(i % 97).arg(i));
        writeCatalogue(dir.filePath("Fascicolario.db"), many);
        // Runs twice: once with an in-memory store of 50 records, one of them edited 400 times,
        // and once with the 10000-record file opened and left unedited.
        for (const bool edited : {true, false}) {
            // Declared outside the store's scope so it outlives the store.
            RecordFiles files;
            QList<QByteArray> paths;
            {
                RecordStore store;
                if (edited) {
                    for (int i = 0; i < 50; ++i)
                        addRecord(store, record("C", "a", "subject", QString(200, u'n'),
                                                QStringLiteral("/stick/file%1.pdf").arg(i)));
                } else {
                    store.open(dir.filePath("Fascicolario.db"));
                }
                // The list is taken before the edits, so it must keep the paths as they were then.
                files = store.catalogue().recordFiles();
                // toByteArray copies each path, so the reference does not depend on the store.
                for (size_t i = 0; i < files.size(); ++i)
                    paths << files.path(i).toByteArray();
                if (edited) {
                    const size_t before = store.catalogue().textBytes();
                    for (int i = 0; i < 400; ++i)
                        setFileAt(store, 0, QStringLiteral("/elsewhere/%1.pdf").arg(i));
                    // the text was moved to new memory, more than once
                    QVERIFY(store.catalogue().textBytes() < before * 2);
                }
            }
            // In the edited run the store holds only the 50 records added, not the file's 10000.
            QCOMPARE(paths.size(), edited ? 50 : 10000);
            // The store is gone by now; each path read from files must still equal its copy.
            for (size_t i = 0; i < files.size(); ++i)
                QCOMPARE(files.path(i), paths[qsizetype(i)]);
        }
    }

    // `$` stands for the test's folder; the catalogue's folder is `$/cat`, the folder searched
    // `$/tree`.
    void missingFilesAreFoundByTheirName_data()
    {
        QTest::addColumn<QStringList>("onDisk");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<int>>("counts"); // missing, found once, in several places, not
        QTest::addColumn<QStringList>("after");
        // one.pdf exists once in the tree and is changed. two.pdf exists in two folders and stays
        // as it is. none.pdf is nowhere. kept.pdf is present where it is, so it is not missing,
        // although the tree holds another kept.pdf.
        QTest::newRow("once, twice, nowhere")
            << QStringList{"$/tree/a/one.pdf", "$/tree/a/two.pdf", "$/tree/b/c/two.pdf",
                           "$/here/kept.pdf", "$/tree/kept.pdf"}
            << QStringList{"$/old/one.pdf", "$/old/two.pdf", "$/old/none.pdf", "$/here/kept.pdf"}
            << QList<int>{3, 1, 1, 1}
            << QStringList{"$/tree/a/one.pdf", "$/old/two.pdf", "$/old/none.pdf",
                           "$/here/kept.pdf"};
        // Names are compared exactly. The blank and the % are found as they are, and città è.pdf
        // is found. Città è.pdf differs in case from both spellings in the tree and is not found.
        QTest::newRow("blanks, %, letters beyond ASCII")
            << QStringList{"$/tree/x/a b %1.pdf", "$/tree/città è.pdf", "$/tree/CITTÀ È.pdf"}
            << QStringList{"$/old/a b %1.pdf", "$/old/città è.pdf", "$/old/Città è.pdf"}
            << QList<int>{3, 2, 0, 1}
            << QStringList{"$/tree/x/a b %1.pdf", "$/tree/città è.pdf", "$/old/Città è.pdf"};
        // rel.pdf is taken from $/cat, is missing, and is found in the tree, then stored with its
        // full path. here.pdf exists in $/cat, so it is not missing and keeps its relative form.
        QTest::newRow("a relative path")
            << QStringList{"$/tree/rel.pdf", "$/cat/here.pdf", "$/tree/here.pdf"}
            << QStringList{"rel.pdf", "here.pdf"} << QList<int>{1, 1, 0, 0}
            << QStringList{"$/tree/rel.pdf", "here.pdf"};
    }
    // Searches $/tree for the records' missing files, taking relative paths from $/cat, then
    // applies the result with relink.
    void missingFilesAreFoundByTheirName()
    {
        QFETCH(QStringList, onDisk);
        QFETCH(QStringList, files);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, after);
        const FilesAndCatalogue made(onDisk, files);
        const QTemporaryDir& dir = made.dir;
        const QString& path = made.path;
        RecordStore store;
        store.open(path);
        const MissingFiles::Result result =
            MissingFiles::search(store.catalogue().recordFiles(), dir.filePath("tree").toUtf8(),
                                 dir.filePath("cat").toUtf8());
        QVERIFY(result.error.isEmpty());
        QCOMPARE((QList<int>{result.missing, result.found, result.ambiguous, result.notFound}),
                 counts);
        // relink changes only the records found in a single place, so it returns the found count.
        QCOMPARE(store.catalogue().relink(result.changes), counts[1]);
        QCOMPARE(filesIn(path), made.rooted(after));
    }

#ifdef Q_OS_LINUX
    // A file name made of bytes that are not text is matched by those bytes: the record holding
    // them is found, while a record whose name is the same text in UTF-8 is not.
    void aNameThatIsNotTextIsFoundByItsBytes()
    {
        QTemporaryDir dir;
        const QByteArray tree = dir.filePath("tree").toUtf8();
        const QByteArray name = "caf\xe9.pdf"; // Latin-1, from an older disk
        QVERIFY(QDir().mkpath(dir.filePath("tree/sub")));
        const QByteArray file = tree + "/sub/" + name;
        // ::open takes the raw bytes, which Qt's file functions, taking text names, cannot.
        // O_CREAT makes an empty file with mode 0644.
        const int fd = ::open(file.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // QTemporaryDir reads names as text and could not remove it
        const auto remove = qScopeGuard([&] { ::unlink(file.constData()); });
        RecordFiles files;
        // Entries are added as a row id and a path in bytes; 7 and 8 only tell the results apart.
        files.add(7, "/old/" + name);
        files.add(8, "/old/caf\xc3\xa9.pdf"); // the same name as text is another name
        // / serves as the catalogue's folder, since both paths are absolute.
        const MissingFiles::Result result = MissingFiles::search(files, tree, "/");
        QCOMPARE(result.found, 1);
        QCOMPARE(result.notFound, 1);
        // The only change is for row 7, pointing it to the byte-named file in sub.
        QCOMPARE(result.changes.rowId(0), 7);
        QCOMPARE(result.changes.to(0), tree + "/sub/" + name);
    }
#endif

    // Enough records for the catalogue to keep them in several blocks (taken on two threads),
    // in many folders, looked at folder by folder in another order than the catalogue's, each
    // thread's share in several runs of folders (which either thread may take).
    void manyRecordsInManyFolders()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        QList<Record> records;
        QSet<QString> found;
        // Each name f<i>.pdf is unique. Its record points to here/<i mod 397>/, but every tenth
        // file is created in tree/<i mod 7>/ instead, leaving 1000 records missing.
        for (int i = 0; i < 10000; ++i) {
            const QString name = QStringLiteral("f%1.pdf").arg(i);
            const QString where = dir.filePath(QStringLiteral("here/%1/").arg(i % 397));
            // every tenth file has gone into the tree searched
            touch(i % 10 == 0 ? dir.filePath(QStringLiteral("tree/%1/").arg(i % 7)) + name
                              : where + name);
            if (i % 10 == 0)
                found << dir.filePath(QStringLiteral("tree/%1/").arg(i % 7)) + name;
            // (i * 7919) mod 601 scatters the categories, so the view's order follows neither i
            // nor the folders.
            records << record(QStringLiteral("C%1").arg((i * 7919) % 601), "a", "", "",
                              where + name);
        }
        writeCatalogue(path, records);
        RecordStore store;
        store.open(path);
        const RecordFiles files = store.catalogue().recordFiles();
        QStringList taken;
        for (size_t i = 0; i < files.size(); ++i)
            taken << QString::fromUtf8(files.path(i));
        // recordFiles lists the files in the same order as the view.
        QCOMPARE(taken, filesOf(store));

        // The tree holds exactly the 1000 moved files, all with distinct names, so each missing
        // record is found once and none is ambiguous.
        const MissingFiles::Result result =
            MissingFiles::search(files, dir.filePath("tree").toUtf8(), "/");
        QCOMPARE((QList<int>{result.missing, result.found, result.ambiguous, result.notFound}),
                 (QList<int>{1000, 1000, 0, 0}));
        // filesSeen counts the files the search met in the tree: all 1000 of them.
        QCOMPARE(result.filesSeen, 1000);
        QCOMPARE(store.catalogue().relink(result.changes), 1000);
        int moved = 0;
        // After relinking, every record points to an existing file, and exactly the 1000 moved
        // ones point into the tree.
        for (const QString& file : filesOf(store)) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            moved += found.contains(file);
        }
        QCOMPARE(moved, 1000);
    }

#ifdef Q_OS_LINUX
    // Looking for files writes nothing to the drive, not even when its folders were last read:
    // thousands of folders read would otherwise each have its time written at the next sync.
    void lookingForFilesLeavesWhenFoldersWereRead()
    {
        QTemporaryDir dir;
        // other is a control: it is read on purpose to learn whether this file system notes folder
        // reads.
        const QStringList folders = {"records", "tree", "tree/sub", "other"};
        for (const QString& f : folders)
            touch(dir.filePath(f + "/x.pdf"));
        // read, as the system counts it, long ago: the next read would be noted
        const timespec longAgo{::time(nullptr) - 3 * 24 * 3600, 0};
        const timespec times[2] = {longAgo, longAgo};
        // Gives a folder's access time in seconds, or -1 when stat fails, which never equals
        // longAgo.
        const auto readAt = [&](const QString& folder) {
            struct stat status;
            return ::stat(QFile::encodeName(dir.filePath(folder)).constData(), &status) == 0
                       ? status.st_atim.tv_sec
                       : -1;
        };
        // Sets each folder's access and modification times to three days back; flag 0 follows
        // symbolic links.
        for (const QString& f : folders)
            QCOMPARE(
                ::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(f)).constData(), times, 0), 0);
        // Reading other should move its access time. If it does not, this drive records no folder
        // reads and the test can show nothing.
        QDir(dir.filePath("other")).entryList();
        if (readAt("other") == longAgo.tv_sec)
            QSKIP("this drive does not note when a folder is read");

        // records/x.pdf exists and records/moved.pdf does not, so the search looks into records
        // and through tree and tree/sub.
        RecordFiles files;
        files.add(1, QFile::encodeName(dir.filePath("records/x.pdf")));
        files.add(2, QFile::encodeName(dir.filePath("records/moved.pdf")));
        const MissingFiles::Result result =
            MissingFiles::search(files, QFile::encodeName(dir.filePath("tree")), "/");
        QCOMPARE((QList<int>{result.missing, result.notFound}), (QList<int>{1, 1}));
        // records, tree and tree/sub keep their old access time; other is left out, having been
        // read above.
        for (const QString& f : folders.first(3))
            QCOMPARE(readAt(f), longAgo.tv_sec);
    }
#endif

    // Each folder is read once and its names looked up by their bytes: every name there is
    // found, and no other, however alike (same size, one byte off, a start of a name).
    void aFolderReadOnceAnswersForEachName_data()
    {
        // The lookup is run twice: once keeping every folder it has read, and once keeping only
        // the last one.
        QTest::addColumn<bool>("lastFolderOnly");
        QTest::newRow("all folders kept") << false;
        QTest::newRow("last folder kept") << true;
    }
    void aFolderReadOnceAnswersForEachName()
    {
        QFETCH(bool, lastFolderOnly);
        QTemporaryDir dir;
        const QByteArray folders[] = {QFile::encodeName(dir.filePath("many")),
                                      QFile::encodeName(dir.filePath("few"))};
        // many holds n0.pdf, n3.pdf … n2997.pdf, one file for each multiple of 3 below 3000.
        for (int i = 0; i < 1000; ++i)
            touch(QFile::decodeName(folders[0] + "/n" + QByteArray::number(i * 3) + ".pdf"));
        touch(QFile::decodeName(folders[1] + "/only.pdf"));
        FileLookup lookup(lastFolderOnly ? FileLookup::Keep::LastFolder
                                         : FileLookup::Keep::AllFolders);
        // the folders in turns, so that each is read again where only the last is kept
        for (int i = 0; i < 3000; ++i) {
            const QByteArray name = "n" + QByteArray::number(i) + ".pdf";
            // Names that exist are found. n1.pdf and n2.pdf, the same length as their neighbours,
            // are not.
            QCOMPARE(lookup.exists(folders[0] + '/' + name), i % 3 == 0);
            // chopped(1) drops the last byte, so n0.pd, the start of a real name, must not be
            // found.
            QVERIFY(!lookup.exists(folders[0] + '/' + name.chopped(1)));
            // A real name with one byte added must not be found either.
            QVERIFY(!lookup.exists(folders[0] + "/" + name + "x"));
            QCOMPARE(lookup.exists(folders[1] + "/only.pdf"), true);
            // A name present in many is not found in few, which holds only only.pdf.
            QCOMPARE(lookup.exists(folders[1] + "/" + name), false);
        }
        // A NUL byte after a real name must not cut the name short there: the whole byte string is
        // compared.
        QVERIFY(!lookup.exists(folders[0] + "/n3.pdf" + QByteArray(1, '\0') + "x"));
        // A path through a subfolder that does not exist is not found.
        QVERIFY(!lookup.exists(folders[0] + "/gone/n3.pdf"));
    }

    void aSearchStoppedOrOfAFolderThatIsNotThereChangesNothing()
    {
        QTemporaryDir dir;
        touch(dir.filePath("tree/a.pdf"));
        RecordFiles files;
        files.add(1, dir.filePath("old/a.pdf").toUtf8());
        // A progress callback that returns false stops the search, which then reports stopped and
        // holds no changes.
        const MissingFiles::Result stopped =
            MissingFiles::search(files, dir.filePath("tree").toUtf8(), "/",
                                 [](const MissingFiles::Progress&) { return false; });
        QVERIFY(stopped.stopped);
        QVERIFY(stopped.changes.empty());
        // A searched folder that does not exist gives an error text and no changes.
        const MissingFiles::Result gone =
            MissingFiles::search(files, dir.filePath("nowhere").toUtf8(), "/");
        QVERIFY(!gone.error.isEmpty());
        QVERIFY(gone.changes.empty());
    }

    void anEditedRecordTakesItsPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        // Written in this order, the records get row ids 1 to 5, as the dump below shows for c1's
        // row 4. The view sorts them by category, and equal categories by row id.
        writeCatalogue(path, {record("B", "b1"), record("A", "a1"), record("B", "b2"),
                              record("C", "c1"), record("A", "a2")});
        RecordStore store;
        store.open(path);
        // A a1, A a2, B b1, B b2, C c1
        store.cursor().setCurrentRow(4);
        // edit() puts the current record into editing; currentValue shows its stored values until
        // they are changed.
        store.cursor().edit();
        QVERIFY(store.cursor().isEditing());
        QCOMPARE(store.cursor().currentValue(Field::Destinatario), "c1");
        store.cursor().setPendingValue(Field::Categoria, "B");
        store.cursor().setPendingValue(Field::Oggetto, "moved");
        // post() writes the changes and ends editing.
        store.cursor().post();
        QVERIFY(!store.cursor().isPending());
        QVERIFY(!store.cursor().isEditing());
        // stored after b1 and b2, as it was: where reading the file again puts it
        QCOMPARE(categoriesOf(store), (QStringList{"A", "A", "B", "B", "B"}));
        // The cursor follows the record: it stays on row 4, now the third B.
        QCOMPARE(store.cursor().currentRow(), 4);
        QCOMPARE(store.view().value(4, Field::Destinatario), "c1");
        QCOMPARE(store.view().value(4, Field::Oggetto), "moved");
        // dumpOf queries the file itself, showing row 4 changed in place with its row id kept.
        QCOMPARE(dumpOf(path, "SELECT rowid, Categoria, Oggetto FROM records WHERE rowid = 4"),
                 "4,B,moved");

        // "b1" goes back before "b2" when its category comes back
        store.cursor().setCurrentRow(2);
        store.cursor().edit();
        store.cursor().setPendingValue(Field::Categoria, "A");
        store.cursor().post();
        // Row 2 held b1, row id 1. Moved to A, it comes before a1 (2) and a2 (5), so it becomes
        // row 0, and the cursor goes with it.
        QCOMPARE(store.view().value(0, Field::Destinatario), "b1");
        QCOMPARE(store.cursor().currentRow(), 0);

        // A second store opening the same file must show the same order as the edited view.
        RecordStore again;
        again.open(path);
        for (int i = 0; i < store.view().count(); ++i)
            QCOMPARE(again.view().value(i, Field::Destinatario),
                     store.view().value(i, Field::Destinatario));
    }

    void aCancelledOrRefusedEditLeavesTheRecord()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, {record("A", "a"), record("B", "b")});
        RecordStore store;
        store.open(path);
        store.cursor().setCurrentRow(1);
        store.cursor().edit();
        store.cursor().setPendingValue(Field::Categoria, "Z");
        // cancel() ends editing without writing, so B keeps its category.
        store.cursor().cancel();
        QVERIFY(!store.cursor().isEditing());
        QCOMPARE(categoriesOf(store), (QStringList{"A", "B"}));

        const QByteArray before = readBytes(path);
        store.cursor().setCurrentRow(1);
        store.cursor().edit();
        store.cursor().setPendingValue(Field::Oggetto, "typed");
        {
            OtherProgram other(path, "BEGIN IMMEDIATE");
            // The refused post() throws; the file stays untouched, and the record stays in editing
            // with the typed value kept.
            QVERIFY_THROWS_EXCEPTION(AppError, store.cursor().post());
        }
        QCOMPARE(readBytes(path), before);
        QVERIFY(store.cursor().isEditing());
        QCOMPARE(store.cursor().currentValue(Field::Oggetto), "typed");
        // The view still shows the stored, empty Oggetto.
        QCOMPARE(store.view().value(1, Field::Oggetto), "");
        store.cursor().post(); // once the file lets it
        QCOMPARE(store.view().value(1, Field::Oggetto), "typed");
        QCOMPARE(store.view().count(), 2);
    }

    void anEditOfARecordGoneFromTheFileIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, {record("A", "a"), record("B", "b")});
        RecordStore store;
        store.open(path);
        store.cursor().setCurrentRow(1);
        store.cursor().edit();
        store.cursor().setPendingValue(Field::Oggetto, "typed");
        // runSql writes through a separate connection, deleting B's row while it is being edited.
        runSql(path, "DELETE FROM records WHERE Categoria = 'B'"); // another program
        // post() fails because the edited row is no longer in the file. Editing stays on, and the
        // view keeps the old value.
        QVERIFY_THROWS_EXCEPTION(AppError, store.cursor().post());
        QVERIFY(store.cursor().isEditing());
        QCOMPARE(store.view().value(1, Field::Oggetto), "");
        // close() ends the editing.
        store.close();
        QVERIFY(!store.cursor().isEditing());
    }

    void aLocatedFileReplacesTheOld()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, {record("A", "a", "s", "n", "/old/a.txt"), record("B", "b")});
        RecordStore store;
        store.open(path);
        // setFileAt changes only row 0's File; the other fields read back from disk are as
        // written.
        setFileAt(store, 0, "/new/a.txt");
        QCOMPARE(store.cursor().currentRow(), 0);
        QCOMPARE(readCatalogue(path).value(0), record("A", "a", "s", "n", "/new/a.txt"));
    }

    void changesShowInAFind()
    {
        RecordStore store;
        addRecord(store, record("A", "a", "", "", "/x/old/a.txt"));
        addRecord(store, record("B", "b", "", "", "/x/other/b.txt"));
        // Neither file contains zuma, so the find shows nothing.
        store.view().setFindText("zuma");
        store.view().waitForFind();
        QCOMPARE(store.view().count(), 0);
        // relink gives record 0 a file containing zuma; after the wait, the find shows that
        // record.
        store.catalogue().relink(changeOf(store, 0, "/x/zuma/a.txt"));
        store.view().waitForFind();
        QCOMPARE(filesOf(store), QStringList{"/x/zuma/a.txt"});

        store.view().setFindText("other");
        store.view().waitForFind();
        // edit() works on the current record, b.txt's, the only one the find shows.
        store.cursor().edit();
        store.cursor().setPendingValue(Field::File, "/x/gone.txt");
        store.cursor().post();
        // Right after post(), with no wait, the edited record drops out of the find.
        QCOMPARE(store.view().count(), 0); // no longer found
        store.view().setFindText("");
        // Clearing the find shows both records, in category order, with their changed files.
        QCOMPARE(filesOf(store), (QStringList{"/x/zuma/a.txt", "/x/gone.txt"}));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestRelink)
#include "tst_relink.moc"
