// Other programs at work on the catalogue while the program has it open: a change touches
// exactly the record the user sees or is refused, a reload shows what they did, a change that
// fails leaves no journal behind, and a catalogue deleted or replaced is named as such and never
// replaced by an empty one.
#include "data/AppError.h"
#include "data/records/RecordStore.h"
#include "data/store/StoreFile.h"
#include "tests/ViewFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>

using namespace TestSupport;

namespace {

// Five records, stored in this order: row ids 1 to 5, and in view in the same order.
const QList<Record> five{
    record("A", "x", "", "first", "/dir/1"),  record("B", "y", "", "", "/dir/2"),
    record("C", "x", "", "needle", "/dir/3"), record("D", "y", "", "", "/dir/4"),
    record("E", "x", "", "", "/dir/5"),
};

// Builds the description of the "records" table that StoreFile is opened with: one TEXT column for
// each entry of Fields, in the order of Fields.
StoreTable catalogueTable()
{
    StoreTable table{"records", {}};
    for (const FieldInfo& f : Fields)
        table.columns.push_back({f.name, "TEXT"});
    return table;
}

// Makes the record of the given category current. The row is its index in categoriesOf(store), so
// it depends on what the view shows now: a filter or a find changes which row a category is on.
void select(RecordStore& store, const QString& category)
{
    const int row = categoriesOf(store).indexOf(category);
    // QVERIFY2 returns from select only, not from its caller, so callers must check
    // QTest::currentTestFailed() before going on.
    QVERIFY2(row >= 0, qPrintable(category));
    store.cursor().setCurrentRow(row);
}

// What the user does to the catalogue, and what the file then holds.
void act(RecordStore& store, const QString& action, const QString& category)
{
    // Delete and edit act on a chosen record. Without the failure check that follows, a missing
    // category would leave some other row current, and that row would be deleted or edited
    // instead.
    if (action == "delete" || action == "edit") {
        select(store, category);
        if (QTest::currentTestFailed())
            return;
    }
    // Each branch is mirrored by afterAct, which works out what the file must hold afterwards. A
    // change to one must be made in the other.
    if (action == "delete") {
        store.cursor().deleteCurrent();
    } else if (action == "edit") {
        // The edit goes through edit, setPendingValue and post, the same path the user's typing
        // takes, so the test also covers the check that post makes.
        store.cursor().edit();
        store.cursor().setPendingValue(Field::Note, "mine");
        store.cursor().post();
    } else if (action == "save") {
        // Save inserts a new record whose only values are Categoria "Mine" and File "/mine". The
        // category argument is ignored, so tests pass "".
        store.cursor().insert();
        store.cursor().setPendingValue(Field::Categoria, "Mine");
        store.cursor().setPendingValue(Field::File, "/mine");
        store.cursor().post();
    } else if (action == "relink") {
        // the records of /dir given files in /moved, as a move or a search decides
        const RecordFiles files = store.catalogue().recordFiles();
        // Each change holds the row id, the path as read, and the new path. sliced(5) drops the
        // five characters of "/dir/", so "/dir/3" becomes "/moved/3". Paths outside /dir are left
        // out of the changes.
        PathChanges changes;
        for (size_t i = 0; i < files.size(); ++i)
            if (files.path(i).startsWith("/dir/"))
                changes.add(files.rowId(i), files.path(i),
                            "/moved/" + files.path(i).sliced(5).toByteArray());
        // Relink goes through the catalogue rather than the cursor, so it is refused or done
        // without any pending record.
        store.catalogue().relink(changes);
    } else if (action == "bulk add") {
        // One record added through the catalogue's bulk path. Its expected form is the "Bulk"
        // record that afterAct appends.
        store.catalogue().addRecords({{"Bulk", "b", {}, {}, "/bulk"}});
    } else {
        // An action name that act does not know fails the test here, so a typo in a data row
        // cannot pass silently.
        QFAIL(qPrintable(action));
    }
}

// Works on a copy of the records. `at` is the first record whose Categoria matches, or
// records.size() when none does. For save, relink and bulk add the category is not used.
QList<Record> afterAct(QList<Record> records, const QString& action, const QString& category)
{
    qsizetype at = 0;
    while (at < records.size() && records[at][fieldIndex(Field::Categoria)] != category)
        ++at;
    // When delete or edit names a category that is absent, an empty list is returned instead of
    // indexing past the end. The later QCOMPARE then fails, unless the file is empty as well.
    if ((action == "delete" || action == "edit") && at == records.size())
        return {};
    if (action == "delete") {
        records.removeAt(at);
    } else if (action == "edit") {
        records[at][fieldIndex(Field::Note)] = "mine";
    } else if (action == "save") {
        records << record("Mine", "", "", "", "/mine");
    } else if (action == "relink") {
        for (Record& r : records)
            r[fieldIndex(Field::File)].replace(QRegularExpression("^/dir/"), "/moved/");
    } else if (action == "bulk add") {
        records << record("Bulk", "b", "", "", "/bulk");
    }
    return records;
}

// The categories of a file's records, in the order the store shows them.
QStringList categoriesIn(const QString& path)
{
    // A separate store opened on the file shows what the file holds now, independent of whatever
    // the store under test still keeps from before.
    RecordStore fresh;
    fresh.open(path);
    return categoriesOf(fresh);
}

// Returns the AppError that the change throws, or an AppError with the text "not refused" when
// nothing is thrown. Exceptions of any other type pass through to the test.
template <typename Change> AppError refusal(Change&& change)
{
    try {
        change();
    } catch (const AppError& e) {
        return e;
    }
    return AppError("not refused");
}

} // namespace

class TestOtherPrograms : public QObject {
    Q_OBJECT

private slots:
    void aChangeOnWhatAnotherProgramChangedIsRefusedUntilReadAgain_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("again");
        // Row 1 (A) is removed and the file is vacuumed, which per the row names below gives the
        // later records new, lower row ids. The store still holds the old ones.
        const QString vacuum = "DELETE FROM records WHERE rowid = 1; VACUUM";
        // the next row id is 5 again: the stale E's
        const QString rowIdAgain = "DELETE FROM records WHERE rowid = 5;"
                                   "INSERT INTO records (Categoria, File) VALUES ('New', '/new')";
        // C keeps its row id but no longer holds what the store read.
        const QString changed = "UPDATE records SET Note = 'theirs' WHERE rowid = 3";
        // No record the store shows is touched. The file still differs from what was read, so
        // save, relink and bulk add are expected to be refused too.
        const QString added = "INSERT INTO records (Categoria, File) VALUES ('Theirs', '/t')";
        // the record acted on, and the one once the file was read again
        const auto row = [](const char* name, const QString& other, const char* action,
                            const char* category, const char* again) {
            // `again` is the category acted on after the reload. In the rowIdAgain case, E is gone
            // and "New" holds E's old row id, so the retry deletes "New".
            QTest::newRow(name) << other << QString(action) << QString(category) << QString(again);
        };
        row("VACUUM gave C's row id to D; delete C", vacuum, "delete", "C", "C");
        row("VACUUM gave D's row id to E; edit D", vacuum, "edit", "D", "D");
        row("E deleted, its row id given again; delete E", rowIdAgain, "delete", "E", "New");
        row("C changed; edit C", changed, "edit", "C", "C");
        row("C changed; delete C", changed, "delete", "C", "C");
        row("a record added; Save", added, "save", "", "");
        row("a record added; relink", added, "relink", "", "");
        row("a record added; bulk add", added, "bulk add", "", "");
    }
    // The store opens the file, then the other program changes it. The refused action must leave
    // the file's bytes and the store's view as they were, and must be refused a second time. After
    // a reload, the same action on `again` must succeed and touch only that record.
    void aChangeOnWhatAnotherProgramChangedIsRefusedUntilReadAgain()
    {
        QFETCH(QString, other);
        QFETCH(QString, action);
        QFETCH(QString, category);
        QFETCH(QString, again);
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, five);
        RecordStore store;
        store.open(path);
        // Run after open, so the store holds the five records as they were before the change.
        runSql(path, other);
        // The snapshots are taken after the other program's change, so they show that the refused
        // action wrote nothing at all.
        const QByteArray theirs = readBytes(path);
        const QList<Record> theirRecords = readCatalogue(path);

        const AppError e = refusal([&] { act(store, action, category); });
        QCOMPARE(e.kind(), AppError::Kind::ChangedElsewhere);
        QVERIFY2(e.text().startsWith("Cannot write file \"" + path + "\". "), qPrintable(e.text()));
        QCOMPARE(readBytes(path), theirs);
        QCOMPARE(categoriesOf(store), (QStringList{"A", "B", "C", "D", "E"}));
        // Only save and edit leave a pending record, so what was typed can be posted again after a
        // reload. Delete, relink and bulk add leave none.
        QCOMPARE(store.cursor().isPending(),
                 action == "save" || action == "edit"); // kept, to try again
        // Cancelling drops the pending record, so the second attempt starts from the same state as
        // the first.
        store.cursor().cancel();
        // refused again, as long as the store holds what the file no longer does
        QCOMPARE(refusal([&] { act(store, action, category); }).kind(),
                 AppError::Kind::ChangedElsewhere);
        store.cursor().cancel();

        // After the reload the store must show exactly what a fresh store reads from the file, and
        // only then is the action expected to succeed.
        store.catalogue().reload();
        QCOMPARE(categoriesOf(store), categoriesIn(path));
        act(store, action, again);
        // The expected list starts from the other program's records. For "VACUUM gave C's row id
        // to D; delete C", those are B, C, D, E, and removing C leaves B, D, E. Under the new row
        // ids D keeps its place, so the delete hit C alone.
        QCOMPARE(readCatalogue(path), afterAct(theirRecords, action, again));
        QCOMPARE(categoriesOf(store), categoriesIn(path));
    }

    // What a program reads of a row is what it may change: a row that no longer holds it,
    // whatever its row id, is left alone.
    void aRowIsChangedOnlyWhereItStillHoldsWhatWasRead_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("ownSave"); // the program stores a record of its own next
        QTest::addColumn<int>("rowId");    // of the row read and then changed
        // Whether update and remove with the values as read must throw ChangedElsewhere.
        QTest::addColumn<bool>("refused");
        const QString plain = "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, "
                              "Oggetto TEXT, Note TEXT, File TEXT)";
        // Same table, but Categoria compares without regard to case. This is used to show that the
        // check is not loosened by a column's collation.
        const QString noCase = "CREATE TABLE records (Categoria TEXT COLLATE NOCASE, Destinatario "
                               "TEXT, Oggetto TEXT, Note TEXT, File TEXT)";
        // After VACUUM, row id 3 holds D, while the caller still holds C's values for it.
        QTest::newRow("VACUUM gave its row id to the next record")
            << plain << "DELETE FROM records WHERE rowid = 1; VACUUM" << false << 3 << true;
        QTest::newRow("deleted, its row id given to a new record")
            << plain
            << "DELETE FROM records WHERE rowid = 3; INSERT INTO records (rowid, Categoria, "
               "File) VALUES (3, 'C', '/other')"
            << false << 3 << true;
        // D (row id 4) is deleted, leaving row ids up to 3, so the program's own insert takes row
        // id 4. A change with D's old values must then not reach "Mine".
        QTest::newRow("deleted, its row id taken by the program's own next record")
            << plain << "DELETE FROM records WHERE rowid = 4" << true << 4 << true;
        QTest::newRow("a value changed")
            << plain << "UPDATE records SET Note = 'x' WHERE rowid = 3" << false << 3 << true;
        // The read row holds no value for Oggetto, and the file now holds ''. These count as the
        // same, so the change goes through.
        QTest::newRow("NULL became empty text, which reads the same")
            << plain << "UPDATE records SET Oggetto = '' WHERE rowid = 3" << false << 3 << false;
        // 'C' and 'c' are equal under NOCASE, yet the row is refused: stored values are compared
        // as they are, not through the column's collation.
        QTest::newRow("only the case changed, in a column that ignores case")
            << noCase << "UPDATE records SET Categoria = 'c' WHERE rowid = 3" << false << 3 << true;
        // A blob with the bytes of '42' matches the '42' that was read, so the change is not
        // refused.
        QTest::newRow("the same bytes as a blob, which read the same")
            << plain << "UPDATE records SET Note = CAST('42' AS BLOB) WHERE rowid = 3" << false << 3
            << false;
    }
    void aRowIsChangedOnlyWhereItStillHoldsWhatWasRead()
    {
        QFETCH(QString, table);
        QFETCH(QString, other);
        QFETCH(bool, ownSave);
        QFETCH(int, rowId);
        QFETCH(bool, refused);
        // the rows as read
        const std::vector<std::vector<QByteArrayView>> read{{"A", {}, {}, {}, "/a"},
                                                            {"B", {}, {}, {}, "/b"},
                                                            {"C", {}, {}, "42", "/c"},
                                                            {"D", {}, {}, {}, "/d"}};
        // Row id n was the nth insert, so for example row id 3 picks read[2], C's values.
        const std::vector<QByteArrayView>& old = read[size_t(rowId - 1)];
        // Update and remove are both run against a freshly made file, and both must apply the same
        // check.
        for (const QString change : {"update", "remove"}) {
            QTemporaryDir dir;
            const QString path = dir.filePath("Fascicolario.db");
            runSql(path, table + ";" +
                             "INSERT INTO records VALUES ('A', NULL, NULL, NULL, '/a');"
                             "INSERT INTO records VALUES ('B', NULL, NULL, NULL, '/b');"
                             "INSERT INTO records VALUES ('C', NULL, NULL, '42', '/c');"
                             "INSERT INTO records VALUES ('D', NULL, NULL, NULL, '/d')");
            // The StoreFile is opened on the file as first written, before the other program's
            // change.
            StoreFile file(path, catalogueTable());
            runSql(path, other);
            { // read again, as a reload does, while the caller still holds what it read before
                // All rows are read again, and the scope closes the read before the insert and the
                // change run. The values used for the change are still the old ones in `read`.
                StoreFile::Rows rows = file.rows();
                while (rows.next()) {
                }
            }
            if (ownSave)
                QCOMPARE(file.insert({"Mine", {}, {}, {}, "/mine"}), qint64(rowId));
            // Taken after the program's own insert, so a refusal must leave that insert and every
            // other row exactly as they are.
            const QString before = dumpOf(path, "SELECT rowid, * FROM records");

            const AppError e = refusal([&] {
                if (change == "update")
                    file.update(rowId, old, {old[0], {}, {}, {}, "/changed"});
                else
                    file.remove(rowId, old);
            });
            if (refused) {
                QCOMPARE(e.kind(), AppError::Kind::ChangedElsewhere);
                QCOMPARE(dumpOf(path, "SELECT rowid, * FROM records"), before);
            } else {
                // Nothing was thrown. After an update the row holds the new File, and after a
                // remove the query returns nothing.
                QCOMPARE(e.text(), QString("not refused"));
                QCOMPARE(dumpOf(path, QString("SELECT Categoria, File FROM records WHERE rowid "
                                              "= %1")
                                          .arg(rowId)),
                         change == "update" ? "C,/changed" : "");
            }
        }
    }

    void aReloadKeepsWhatTheUserLooksAt_data()
    {
        QTest::addColumn<QString>("other");
        // "all" shows every record, "filter" applies a filter, and "find" runs a find.
        QTest::addColumn<QString>("view"); // all, a filter or a find
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("currentAfter");
        const QStringList all{"A", "B", "C", "D", "E"};
        // A is removed and D moves to a lower row id. D must stay current even so.
        QTest::newRow("VACUUM: the same record, under another row id")
            << "DELETE FROM records WHERE rowid = 1; VACUUM"
            << "all"
            << "D" << QStringList{"B", "C", "D", "E"} << "D";
        // When the current record is gone, the current record becomes the one now in its place, D.
        QTest::newRow("the current record deleted: the one after its place")
            << "DELETE FROM records WHERE rowid = 3"
            << "all"
            << "C" << QStringList{"A", "B", "D", "E"} << "D";
        // E was last, so no record follows it, and the one before, D, becomes current.
        QTest::newRow("the last record deleted: the one before")
            << "DELETE FROM records WHERE rowid = 5"
            << "all"
            << "E" << QStringList{"A", "B", "C", "D"} << "D";
        QTest::newRow("the current record changed: the record now in its place")
            << "UPDATE records SET Note = 'theirs' WHERE rowid = 2"
            << "all"
            << "B" << all << "B";
        // The filter shows C and E (A now has "y"), plus the new F whose Destinatario is "x".
        QTest::newRow("a filter stays on")
            << "INSERT INTO records (Categoria, Destinatario) VALUES ('F', 'x');"
               "UPDATE records SET Destinatario = 'y' WHERE rowid = 1"
            << "filter"
            << "C" << QStringList{"C", "E", "F"} << "C";
        // The find now also matches A, whose Note became "needle", and F, whose Note contains
        // "needle".
        QTest::newRow("a find stays on")
            << "INSERT INTO records (Categoria, Note) VALUES ('F', 'a needle');"
               "UPDATE records SET Note = 'needle' WHERE rowid = 1"
            << "find"
            << "C" << QStringList{"A", "C", "F"} << "C";
    }
    void aReloadKeepsWhatTheUserLooksAt()
    {
        QFETCH(QString, other);
        QFETCH(QString, view);
        QFETCH(QString, current);
        QFETCH(QStringList, shown);
        QFETCH(QString, currentAfter);
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, five);
        RecordStore store;
        store.open(path);
        if (view == "filter") {
            // Keeps only records whose Destinatario matches x*: A, C and E among the five.
            store.view().setFilter("[Destinatario]='x*'");
            store.view().setFiltered(true);
        } else if (view == "find") {
            store.view().setFindText("needle");
            // The find is waited for before select, so the row index of `current` is taken from
            // the found list.
            store.view().waitForFind();
        }
        select(store, current);
        // A file that has not changed must not be reported as changed.
        QVERIFY(!store.catalogue().reloadIfChanged()); // nothing changed yet
        runSql(path, other);

        QVERIFY(store.catalogue().reloadIfChanged());
        // Waited for again because the reload runs the find once more.
        store.view().waitForFind();
        QCOMPARE(categoriesOf(store), shown);
        QCOMPARE(store.cursor().currentValue(Field::Categoria), currentAfter);
        QCOMPARE(store.view().filtered(), view == "filter");
        QCOMPARE(store.view().finding(), view == "find");
        // Once reloaded, the same change is not reported a second time.
        QVERIFY(!store.catalogue().reloadIfChanged());
        // and the current record is the one changed
        store.cursor().deleteCurrent();
        QVERIFY(!categoriesIn(path).contains(currentAfter));
    }

    void aReloadKeepsWhatIsBeingTyped_data()
    {
        QTest::addColumn<QString>("other");
        // True when the typed values stay an edit of C. False when they are posted as a new
        // record.
        QTest::addColumn<bool>("stillEditing");
        // Only a new record was added elsewhere, so C is unchanged.
        QTest::newRow("the record edited is as it was")
            << "INSERT INTO records (Categoria) VALUES ('F')" << true;
        QTest::newRow("the record edited is as it was, under another row id")
            << "DELETE FROM records WHERE rowid = 1; VACUUM" << true;
        QTest::newRow("the record edited was changed: what was typed becomes a new record")
            << "UPDATE records SET Note = 'theirs' WHERE rowid = 3" << false;
        QTest::newRow("the record edited was deleted: what was typed becomes a new record")
            << "DELETE FROM records WHERE rowid = 3" << false;
    }
    // C is being edited when the other program changes the file. The post is refused in every
    // case. After the reload the typed Oggetto and C's Note as read are still pending, and the
    // next post writes them.
    void aReloadKeepsWhatIsBeingTyped()
    {
        QFETCH(QString, other);
        QFETCH(bool, stillEditing);
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        writeCatalogue(path, five);
        RecordStore store;
        store.open(path);
        select(store, "C");
        store.cursor().edit();
        store.cursor().setPendingValue(Field::Oggetto, "typed");
        runSql(path, other);
        const QList<Record> theirs = readCatalogue(path);

        // Thrown even in the first row, where C itself is untouched: any change to the file
        // refuses the post until it is read again.
        QVERIFY_THROWS_EXCEPTION(AppError, store.cursor().post());
        store.catalogue().reload();
        QVERIFY(store.cursor().isPending());
        QCOMPARE(store.cursor().isEditing(), stillEditing);
        QCOMPARE(store.cursor().currentValue(Field::Oggetto), QString("typed"));
        // The Note is C's value as first read. Where the other program set it to "theirs", the new
        // record still gets "needle".
        QCOMPARE(store.cursor().currentValue(Field::Note), QString("needle"));
        store.cursor().post();
        QList<Record> expected = theirs;
        if (stillEditing) {
            for (Record& r : expected)
                if (r[fieldIndex(Field::Categoria)] == "C")
                    r[fieldIndex(Field::Oggetto)] = "typed";
        } else {
            // The typed record is appended with C's values as read plus the typed Oggetto. Where C
            // was changed, the changed C is kept alongside it.
            expected << record("C", "x", "typed", "needle", "/dir/3");
        }
        QCOMPARE(readCatalogue(path), expected);
        QCOMPARE(store.cursor().currentValue(Field::Oggetto), QString("typed"));
    }

    void aChangeThatFailsOnAFullDiskLeavesNoJournal_data()
    {
        QTest::addColumn<QString>("action");
        // Each added record carries a 4000-byte note.
        QTest::addColumn<int>("bulk"); // records of 4 KB added
        // SQLite keeps about 2 MB of changes in memory before it writes them to the file: a
        // bigger change fails half-way, with the file partly written and its journal beside it
        QTest::newRow("a bulk add that fills the disk half-way") << "bulk add" << 1000;
        // 300 records of about 4 KB is roughly 1.2 MB, which stays in memory until the commit.
        QTest::newRow("a bulk add that fills the disk as it is committed") << "bulk add" << 300;
        QTest::newRow("a Save on a full disk") << "save" << 0;
        QTest::newRow("an edit on a full disk") << "edit" << 0;
        QTest::newRow("a relink on a full disk") << "relink" << 0;
    }
    void aChangeThatFailsOnAFullDiskLeavesNoJournal()
    {
        QFETCH(QString, action);
        QFETCH(int, bulk);
        // If the small disk cannot be mounted, the test is skipped rather than failed.
        SmallDisk disk(512);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.error()));
        const QString path = QDir(disk.path()).filePath("Fascicolario.db");
        QList<Record> records;
        // 40 records with 2000-character notes, categories Cat0 to Cat4 in turn, and a distinct
        // file each.
        for (int i = 0; i < 40; ++i)
            records << record(QString("Cat%1").arg(i % 5), "a", "", QString(2000, 'n'),
                              QString("/dir/%1").arg(i));
        writeCatalogue(path, records);
        RecordStore store;
        store.open(path);
        const QStringList shown = categoriesOf(store);
        // The bulk adds fill the disk by themselves. The other actions need it full before they
        // start.
        if (action != "bulk add")
            disk.fill();
        const QByteArray before = readBytes(path);

        const AppError e = refusal([&] {
            if (action == "bulk add") {
                const QByteArray note(4000, 'b');
                std::vector<Utf8Record> many(size_t(bulk),
                                             Utf8Record{"Bulk", "b", {}, note, "/bulk"});
                store.catalogue().addRecords(many);
            } else if (action == "edit") {
                // a note longer than the free room left in the file's pages
                select(store, "Cat0");
                store.cursor().edit();
                // 60000 characters, so the edit must grow the file.
                store.cursor().setPendingValue(Field::Note, QString(60000, 'e'));
                store.cursor().post();
            } else {
                // Save and relink ignore the category.
                act(store, action, "");
            }
        });
        QVERIFY2(e.text().startsWith("Cannot write file \"" + path + "\". "), qPrintable(e.text()));
        // A full disk is a Failure, not ChangedElsewhere, so no offer to read the file again
        // follows.
        QCOMPARE(e.kind(), AppError::Kind::Failure);
        QVERIFY2(!QFileInfo::exists(path + "-journal"), qPrintable(e.text()));
        QCOMPARE(readBytes(path), before);
        QCOMPARE(categoriesOf(store), shown);
        // SQLite's own check that the file, as left, is a sound database.
        QCOMPARE(dumpOf(path, "PRAGMA integrity_check"), QString("ok"));

        // with room again, the next change is made, and on disk
        disk.unfill();
        // Drops the Save or edit that was kept pending, so addRecord starts with no record in
        // progress.
        store.cursor().cancel();
        addRecord(store, record("Later", "", "", "", "/later"));
        QCOMPARE(readCatalogue(path).size(), records.size() + 1);
        QCOMPARE(readCatalogue(path).last(), record("Later", "", "", "", "/later"));
        // Only the catalogue is left in the folder: no journal or other file remains from the
        // failed change or the later one.
        QCOMPARE(entriesIn(disk.path()), QStringList{"Fascicolario.db"});
    }

    void aCatalogueDeletedOrReplacedMeanwhileIsNamedAndNeverMadeAgain_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("moved away") << "moved";
        QTest::newRow("replaced by another file") << "replaced";
    }
    void aCatalogueDeletedOrReplacedMeanwhileIsNamedAndNeverMadeAgain()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        const QString elsewhere = dir.filePath("elsewhere.db");
        writeCatalogue(path, five);
        RecordStore store;
        store.open(path);
        if (what == "deleted") {
            QVERIFY(QFile::remove(path));
        } else if (what == "moved") {
            // The file the store opened now lives at `elsewhere`, and nothing is left at `path`.
            QVERIFY(QFile::rename(path, elsewhere));
        } else {
            writeCatalogue(elsewhere, {record("Other")});
            // in one step, as a program saving through a temporary file does
            QCOMPARE(std::rename(QFile::encodeName(elsewhere), QFile::encodeName(path)), 0);
        }
        const QStringList entries = entriesIn(dir.path());
        // For "moved" the bytes are read from the file's new name.
        const QByteArray there = readBytes(what == "moved" ? elsewhere : path);

        // The same text is expected from Save, delete and edit alike.
        const QString reason = "Cannot write file \"" + path +
                               "\". It was moved or deleted since the program opened it";
        QCOMPARE(refusal([&] { act(store, "save", ""); }).text(), reason);
        // The typed record is kept even though no file is there to take it.
        QVERIFY(store.cursor().isPending());
        store.cursor().cancel();
        QCOMPARE(refusal([&] { act(store, "delete", "C"); }).text(), reason);
        QCOMPARE(refusal([&] { act(store, "edit", "C"); }).text(), reason);
        store.cursor().cancel();
        // The store keeps showing the five records it read.
        QCOMPARE(categoriesOf(store), (QStringList{"A", "B", "C", "D", "E"}));

        // Closing must not make a new, empty catalogue at `path` or write to the moved file. The
        // folder's entries and bytes are checked after the close.
        store.close();
        QCOMPARE(entriesIn(dir.path()), entries);
        QCOMPARE(readBytes(what == "moved" ? elsewhere : path), there);
    }

    // The question through the real window: in the language shown, and the catalogue read again
    // only on Yes.
    void theWindowOffersToReadAChangedCatalogueAgain_data()
    {
        QTest::addColumn<bool>("english");
        // The answer queued for the question. The two rows cover both languages and both answers.
        QTest::addColumn<bool>("yes");
        QTest::newRow("English, Yes") << true << true;
        QTest::newRow("Italian, No") << false << false;
    }
    void theWindowOffersToReadAChangedCatalogueAgain()
    {
        using namespace ViewFixture;
        QFETCH(bool, english);
        QFETCH(bool, yes);
        Session s;
        openView(s, english); // Lavoro, Mare, Musica: row ids 2, 3, 1
        // Row 1 is Mare, which has row id 3.
        s.store().cursor().setCurrentRow(1);
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), "Mare");
        // Mare takes Lavoro's row id
        runSql(s.db(), "DELETE FROM records WHERE Categoria = 'Lavoro'; VACUUM");
        const QByteArray theirs = readBytes(s.db());

        // The queued answer is given to the question that the refused Delete raises.
        s.desktop.confirmAnswers.enqueue(yes);
        s.click("Delete");
        const QList<FakeDesktop::Box> boxes = s.desktop.takeBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, FakeDesktop::Kind::Question);
        const QString file = QDir::toNativeSeparators(s.db());
        QCOMPARE(boxes[0].text,
                 english ? "Another program changed the catalogue \"" + file +
                               "\" since it was read, so nothing was changed here. Read it "
                               "again now?"
                         : "Un altro programma ha modificato il catalogo \"" + file +
                               "\" dopo che è stato letto, perciò qui non è stato modificato "
                               "nulla. Rileggerlo ora?");
        // Whatever the answer, the refused Delete wrote nothing.
        QCOMPARE(readBytes(s.db()), theirs);
        const QStringList afterReload{"Mare", "Musica"};
        const QStringList asBefore{"Lavoro", "Mare", "Musica"};
        // Yes reads the file again, and Lavoro is gone. No leaves the list as it was.
        QCOMPARE(shownCategories(s), yes ? afterReload : asBefore);
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), "Mare");
        // Mare stays current. After the reload it is row 0, because Lavoro no longer precedes it.
        QCOMPARE(s.get<QTableView>("DBGrid1")->currentIndex().row(), yes ? 0 : 1);

        s.click("Delete"); // now it is Mare that goes, or the question comes again
        // With No, nothing was read again, so the Delete is refused and the question comes once
        // more.
        QCOMPARE(s.desktop.takeBoxes().size(), yes ? 0 : 1);
        QCOMPARE(categoriesIn(s.db()), yes ? QStringList{"Musica"} : afterReload);
    }

    // Each window runs its handlers in its own language and with its own offer to read its
    // catalogue again: another window, opened after it or closed meanwhile, changes neither.
    void eachWindowKeepsItsLanguageAndItsOffer()
    {
        using namespace ViewFixture;
        Session italian;
        // The file is written before start, so the window opens with these records.
        writeCatalogue(italian.db(), catalogue);
        italian.start();
        const QString offer = "Un altro programma ha modificato il catalogo \"" +
                              QDir::toNativeSeparators(italian.db()) + "\" dopo che";
        {
            Session english;
            // The English window lives only within this block and is destroyed at its end, before
            // the last Delete.
            openView(english, true);
            // the lists are named from the current folder: a folder in the place of one
            QVERIFY(QFile::remove("dst") && QDir().mkpath("dst/inside"));
            italian.openAddresseeScreen();
            italian.addAddressee("Rossi");
            const QList<FakeDesktop::Box> failure = italian.desktop.takeBoxes();
            QCOMPARE(failure.size(), 1);
            QCOMPARE(failure[0].kind, FakeDesktop::Kind::AppError);
            // The reason is in Italian, the language of the window that failed, even while an
            // English window is open.
            QCOMPARE(failure[0].text,
                     "Cannot open file \"" +
                         QDir::toNativeSeparators(QDir::current().filePath("dst")) +
                         "\". È una cartella.");
            italian.backToMainPanel();
            italian.openViewScreen();
            italian.store().cursor().setCurrentRow(1);
            // The same setup as the previous test: Mare's row id no longer names it.
            runSql(italian.db(), "DELETE FROM records WHERE Categoria = 'Lavoro'; VACUUM");
            italian.desktop.confirmAnswers.enqueue(false);
            italian.click("Delete");
            const QList<FakeDesktop::Box> boxes = italian.desktop.takeBoxes();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].kind, FakeDesktop::Kind::Question);
            QVERIFY2(boxes[0].text.startsWith(offer), qPrintable(boxes[0].text));
            // The offer goes only to the window whose Delete was refused.
            QVERIFY(english.desktop.takeBoxes().isEmpty());
        }
        italian.desktop.confirmAnswers.enqueue(false);
        // After the English window is gone, the Italian window still refuses and still offers, in
        // Italian.
        italian.click("Delete"); // still refused, and still offered
        const QList<FakeDesktop::Box> boxes = italian.desktop.takeBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, FakeDesktop::Kind::Question);
        QVERIFY2(boxes[0].text.startsWith(offer), qPrintable(boxes[0].text));
    }

    // A Save refused that way keeps the record as typed on the insert screen, to save again once
    // the catalogue is read again.
    void aSaveRefusedAfterAnotherProgramsChangeIsSavedOnceReadAgain()
    {
        using namespace ViewFixture;
        Session s;
        writeCatalogue(s.db(), catalogue);
        s.start();
        s.switchToEnglish();
        s.openInsertScreen();
        s.pick("DBComboBox1", "Lavoro");
        s.pick("DBComboBox2", "Rossi");
        s.chooseFile("/new.txt");
        // The other program adds a record after the user has typed theirs but before Save.
        runSql(s.db(), "INSERT INTO records (Categoria, File) VALUES ('Nuovo', '/n')");

        s.desktop.confirmAnswers.enqueue(true);
        s.save();
        const QList<FakeDesktop::Box> boxes = s.desktop.takeBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, FakeDesktop::Kind::Question);
        // The catalogue's records plus the other program's one. Nothing of the refused Save was
        // written.
        QCOMPARE(readCatalogue(s.db()).size(), 4);
        // The insert screen stays open with what was typed, so Save can be clicked again.
        QVERIFY(s.get<QWidget>("FrmIns")->isVisible());
        QCOMPARE(s.get<QComboBox>("DBComboBox1")->currentText(), "Lavoro");
        QCOMPARE(s.get<QLineEdit>("DBEdit5")->text(), "/new.txt");
        QCOMPARE(s.store().view().totalCount(), 4); // read again: the other program's record is in

        s.save();
        // The second Save succeeds without any question.
        QVERIFY(s.desktop.takeBoxes().isEmpty());
        QCOMPARE(readCatalogue(s.db()).last(), record("Lavoro", "Rossi", "", "", "/new.txt"));
        QCOMPARE(s.store().view().totalCount(), 5);
    }

    void showingTheViewScreenShowsWhatAnotherProgramDid()
    {
        using namespace ViewFixture;
        Session s;
        openView(s);
        s.backToMainPanel();
        runSql(s.db(), "INSERT INTO records (Categoria, File) VALUES ('Nuovo', '/n')");
        // Showing the view screen again reads the file, and does so without asking.
        s.openViewScreen();
        QCOMPARE(shownCategories(s), (QStringList{"Lavoro", "Mare", "Musica", "Nuovo"}));
        QVERIFY(s.desktop.takeBoxes().isEmpty());
    }
};

// Builds main to run every private slot of TestOtherPrograms, with each _data slot feeding the
// rows of its test.
QTEST_MAIN(TestOtherPrograms)
#include "tst_otherprograms.moc"
