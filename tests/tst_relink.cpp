// Changing stored records: editing one, giving one another file, moving a folder's files.
#include "data/AppError.h"
#include "data/RecordStore.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

QStringList filesOf(const RecordStore& store)
{
    QStringList files;
    for (int i = 0; i < store.count(); ++i)
        files << store.value(i, Field::File);
    return files;
}

} // namespace

class TestRelink : public QObject {
    Q_OBJECT

private slots:
    void proposesTheFoldersAboveWhatTheyShare_data()
    {
        QTest::addColumn<QString>("oldPath");
        QTest::addColumn<QString>("newFolder");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("stick mounted elsewhere") << "/media/usb1/Doc/2024/a.pdf"
                                                 << "/media/usb2/Doc/2024"
                                                 << "/media/usb1"
                                                 << "/media/usb2";
        QTest::newRow("folder renamed") << "/home/u/Old/a.pdf"
                                        << "/home/u/New"
                                        << "/home/u/Old"
                                        << "/home/u/New";
        QTest::newRow("nothing shared") << "/a/b/f.txt"
                                        << "/x/y"
                                        << "/a/b"
                                        << "/x/y";
        QTest::newRow("never the root") << "/a/b/f.txt"
                                        << "/c/a/b"
                                        << "/a"
                                        << "/c/a";
        QTest::newRow("trailing slash") << "/a/b/f.txt"
                                        << "/c/b/"
                                        << "/a"
                                        << "/c";
        QTest::newRow("relative path") << "docs/x/f.pdf"
                                       << "/m/docs/x"
                                       << "docs"
                                       << "/m/docs";
        QTest::newRow("never a drive's root") << "C:/a/b/f.txt"
                                              << "D:/a/b"
                                              << "C:/a"
                                              << "D:/a";
        QTest::newRow("same folder") << "/a/b/f.txt"
                                     << "/a/b"
                                     << "/a"
                                     << "/a";
    }
    void proposesTheFoldersAboveWhatTheyShare()
    {
        QFETCH(QString, oldPath);
        QFETCH(QString, newFolder);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const RecordStore::FolderMove move = RecordStore::proposeMove(oldPath.toUtf8(), newFolder);
        QCOMPARE(QString::fromUtf8(move.from), from);
        QCOMPARE(move.to, to);
    }

    void movesOnlyTheFilesOfTheFolder()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, {record("A", "a", "", "", root + "/old/a.txt"),
                              record("B", "b", "", "", root + "/oldish/c.txt"),
                              record("C", "c", "", "", root + "/old/sub/b.txt"),
                              record("D", "d", "", "", root + "/other/d.txt"),
                              record("E", "e", "", "", "old/rel.txt")});
        touch(root + "/new/a.txt");
        RecordStore store;
        store.open(path);
        const RecordStore::FolderMove move{(root + "/old").toUtf8(), root + "/new"};

        RecordStore::MoveCount count = store.countMove(move, root);
        QCOMPARE(count.records, 2);
        QCOMPARE(count.found, 1);
        touch(root + "/new/sub/b.txt");
        count = store.countMove(move, root);
        QCOMPARE(count.found, 2);
        // a relative folder is found from the catalogue's folder
        QCOMPARE(store.countMove({"old", "new"}, root).records, 1);
        QCOMPARE(store.countMove({"old", "new"}, root).found, 0);

        store.setCurrentRow(2);
        QCOMPARE(store.moveFolder(move), 2);
        const QStringList expected{root + "/new/a.txt", root + "/oldish/c.txt",
                                   root + "/new/sub/b.txt", root + "/other/d.txt", "old/rel.txt"};
        QCOMPARE(filesOf(store), expected);
        QCOMPARE(store.currentRow(), 2);
        QCOMPARE(filesIn(path), expected); // on disk before the store is closed
        QCOMPARE(store.moveFolder(move), 0);
    }

    void aMoveShowsInTheRecordsInView()
    {
        RecordStore store;
        addRecord(store, record("A", "a", "", "", "/x/old/a.txt"));
        addRecord(store, record("B", "b", "", "", "/x/other/b.txt"));
        store.setFilter("[File]='/x/o*'");
        store.setFiltered(true);
        QCOMPARE(store.count(), 2);
        store.setFilter("[File]='/x/old*'");
        QCOMPARE(store.count(), 1);
        store.moveFolder({"/x/old", "/"}); // to the root of a disk: one separator
        QCOMPARE(store.count(), 0);
        store.setFiltered(false);
        QCOMPARE(filesOf(store), (QStringList{"/a.txt", "/x/other/b.txt"}));
    }

    void aRefusedMoveChangesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, {record("A", "a", "", "", "/x/old/a.txt")});
        RecordStore store;
        store.open(path);
        const QByteArray before = readBytes(path);
        {
            OtherProgram other(path, "BEGIN IMMEDIATE");
            QVERIFY_THROWS_EXCEPTION(AppError, store.moveFolder({"/x/old", "/x/new"}));
        }
        QCOMPARE(filesOf(store), QStringList{"/x/old/a.txt"});
        QCOMPARE(readBytes(path), before);
    }

    void anEditedRecordTakesItsPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, {record("B", "b1"), record("A", "a1"), record("B", "b2"),
                              record("C", "c1"), record("A", "a2")});
        RecordStore store;
        store.open(path);
        // A a1, A a2, B b1, B b2, C c1
        store.setCurrentRow(4);
        store.edit();
        QVERIFY(store.isEditing());
        QCOMPARE(store.currentValue(Field::Destinatario), "c1");
        store.setPendingValue(Field::Categoria, "B");
        store.setPendingValue(Field::Oggetto, "moved");
        store.post();
        QVERIFY(!store.isPending());
        QVERIFY(!store.isEditing());
        // stored after b1 and b2, as it was: where reading the file again puts it
        QCOMPARE(categoriesOf(store), (QStringList{"A", "A", "B", "B", "B"}));
        QCOMPARE(store.currentRow(), 4);
        QCOMPARE(store.value(4, Field::Destinatario), "c1");
        QCOMPARE(store.value(4, Field::Oggetto), "moved");
        QCOMPARE(dumpOf(path, "SELECT rowid, Categoria, Oggetto FROM records WHERE rowid = 4"),
                 "4,B,moved");

        // "b1" goes back before "b2" when its category comes back
        store.setCurrentRow(2);
        store.edit();
        store.setPendingValue(Field::Categoria, "A");
        store.post();
        QCOMPARE(store.value(0, Field::Destinatario), "b1");
        QCOMPARE(store.currentRow(), 0);

        RecordStore again;
        again.open(path);
        for (int i = 0; i < store.count(); ++i)
            QCOMPARE(again.value(i, Field::Destinatario), store.value(i, Field::Destinatario));
    }

    void aCancelledOrRefusedEditLeavesTheRecord()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, {record("A", "a"), record("B", "b")});
        RecordStore store;
        store.open(path);
        store.setCurrentRow(1);
        store.edit();
        store.setPendingValue(Field::Categoria, "Z");
        store.cancel();
        QVERIFY(!store.isEditing());
        QCOMPARE(categoriesOf(store), (QStringList{"A", "B"}));

        const QByteArray before = readBytes(path);
        store.setCurrentRow(1);
        store.edit();
        store.setPendingValue(Field::Oggetto, "typed");
        {
            OtherProgram other(path, "BEGIN IMMEDIATE");
            QVERIFY_THROWS_EXCEPTION(AppError, store.post());
        }
        QCOMPARE(readBytes(path), before);
        QVERIFY(store.isEditing());
        QCOMPARE(store.currentValue(Field::Oggetto), "typed");
        QCOMPARE(store.value(1, Field::Oggetto), "");
        store.post(); // once the file lets it
        QCOMPARE(store.value(1, Field::Oggetto), "typed");
        QCOMPARE(store.count(), 2);
    }

    void anEditOfARecordGoneFromTheFileIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, {record("A", "a"), record("B", "b")});
        RecordStore store;
        store.open(path);
        store.setCurrentRow(1);
        store.edit();
        store.setPendingValue(Field::Oggetto, "typed");
        runSql(path, "DELETE FROM records WHERE Categoria = 'B'"); // another program
        QVERIFY_THROWS_EXCEPTION(AppError, store.post());
        QVERIFY(store.isEditing());
        QCOMPARE(store.value(1, Field::Oggetto), "");
        store.close();
        QVERIFY(!store.isEditing());
    }

    void aLocatedFileReplacesTheOld()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, {record("A", "a", "s", "n", "/old/a.txt"), record("B", "b")});
        RecordStore store;
        store.open(path);
        store.setFile(0, "/new/a.txt");
        QCOMPARE(store.currentRow(), 0);
        QCOMPARE(readCatalogue(path).value(0), record("A", "a", "s", "n", "/new/a.txt"));
    }

    void changesShowInAFind()
    {
        RecordStore store;
        addRecord(store, record("A", "a", "", "", "/x/old/a.txt"));
        addRecord(store, record("B", "b", "", "", "/x/other/b.txt"));
        store.setFindText("zuma");
        store.waitForFind();
        QCOMPARE(store.count(), 0);
        store.moveFolder({"/x/old", "/x/zuma"});
        store.waitForFind();
        QCOMPARE(filesOf(store), QStringList{"/x/zuma/a.txt"});

        store.setFindText("other");
        store.waitForFind();
        store.edit();
        store.setPendingValue(Field::File, "/x/gone.txt");
        store.post();
        QCOMPARE(store.count(), 0); // no longer found
        store.setFindText("");
        QCOMPARE(filesOf(store), (QStringList{"/x/zuma/a.txt", "/x/gone.txt"}));
    }
};

QTEST_GUILESS_MAIN(TestRelink)
#include "tst_relink.moc"
