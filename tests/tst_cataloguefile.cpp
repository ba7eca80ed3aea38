// The catalogue's file: every change written through, what else the file holds kept, what an
// interrupted writer left recovered, and changes the file refuses never made.
#include "data/AppError.h"
#include "data/records/RecordStore.h"
#include "tests/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

using namespace TestSupport;

namespace {

// The process's memory as Linux reports it in /proc/self/status ("VmRSS:" now, "VmHWM:" the
// most at any time), in bytes; 0 where the system does not say.
qint64 memoryFigure(const QByteArray& name)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Each line is checked against the name. For "VmHWM:    123456 kB" with the name "VmHWM:", the
    // rest trims to "123456 kB", its first word is 123456, and 123456 × 1024 = 126418944 bytes are
    // returned.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name)) // "VmHWM:    123456 kB"
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    // If no line carries the name, the result is 0, the same as an unreadable file;
    // resetPeakMemory takes that as "not counted".
    return 0;
}

// Starts the count of the most memory held afresh, where the system lets it be done.
bool resetPeakMemory()
{
    // Writing "5" to this Linux file resets the process's peak resident size (VmHWM). The result
    // is true only when exactly one byte was written, the flush succeeded and VmHWM is then
    // reported. Anything else makes the memory test skip rather than fail.
    QFile refs("/proc/self/clear_refs");
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && refs.flush() &&
           memoryFigure("VmHWM:") > 0;
}

} // namespace

// Each slot makes its own QTemporaryDir, so no test sees another's files or leftovers.
class TestCatalogueFile : public QObject {
    Q_OBJECT

private slots:
    // Five records are written in the order Zeta, Musica, musica, Mare, no category. The view must
    // hand back the sorted order shown below, with the empty category first.
    void readsSortsAndWritesEachChangeThrough()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, {record("Zeta", "a", "s", "n\nn", "/f"), record("Musica"),
                              record("musica"), record("Mare"), record(QString(), "no category")});
        RecordStore store;
        store.open(path);
        QCOMPARE(categoriesOf(store), (QStringList{"", "Mare", "musica", "Musica", "Zeta"}));
        // Row 4 of the sorted view is Zeta. This checks that a note holding a line break comes
        // back with it.
        QCOMPARE(store.view().value(4, Field::Note), QString("n\nn"));

        addRecord(store, record("Lavoro", "b", "", "", "/g"));
        // Six rows already on disk right after the add shows the add was written at once, not kept
        // for the close.
        QCOMPARE(readCatalogue(path).size(), 6); // in the file before anything else happens
        QCOMPARE(readCatalogue(path).last(), record("Lavoro", "b", "", "", "/g"));
        // The index of "Musica" in the sorted view is 3. This picks the capital-M record, so the
        // lower-case "musica" must survive the delete.
        store.cursor().setCurrentRow(categoriesOf(store).indexOf("Musica"));
        store.cursor().deleteCurrent();
        QList<Record> expected{record("Zeta", "a", "s", "n\nn", "/f"), record("musica"),
                               record("Mare"), record(QString(), "no category"),
                               record("Lavoro", "b", "", "", "/g")};
        // The file keeps stored order: the deleted record is missing and Lavoro, added last, is
        // last.
        QCOMPARE(readCatalogue(path), expected);
        // No journal or other side file may be left beside the catalogue after the writes.
        QCOMPARE(entriesIn(dir.path()), QStringList{"Fascicolario.db"});
        const QByteArray before = readBytes(path);
        // The byte comparison shows that a close with nothing pending rewrites nothing.
        store.close(); // nothing left to write
        QCOMPARE(readBytes(path), before);

        RecordStore again; // equal categories keep the order they were stored in
        again.open(path);
        QCOMPARE(categoriesOf(again), (QStringList{"", "Lavoro", "Mare", "musica", "Zeta"}));
    }

    // Opening a path that does not exist creates nothing. Only the close makes the file, with no
    // records.
    void closingMakesAMissingFileAndNeverStoresAPendingRecord()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        {
            RecordStore store;
            store.open(path);
            QVERIFY(!QFile::exists(path)); // nothing before a change or the close
            store.close();
            QVERIFY(QFile::exists(path)); // missing: made, empty
            QCOMPARE(readCatalogue(path).size(), 0);
        }
        const QByteArray before = readBytes(path);
        const QDateTime stamp = QFileInfo(path).lastModified();
        // The pause means that any write by the second close would give a later modification time
        // than the stamp just taken.
        QTest::qWait(20);
        {
            RecordStore store;
            store.open(path);
            // A record inserted and given a category but never posted must leave both the bytes
            // and the time of the file unchanged.
            store.cursor().insert(); // a pending record is never stored by closing
            store.cursor().setPendingValue(Field::Categoria, "X");
            store.close();
        }
        QCOMPARE(QFileInfo(path).lastModified(), stamp);
        QCOMPARE(readBytes(path), before);
        QCOMPARE(entriesIn(dir.path()), QStringList{"Fascicolario.db"});
    }

    // An empty file opens as an empty catalogue instead of failing. A close with no change leaves
    // it at zero bytes. After an add, it holds a real catalogue with one record.
    void aZeroByteFileIsNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeBytes(path, {});
        {
            RecordStore store;
            store.open(path);
            QCOMPARE(store.view().count(), 0);
            store.close();
            QCOMPARE(QFileInfo(path).size(), 0); // untouched
        }
        RecordStore store;
        store.open(path);
        addRecord(store, record("A"));
        store.close();
        QCOMPARE(readCatalogue(path).size(), 1);
    }

    // There are 40000 rows, each note being the hex of 500 random bytes: 1000 characters, all
    // different. Categories run C0 to C39 and addressees A0 to A6.
    void aLoadNeedsLittleMemoryBeyondTheRecordsItKeeps()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        // about 50 MB, every note different
        runSql(path, "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, "
                     "Note TEXT, File TEXT);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                     "40000) INSERT INTO records SELECT 'C' || (i % 40), 'A' || (i % 7), 'S', "
                     "hex(randomblob(500)), '/f/' || i FROM n");
        const qint64 fileSize = QFileInfo(path).size();
        if (!resetPeakMemory())
            QSKIP("the system does not let the most memory held be counted afresh");
        RecordStore store;
        store.open(path);
        // The reset was done just before the open, so VmHWM here is the peak reached during the
        // load. VmRSS is what is still held with the records loaded.
        const qint64 peak = memoryFigure("VmHWM:");
        const qint64 kept = memoryFigure("VmRSS:");
        // For a file of about 50 MB, the check below allows the peak to exceed what is kept by
        // less than about 12.5 MB.
        QCOMPARE(store.view().count(), 40000);
        // the file's pages are not held beside the records built from them: at its peak the
        // load held hardly more than the records it keeps
        QVERIFY2(peak - kept < fileSize / 4, qPrintable(QString("%1 MB more at the peak than kept, "
                                                                "for a file of %2 MB")
                                                            .arg((peak - kept) >> 20)
                                                            .arg(fileSize >> 20)));
    }

    // An empty sql string marks the row whose bytes are written as they are. The 3000 'x' bytes do
    // not start with an SQLite header.
    void unreadableFilesAreErrorsNamingFileAndReason_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("random bytes") << QString() << QByteArray(3000, 'x') << "not a database";
        QTest::newRow("no records table")
            << "CREATE TABLE other (a TEXT)" << QByteArray() << "no table \"records\"";
        QTest::newRow("missing field")
            << "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, Note TEXT)"
            << QByteArray() << "\"File\" is missing";
        QTest::newRow("field of another type")
            << "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, "
               "Note INTEGER, File TEXT)"
            << QByteArray() << "\"Note\" is of type";
    }
    void unreadableFilesAreErrorsNamingFileAndReason()
    {
        QFETCH(QString, sql);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        if (sql.isEmpty())
            writeBytes(path, bytes);
        else
            runSql(path, sql);
        const QByteArray before = readBytes(path);
        RecordStore store;
        try {
            // The open must throw AppError. If it returns normally, the row fails.
            store.open(path);
            QFAIL("opened");
        } catch (const AppError& e) {
            // The message must name the file's path and contain the row's reason fragment.
            QVERIFY2(e.text().contains(path), qPrintable(e.text()));
            QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
        }
        // A failed open must not have touched a single byte of the file.
        QCOMPARE(readBytes(path), before);
    }

    void aChangeTheFileRefusesIsNotMade_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("locked by another program") << "locked"
                                                   << "It is in use by another program";
        QTest::newRow("read-only folder") << "read-only"
                                          << "The folder is read-only: it can be read but not "
                                             "changed.";
        // This row's reason is empty, so the check in refused accepts any text after the common
        // prefix.
        QTest::newRow("no file, and no room for a new one") << "temporary"
                                                            << "";
        // the program could not lock the catalogue: another copy may be the one that writes
        QTest::newRow("viewed only") << "viewing"
                                     << "It is only viewed.";
        QTest::newRow("viewed only, no file yet") << "viewing, no file"
                                                  << "It is only viewed.";
    }
    // Two rows start from a missing file and three from a one-record catalogue. After setup, every
    // change tried below must throw and leave the file, the folder listing and the record count as
    // they were.
    void aChangeTheFileRefusesIsNotMade()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        if (obstacle == "read-only" && !permissionsApply())
            QSKIP("permissions do not stop root");
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        RecordStore store;
        const bool viewing = obstacle.startsWith("viewing");
        // For "temporary", a non-empty folder is made at the name Fascicolario.db.saving. Per the
        // row name, this leaves no room for a new file. The viewing rows only open the missing
        // path.
        if (obstacle == "temporary" || obstacle == "viewing, no file") {
            store.open(path);
            if (!viewing)
                QVERIFY(QDir(dir.path()).mkpath("Fascicolario.db.saving/x"));
        } else {
            writeCatalogue(path, {record("Old", "", "", "", "/x/old.txt")});
            if (obstacle == "read-only")
                QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
            store.open(path);
        }
        // While it exists, OtherProgram holds a write lock taken with BEGIN IMMEDIATE. The reset
        // further down lets it go before the file is read back.
        std::optional<OtherProgram> other;
        if (obstacle == "locked")
            other.emplace(path, "BEGIN IMMEDIATE");
        if (viewing)
            store.catalogue().setReadOnly(Messages::asIs(reason));
        const QByteArray before = readBytes(path);
        const QStringList entries = entriesIn(dir.path());
        const int count = store.view().count();
        // A change passes only if it throws AppError worded exactly as 'Cannot write file "PATH".
        // ' plus the reason. For the locked row that is '... It is in use by another program'.
        // Returning normally fails the row.
        const auto refused = [&](const std::function<void()>& change) {
            try {
                change();
                QFAIL("changed");
            } catch (const AppError& e) {
                QVERIFY2(e.text() == "Cannot write file \"" + path + "\". " + reason ||
                             (reason.isEmpty() &&
                              e.text().startsWith("Cannot write file \"" + path + "\". ")),
                         qPrintable(e.text()));
            }
        };

        store.cursor().insert();
        store.cursor().setPendingValue(Field::Categoria, "New");
        store.cursor().setPendingValue(Field::File, "/new");
        // The refused post must not drop the pending record. Its category and file stay as typed.
        refused([&] { store.cursor().post(); });
        QVERIFY(store.cursor().isPending()); // kept as typed, to try again
        QCOMPARE(store.cursor().currentValue(Field::Categoria), QString("New"));
        QCOMPARE(store.cursor().currentValue(Field::File), QString("/new"));
        // Moving the cursor tries to store the pending record first, so it hits the same refusal
        // and the record stays pending.
        refused([&] { store.cursor().first(); }); // storing it on the way is refused the same way
        QVERIFY(store.cursor().isPending());
        store.cursor().cancel();
        // Count is 0 for the rows that began without a file, so a delete is only tried where a
        // record exists.
        if (count > 0) {
            store.cursor().first();
            refused([&] { store.cursor().deleteCurrent(); });
        }
        if (viewing) { // every other change, too
            refused([&] { store.catalogue().addRecords({{"New", {}, {}, {}, "/new"}}); });
            if (count > 0) {
                store.cursor().edit();
                store.cursor().setPendingValue(Field::Categoria, "Changed");
                refused([&] { store.cursor().post(); });
                store.cursor().cancel();
                // These three go through different routes: edit and post, setting a file path, and
                // relinking paths. All must be refused and leave the category "Old".
                refused([&] { setFileAt(store, 0, "/elsewhere"); });
                refused([&] {
                    const RecordFiles files = store.catalogue().recordFiles();
                    PathChanges changes;
                    changes.add(files.rowId(0), files.path(0), "/y");
                    store.catalogue().relink(changes);
                });
                QCOMPARE(categoriesOf(store), QStringList{"Old"});
            }
            // For "viewing, no file", even the close must not create the missing catalogue.
            store.close(); // nor is a missing file made at the end
        }
        QCOMPARE(store.view().count(), count);

        other.reset();
        // Restoring write permission lets the folder be listed and the temporary directory be
        // removed, whatever the row did to it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readBytes(path), before);
        QCOMPARE(entriesIn(dir.path()), entries);
    }

    void aBulkAddStoppedByAnyExceptionIsUndoneAndLaterChangesReachTheDisk_data()
    {
        QTest::addColumn<bool>("afterTheRows");
        QTest::newRow("before the first row") << false;
        QTest::newRow("after the last row, before they are on disk") << true;
    }
    // The progress callback throws std::runtime_error either at its first call (done 0) or once
    // done equals total. So the add is stopped either before any row or after all rows but before
    // commit.
    void aBulkAddStoppedByAnyExceptionIsUndoneAndLaterChangesReachTheDisk()
    {
        QFETCH(bool, afterTheRows);
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, {record("Old", "", "", "", "/old")});
        RecordStore store;
        store.open(path);
        const std::vector<Utf8Record> records{{"New", "a", {}, {}, "/n1"},
                                              {"New", "b", {}, {}, "/n2"}};
        // not the store's own error: one thrown through the progress, as any other would be
        const Progress throwing = [&](qint64 done, qint64 total) {
            if (done == (afterTheRows ? total : 0))
                throw std::runtime_error("stopped");
            return true;
        };

        // The exception must reach the caller as the same std::runtime_error, not wrapped into an
        // AppError.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 store.catalogue().addRecords(records, throwing));

        // Only "Old" remains in view: neither stopped row is kept.
        QCOMPARE(store.view().count(), 1);
        addRecord(store, record("Later", "", "", "", "/later"));
        // on disk for another program to read, and nothing of the stopped add with it
        QCOMPARE(readCatalogue(path), QList<Record>({record("Old", "", "", "", "/old"),
                                                     record("Later", "", "", "", "/later")}));
        // and nothing is held open: another program can change the file
        sqlite3* other = nullptr;
        // A second SQLite connection is opened on the same file.
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock. It returns SQLITE_BUSY if the store still holds a
        // transaction or lock left over from the stopped add.
        const int rc = sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(rc, SQLITE_OK);
    }

    void whatElseTheFileHoldsStays_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("a file") << "file";
        QTest::newRow("a link to it") << "link";
    }
    // The file has an extra column, an index, another table and a user_version the program does
    // not use. All of them, and the file's owner-only permissions, must survive an add, a delete
    // and a close, whether the catalogue is opened directly or through a link.
    void whatElseTheFileHoldsStays()
    {
        QFETCH(QString, place);
        QTemporaryDir dir;
        const QString real = dir.filePath("real.db");
        runSql(real, "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, "
                     "Note TEXT, File TEXT, Extra TEXT);"
                     "CREATE INDEX byFile ON records (File);"
                     "CREATE TABLE other (x);"
                     "INSERT INTO other VALUES (42);"
                     "INSERT INTO records VALUES ('A', NULL, NULL, NULL, '/a', 'kept');"
                     "INSERT INTO records VALUES ('B', NULL, NULL, NULL, '/b', 'gone');"
                     "PRAGMA user_version = 7");
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
        QString path = real;
        if (place == "link") {
            path = dir.filePath("Fascicolario.db");
            QVERIFY(QFile::link(real, path));
        }
        {
            RecordStore store;
            store.open(path);
            addRecord(store, record("C", "", "", "", "/c"));
            // Sorted by category, the rows are A, B, C, so row 1 is B.
            store.cursor().setCurrentRow(1);
            QCOMPARE(store.cursor().currentValue(Field::Categoria), QString("B"));
            store.cursor().deleteCurrent();
            store.close();
        }
        // The link must still be a link, not replaced by a regular file holding the catalogue.
        QVERIFY(QFileInfo(path).isSymLink() == (place == "link"));
        // The mask 0x7077 is the owner bits (0x7000), group bits (0x0070) and other bits (0x0007).
        // It leaves out the 0x0700 bits, which Qt fills from the current user's own access.
        const QFile::Permissions everyone{0x7077}; // owner, group and others
        QCOMPARE(QFileInfo(real).permissions() & everyone, QFile::ReadOwner | QFile::WriteOwner);
        // B's row is gone. The new row C has no value in the extra column, which dumps as empty.
        QCOMPARE(dumpOf(real, "SELECT Categoria, File, Extra FROM records ORDER BY rowid"),
                 QString("A,/a,kept;C,/c,"));
        QCOMPARE(dumpOf(real, "SELECT name FROM sqlite_master WHERE type = 'index'"),
                 QString("byFile"));
        QCOMPARE(dumpOf(real, "SELECT x FROM other"), QString("42"));
        QCOMPARE(dumpOf(real, "PRAGMA user_version"), QString("7"));
        QCOMPARE(dumpOf(real, "PRAGMA integrity_check"), QString("ok"));
    }

    // The link points into "stick" at a file that does not exist. The add must create the
    // catalogue at the target and keep the link.
    void aLinkToNoFileGetsTheNewFileWhereItPoints()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        QVERIFY(QDir(dir.path()).mkdir("stick"));
        QVERIFY(QFile::link(dir.filePath("stick/catalogue.db"), path));
        RecordStore store;
        store.open(path);
        QCOMPARE(store.view().count(), 0);
        addRecord(store, record("A"));
        store.close();
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(readCatalogue(dir.filePath("stick/catalogue.db")).size(), 1);
    }

    void whatAnInterruptedWriterLeftIsRecovered_data()
    {
        QTest::addColumn<QString>("leftover");
        QTest::newRow("rollback journal") << "journal";
        QTest::newRow("write-ahead log") << "wal";
    }
    // 300 records are written, with categories Cat0 to Cat6 and notes of 200 repeated letters.
    // Then the files of a writer caught mid-work are copied under the catalogue's name.
    void whatAnInterruptedWriterLeftIsRecovered()
    {
        QFETCH(QString, leftover);
        QTemporaryDir dir;
        const QString live = dir.filePath("live.db");
        QList<Record> records;
        for (int i = 0; i < 300; ++i)
            records << record(QString("Cat%1").arg(i % 7), "", "",
                              QString(200, QChar(u'a' + i % 26)));
        writeCatalogue(live, records);
        // Another SQLite program in the middle of its work; copying its files as they are now
        // is what a crash (or a pulled-out stick) leaves behind.
        sqlite3* writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(live).constData(), &writer), SQLITE_OK);
        // With a cache of only two pages, SQLite has to spill the uncommitted update into the
        // database file, so the copy holds half-done changes that only the journal undoes. With
        // WAL and automatic checkpoints off, the committed insert exists only in the -wal file.
        const char* work = leftover == "journal"
                               ? "PRAGMA cache_size = 2; BEGIN; UPDATE records SET Note = 'lost'"
                               : "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                                 "INSERT INTO records (Categoria) VALUES ('FromLog')";
        QCOMPARE(sqlite3_exec(writer, work, nullptr, nullptr, nullptr), SQLITE_OK);
        const QString path = dir.filePath("Fascicolario.db");
        const QString side = leftover == "journal" ? "-journal" : "-wal";
        QVERIFY(QFile::copy(live, path));
        QVERIFY(QFile::copy(live + side, path + side));
        // The writer is closed only after both files were copied, so the copies hold its
        // in-progress state.
        sqlite3_close(writer);

        RecordStore store;
        store.open(path);
        // A rolled-back update leaves 300 rows whose first note is still 200 characters long, not
        // "lost".
        if (leftover == "journal") { // rolled back: the change never happened
            QCOMPARE(store.view().count(), 300);
            QCOMPARE(store.view().value(0, Field::Note).size(), 200);
        } else { // the committed row is kept
            QCOMPARE(store.view().count(), 301);
            QVERIFY(categoriesOf(store).contains("FromLog"));
        }
        addRecord(store, record("New"));
        store.close();
        // The expected counts are 300 + 1 after the journal and 301 + 1 after the log.
        QCOMPARE(readCatalogue(path).size(), leftover == "journal" ? 301 : 302);
        QCOMPARE(dumpOf(path, "PRAGMA integrity_check"), QString("ok"));
        // After the close, no journal, log or shared-memory file may be left beside the catalogue.
        QVERIFY(!QFile::exists(path + "-journal"));
        QVERIFY(!QFile::exists(path + "-wal"));
        QVERIFY(!QFile::exists(path + "-shm"));
    }
};

// The slots run under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestCatalogueFile)
#include "tst_cataloguefile.moc"
