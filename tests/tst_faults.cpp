/*
 * Runs the program against damaged, held, moved, read-only and full stores and checks how it
 * reacts. Each fault must end in the expected boxes, in the session's language, with no window
 * shown when the start fails. The stores on disk must stay byte for byte as they were. Each test
 * builds a Session or a temporary folder and shapes the catalogue and language files with raw SQL
 * or byte edits. It then either runs the program in-process and reads the boxes the fake desktop
 * records, or starts TESTPROG in a process of its own and parses its output lines ("box:",
 * "shown:", "language:", "done"). Disk faults come from a SmallDisk that can be filled, emptied
 * and remounted, and lock faults from lock files written beside the catalogue or from a second
 * process holding it.
 */
#include "data/store/LanguageStore.h"
#include "tests/Session.h"
#include "ui/window/Startup.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTimer>

using namespace TestSupport;

namespace {

// Schema of a well-formed catalogue: five text fields in this order. The faults below drop or
// retype one of them against it.
const char* const CatalogueSql =
    "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, Note TEXT, File TEXT)";
// Schema of the language store. Rows put NULL in field "1" and 0 or 1 in field "2"; the tests read
// 1 as English and 0 as Italian.
const char* const LanguageSql = "CREATE TABLE language (\"1\" TEXT, \"2\" INTEGER)";

// A catalogue of n generated records, made by SQLite itself.
void bigCatalogue(const QString& path, int n)
{
    // The recursive CTE counts x from 1 to n and inserts one row per x. With n = 3000 that gives
    // 3000 rows with 57 categories and 199 recipients cycling. Notes are the hex of 40 to 119
    // random bytes, so 80 to 238 characters, which spreads the rows over many pages.
    runSql(path, QString(CatalogueSql) +
                     QStringLiteral(";WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                    "FROM c WHERE x < %1) INSERT INTO records SELECT 'Cat' || "
                                    "(x % 57), 'Person ' || (x % 199), 'Subject ' || x, "
                                    "hex(randomblob(40 + x % 80)), '/home/u/docs/' || x || "
                                    "'.pdf' FROM c")
                         .arg(n));
}

// Mounts a small disk again with `options` ("ro", "rw"); what it says when that fails.
QString remount(const SmallDisk& disk, const char* options)
{
    // Runs mount with "remount," plus the options on the disk's path and waits up to 20 seconds.
    // Exit code 0 gives an empty string, so callers test isEmpty() for success; otherwise they get
    // mount's error output.
    QProcess mount;
    mount.start("mount", {"-o", QStringLiteral("remount,%1").arg(options), disk.path()});
    mount.waitForFinished(20000);
    return mount.exitCode() == 0 ? QString() : QString::fromLocal8Bit(mount.readAllStandardError());
}

// Reads the catalogue through the program's own RecordStore and returns the total its view
// reports, so the count is what the program itself would see.
int recordsIn(const QString& path)
{
    RecordStore store;
    store.open(path);
    return store.view().totalCount();
}

} // namespace

// Each private slot is one test. A slot ending in _data fills the rows QTest feeds to the slot of
// the same name without the suffix, one run per row.
class TestFaults : public QObject {
    Q_OBJECT

private slots:
    // Set once for the whole run, before any Session starts the program.
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void unreadableStoresStopTheStartBeforeAnyWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fault");
        // Eight faults for each of the two stores make 16 rows, named like "lng.cds: truncated".
        for (const char* file : {"Fascicolario.db", "lng.cds"})
            for (const char* fault :
                 {"random bytes", "truncated", "another application's", "no tables",
                  "missing field", "field of another type", "folder", "no read permission"})
                QTest::addRow("%s: %s", file, fault) << file << fault;
        // The damaged page row exists only for the catalogue, since it needs a table spanning
        // several pages.
        QTest::addRow("Fascicolario.db: damaged page") << "Fascicolario.db"
                                                       << "damaged page";
    }
    void unreadableStoresStopTheStartBeforeAnyWindow()
    {
        QFETCH(QString, file);
        QFETCH(QString, fault);
        Session s;
        const QString path = s.exeDir.filePath(file);
        // Chooses which schema the shared faults use: the records table for the catalogue, the
        // language table otherwise.
        const bool catalogue = file == "Fascicolario.db";
        if (fault == "random bytes") {
            // 8192 bytes from a generator seeded with 7, so each run writes the same bytes and a
            // failure can be replayed.
            QByteArray bytes(8192, Qt::Uninitialized);
            QRandomGenerator gen(7);
            for (char& b : bytes)
                b = char(gen.bounded(256));
            writeBytes(path, bytes);
        } else if (fault == "truncated") {
            if (catalogue)
                bigCatalogue(path, 3000);
            else
                runSql(path, QString(LanguageSql) + ";INSERT INTO language VALUES (NULL, 1)");
            QFile f(path);
            // The catalogue loses its second half, cutting through its 3000 rows. The language
            // file is cut to 100 bytes, which leaves only the SQLite database header and no schema
            // page.
            QVERIFY(f.resize(catalogue ? f.size() / 2 : 100));
        } else if (fault == "another application's") {
            runSql(path, "CREATE TABLE contacts (name TEXT, phone TEXT);"
                         "INSERT INTO contacts VALUES ('a', '1')");
        } else if (fault == "no tables") {
            // Setting user_version writes a valid database header with no table in it: the file is
            // a database but holds neither schema.
            runSql(path, "PRAGMA user_version = 3");
        } else if (fault == "missing field") {
            // The catalogue loses its Note field; the language store loses its field "2".
            runSql(path, catalogue ? "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, "
                                     "Oggetto TEXT, File TEXT)"
                                   : "CREATE TABLE language (\"1\" TEXT)");
        } else if (fault == "field of another type") {
            // Names and count match the expected schema; only the declared type differs:
            // Destinatario as BLOB, or "2" as TEXT.
            runSql(path, catalogue ? "CREATE TABLE records (Categoria TEXT, Destinatario BLOB, "
                                     "Oggetto TEXT, Note TEXT, File TEXT)"
                                   : "CREATE TABLE language (\"1\" TEXT, \"2\" TEXT)");
        } else if (fault == "damaged page") {
            bigCatalogue(path, 3000);
            // one cell pointer of a leaf page (page 3) pointing past the page's end
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Pages are numbered from 1, so with the default page size of 4096, page 3 starts at
            // byte 2 * 4096.
            const qint64 page = 2 * 4096;
            QVERIFY(f.seek(page));
            // Guards that the edit lands on a table leaf. If the layout changes, the test fails
            // here instead of corrupting something else.
            QCOMPARE(f.read(1), QByteArray("\x0d")); // a table leaf
            // A leaf page header is 8 bytes, so the cell pointer array starts at page + 8. The +2
            // skips the first pointer, and the second is overwritten with 0xffff, an offset past
            // the 4096-byte page.
            QVERIFY(f.seek(page + 8 + 2));
            QCOMPARE(f.write("\xff\xff", 2), 2);
        } else if (fault == "folder") {
            // A folder that is not empty stands where the store's file should be.
            QVERIFY(QDir(s.exeDir.path()).mkpath(file + "/inside"));
        } else if (fault == "no read permission") {
            // permissionsApply is false for root, whose reads ignore mode bits, so the row is
            // skipped there.
            if (!permissionsApply())
                QSKIP("permissions do not stop root");
            // A valid, empty store is made first, so only the permission is at fault.
            runSql(path, catalogue ? CatalogueSql : LanguageSql);
            QFile::setPermissions(path, QFile::WriteOwner);
        }
        // Snapshots of the file and of the folder listing. They are compared after the run to show
        // the failed start changed nothing and left no side files.
        const QByteArray before = readBytes(path);
        const QStringList filesBefore = entriesIn(s.exeDir.path());

        // The start must end with exit status 1.
        QCOMPARE(runFascicolario(s.desktop, s.exeDir.path()), 1);

        const QString prefix = "Impossibile leggere il file \"" + path + "\". "; // in Italian
        // TextIs::Start matches only the beginning of the box, since the reason after the prefix
        // differs by fault.
        const FakeDesktop::Box box = expectAppError(s, prefix, TextIs::Start);
        QCOMPARE(box.windowsShown, 0);
        // More than three characters past the prefix means some reason follows. On failure the
        // whole text is shown.
        QVERIFY2(box.text.size() > prefix.size() + 3, qPrintable(box.text)); // and says why
        QCOMPARE(readBytes(path), before);
        QCOMPARE(entriesIn(s.exeDir.path()), filesBefore);
        // Gives owner read and write back, which the no read permission row took away.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void startingOnACatalogueAnotherProgramHoldsWaitsThenStops()
    {
        Session s;
        writeCatalogue(s.db(), {record("Old")});
        // OtherProgram keeps its transaction open, so the exclusive lock lasts through the whole
        // start until release() is called.
        OtherProgram other(s.db(), "BEGIN EXCLUSIVE; DELETE FROM records");
        const QStringList files = entriesIn(s.exeDir.path());

        // The program must wait for the lock, give up with status 1, and show one box naming the
        // file before any window.
        QCOMPARE(runFascicolario(s.desktop, s.exeDir.path()), 1);

        const FakeDesktop::Box box =
            expectAppError(s, "Impossibile leggere il file \"" + s.db() +
                                  "\". È in uso da parte di un altro programma.");
        QCOMPARE(box.windowsShown, 0);
        QCOMPARE(entriesIn(s.exeDir.path()), files);
        QVERIFY(other.release());
        // Once the other program lets go, the catalogue still reads as one record.
        QCOMPARE(recordsIn(s.db()), 1);
    }

    // The program on a catalogue, in a process of its own, doing one change as a user does.
    // With `readOnly`, the folder is a read-only medium for it (as a write-protected stick):
    // a read-only mount of it in a mount namespace when root, a read-only folder otherwise.
    static void startActing(QProcess& program, const QString& dir, const QString& what,
                            bool readOnly = false)
    {
        // Without readOnly, TESTPROG runs with "act", the folder and the action; outputUntilDone
        // reads its output.
        if (!readOnly) {
            program.start(TESTPROG, {"act", dir, what});
        } else if (permissionsApply()) {
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
            program.start(TESTPROG, {"act", dir, what});
        } else {
            // As root, bits do not stop writes, so unshare -m gives the child its own mount
            // namespace. There the folder is bind-mounted on itself and remounted read-only,
            // leaving the host's view untouched. Because the trailing "sh" fills $0, $1, $2 and $3
            // are the folder, TESTPROG and the action. exec replaces the shell, so killing the
            // process kills the program.
            program.start("unshare",
                          {"-m", "sh", "-c",
                           "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && "
                           "exec \"$2\" act \"$1\" \"$3\"",
                           "sh", dir, TESTPROG, what});
        }
    }
    // Reads output until "done" has arrived or 30 seconds pass with nothing new, then splits it
    // into non-empty lines. The process is left running for the caller to kill.
    static QStringList outputUntilDone(QProcess& program)
    {
        QByteArray out;
        while (!out.contains("done\n") && program.waitForReadyRead(30000))
            out += program.readAllStandardOutput();
        return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    }
    static void lists(const QString& dir)
    {
        // Name lists beside the catalogue, with CRLF line ends. ctg holds Lavoro and Musica and is
        // the category list the list fault makes a folder of; dst holds Rossi.
        writeBytes(QDir(dir).filePath("ctg"), "Lavoro\r\nMusica\r\n");
        writeBytes(QDir(dir).filePath("dst"), "Rossi\r\n");
    }

    // Each row names the action TESTPROG performs: "store" saves a new record, "delete" removes
    // the first record, "english" switches language.
    void aChangeIsOnDiskWhenItsActionReturns_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("Save") << "store";
        QTest::newRow("Delete") << "delete";
        QTest::newRow("language switch") << "english";
    }
    void aChangeIsOnDiskWhenItsActionReturns()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        lists(dir.path());
        const QString db = dir.filePath("Fascicolario.db");
        const QString lng = dir.filePath("lng.cds");
        // Two records, so the store row can expect a third after them and the delete row can
        // expect only the second to remain.
        writeCatalogue(db, {record("Old", "Rossi", "", "", "/old"), record("Older")});
        // Italian (0) is remembered, so the english row can be seen to turn it into 1.
        runSql(lng, QString(LanguageSql) + ";INSERT INTO language VALUES (NULL, 0)");

        QProcess program;
        startActing(program, dir.path(), what);
        const QStringList out = outputUntilDone(program);
        // No line starting "box:" means no error box came up while acting.
        QCOMPARE(out.filter("box:"), QStringList{}); // nothing refused
        QVERIFY(out.contains("done"));
        // Killing the program right after "done", with no orderly exit, shows that what is on disk
        // was written by the time the action returned, not at shutdown.
        program.kill(); // no chance to write anything more
        QVERIFY(program.waitForFinished());

        // Both stores must pass SQLite's own consistency check after the kill.
        QCOMPARE(dumpOf(db, "PRAGMA integrity_check"), QString("ok"));
        QCOMPARE(dumpOf(lng, "PRAGMA integrity_check"), QString("ok"));
        const QList<Record> records = readCatalogue(db);
        if (what == "store") {
            QCOMPARE(records.size(), 3);
            // The stored record is expected to be Lavoro, Rossi, Lettera, an empty note and
            // letter.txt inside the folder, appended as the third record.
            QCOMPARE(records[2], record("Lavoro", "Rossi", "Lettera", "",
                                        QDir(dir.path()).filePath("letter.txt")));
        } else if (what == "delete") {
            QCOMPARE(records, QList<Record>{record("Older")});
        } else {
            QCOMPARE(dumpOf(lng, "SELECT \"2\" FROM language"), QString("1"));
        }
        // A journal or WAL file beside the catalogue would also match the filter; only the
        // catalogue itself may be there.
        const QStringList left = entriesIn(dir.path()).filter("Fascicolario.db");
        QCOMPARE(left, QStringList{"Fascicolario.db"}); // no journal beside it
    }

    void aChangeAReadOnlyMediumRefusesIsReportedAndKept_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("english"); // the language remembered
        QTest::addColumn<QString>("file");
        // The expected text is the whole box. For a language switch, the box first says in the new
        // language that the switch holds only for this run, then gives the write error in that
        // language.
        QTest::addColumn<QString>("said"); // the whole box; %1: the file
        const QString italian = "Impossibile scrivere il file \"%1\". La cartella è di sola "
                                "lettura: si può leggere ma non modificare.";
        const QString english =
            "Cannot write file \"%1\". The folder is read-only: it can be read but not changed.";
        QTest::newRow("Save, Italian") << "store" << false << "Fascicolario.db" << italian;
        QTest::newRow("Save, English") << "store" << true << "Fascicolario.db" << english;
        QTest::newRow("Delete, Italian") << "delete" << false << "Fascicolario.db" << italian;
        // the language switches for the run all the same, and says so in the new language
        QTest::newRow("switch to English")
            << "english" << false << "lng.cds"
            << "The program is in English until it is closed, but the choice cannot be "
               "remembered. " +
                   english;
        QTest::newRow("switch to Italian")
            << "italian" << true << "lng.cds"
            << "Il programma resta in italiano fino alla chiusura, ma la scelta non può essere "
               "ricordata. " +
                   italian;
    }
    void aChangeAReadOnlyMediumRefusesIsReportedAndKept()
    {
        QFETCH(QString, what);
        QFETCH(bool, english);
        QFETCH(QString, file);
        QFETCH(QString, said);
        QTemporaryDir dir;
        lists(dir.path());
        const QString db = dir.filePath("Fascicolario.db");
        const QString lng = dir.filePath("lng.cds");
        writeCatalogue(db, {record("Old", "Rossi", "", "", "/old")});
        runSql(lng, QString(LanguageSql) + ";INSERT INTO language VALUES (NULL, " +
                        (english ? "1" : "0") + ")");
        const QByteArray dbBefore = readBytes(db);
        const QByteArray lngBefore = readBytes(lng);
        const QStringList files = entriesIn(dir.path());

        QProcess program;
        // Starts TESTPROG with the folder read-only.
        startActing(program, dir.path(), what, true);
        const QStringList out = outputUntilDone(program);
        program.kill();
        program.waitForFinished();
        // Owner write access is restored before any check: a failing QCOMPARE returns at once, and
        // a folder left read-only could not be removed by QTemporaryDir.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Exactly one box, with the refused file's full path in place of %1.
        QCOMPARE(out.filter("box:"), QStringList{"box: " + said.arg(dir.filePath(file))});
        // The language in effect afterwards. It is English if the action switched to English, or
        // if English was remembered and the action did not switch to Italian. For example, delete
        // with english true stays English, and italian with english true becomes Italian.
        const bool nowEnglish = what == "english" || (english && what != "italian");
        QVERIFY(out.contains(nowEnglish ? "language: English" : "language: Italian"));
        if (what == "store") // the typed record stays on the screen, to try again
            QVERIFY(out.contains("shown: Lavoro|Rossi|Lettera|" + dir.filePath("letter.txt")));
        // The refused change left both stores and the folder listing exactly as they were.
        QCOMPARE(readBytes(db), dbBefore);
        QCOMPARE(readBytes(lng), lngBefore);
        QCOMPARE(entriesIn(dir.path()), files);
    }

    // A fault seen through the window, whole, in the language of the session: the frame and the
    // program's own reason in that language, the file and the system's words as they are. A
    // switch of language meanwhile is followed. The catalogue's folder has "%2" in its name,
    // which stays as it is.
    void aFaultIsToldInTheSessionsLanguage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("english");  // the language remembered
        QTest::addColumn<bool>("switched"); // to the other one, before the fault
        QTest::addColumn<QString>("said");  // %1: the file
        // Each expected text has %1 for the catalogue's path. The switched rows expect the
        // language switched to, not the one remembered.
        QTest::newRow("held by another program, Italian")
            << "held" << false << false
            << "Impossibile scrivere il file \"%1\". È in uso da parte di un altro programma.";
        QTest::newRow("held by another program, switched to English")
            << "held" << false << true
            << "Cannot write file \"%1\". It is in use by another program.";
        QTest::newRow("moved away, English")
            << "moved" << true << false
            << "Cannot write file \"%1\". It was moved or deleted since the program opened it.";
        QTest::newRow("moved away, switched to Italian")
            << "moved" << true << true
            << "Impossibile scrivere il file \"%1\". È stato spostato o eliminato dopo che il "
               "programma lo ha aperto.";
        // The unreadable rows build a catalogue without its File field, so the fault comes at the
        // start rather than at a save.
        QTest::newRow("a field missing at the start, Italian")
            << "unreadable" << false << false
            << "Impossibile leggere il file \"%1\". Manca il campo \"File\""; // the box adds no
                                                                              // full stop after a
                                                                              // quote
        QTest::newRow("a field missing at the start, English")
            << "unreadable" << true << false
            << "Cannot read file \"%1\". The field \"File\" is missing.";
        // the frame of a name list is the same in both languages; the program's reason is not
        QTest::newRow("a folder for the category list, Italian")
            << "list" << false << false << "Cannot open file \"%1\". È una cartella.";
        QTest::newRow("a folder for the category list, English")
            << "list" << true << false << "Cannot open file \"%1\". It is a folder.";
    }
    void aFaultIsToldInTheSessionsLanguage()
    {
        QFETCH(QString, fault);
        QFETCH(bool, english);
        QFETCH(bool, switched);
        QFETCH(QString, said);
        // In the list row no category bytes are passed, since ctg becomes a folder below.
        Session s(fault == "list" ? QByteArray() : QByteArray("Lavoro\r\nMusica\r\n"));
        // The catalogue lives in a folder whose name holds "%2". Any further placeholder expansion
        // of the message would change the path and break the comparison.
        s.elsewhere = s.workDir.filePath("catalogue 100%2");
        QVERIFY(QDir().mkpath(s.elsewhere));
        runSql(s.lng(), QString(LanguageSql) + ";INSERT INTO language VALUES (NULL, " +
                            (english ? "1" : "0") + ")");
        if (fault == "unreadable") {
            runSql(s.db(), "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, "
                           "Note TEXT)");
            // The start fails on the missing field with status 1, before the session's windows
            // exist, so the test ends after the box.
            QCOMPARE(runFascicolario(s.desktop, s.folder()), 1);
            expectAppError(s, said.arg(s.db()));
            return;
        }
        writeCatalogue(s.db(), {record("Old", "Rossi", "", "", "/old")});
        if (fault == "list") {
            // The relative path makes ctg in the current directory, which is where the expected
            // path built from QDir::current() says the program looks for it.
            QVERIFY(QDir().mkpath("ctg"));
            s.start();
            expectAppError(s, said.arg(QDir::current().filePath("ctg")));
            return;
        }
        s.start();
        // Switches to the language that was not remembered, before the fault happens.
        if (switched)
            english ? s.switchToItalian() : s.switchToEnglish();
        s.openInsertScreen();
        s.pick("DBComboBox1", "Musica");
        s.pick("DBComboBox2", "Rossi");
        s.chooseFile("/home/u/lettera.txt");
        std::optional<OtherProgram> other;
        // "held" keeps a write transaction open in another process. "moved" renames the catalogue
        // away, so the path the program opened no longer exists.
        if (fault == "held")
            other.emplace(s.db(), "BEGIN IMMEDIATE");
        else
            QVERIFY(QFile::rename(s.db(), s.workDir.filePath("moved.db")));

        // Save, not start, meets the fault, so the box comes with the insert screen shown.
        s.save();
        expectAppError(s, said.arg(s.db()));
        // After the refusal the typed record is still pending in the store's cursor.
        QVERIFY(s.store().cursor().isPending());
    }

    void anExportToAReadOnlyFolderNamesTheFileAndWritesNothing()
    {
        QTemporaryDir dir;
        lists(dir.path());
        const QString db = dir.filePath("Fascicolario.db");
        writeCatalogue(db, {record("Old", "Rossi", "", "", "/old")});
        // English (1) is remembered, so the export box is in English.
        runSql(dir.filePath("lng.cds"),
               QString(LanguageSql) + ";INSERT INTO language VALUES (NULL, 1)");
        const QStringList files = entriesIn(dir.path());

        QProcess program;
        startActing(program, dir.path(), "export", true);
        const QStringList out = outputUntilDone(program);
        program.kill();
        program.waitForFinished();
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QStringList boxes = out.filter("box:");
        // One box, naming records.csv in the folder, then some reason at least three characters
        // long.
        QCOMPARE(boxes.size(), 1);
        const QString expected = "box: Cannot write file \"" + dir.filePath("records.csv") + "\". ";
        QVERIFY2(boxes[0].startsWith(expected) && boxes[0].size() > expected.size() + 2,
                 qPrintable(boxes[0]));
        // The refused export created no file in the folder.
        QCOMPARE(entriesIn(dir.path()), files);
    }

    // The insert screen, whole and alone, in English, showing the record typed there.
    static void expectTypedRecordOnInsertScreen(const Session& s)
    {
        // FrmIns is visible, and none of the four other panels checked here is.
        QVERIFY(s.get<QWidget>("FrmIns")->isVisible());
        for (const char* other : {"GroupBox1", "GroupBox2", "FrmInsCat", "FrmIndDest"})
            QVERIFY2(!s.get<QWidget>(other)->isVisible(), other);
        // The panel's place and size are compared exactly, along with its English captions and the
        // typed fields.
        QCOMPARE(s.get<QWidget>("FrmIns")->geometry(), QRect(24, 77, 879, 480));
        QCOMPARE(s.get<QLabel>("Label1")->text(), QString("&Category"));
        QCOMPARE(s.get<QAbstractButton>("Button7")->text(), QString("&Save"));
        QCOMPARE(s.get<QAbstractButton>("Button14")->text(), QString("&Main menu"));
        QCOMPARE(s.get<QComboBox>("DBComboBox1")->currentText(), QString("Musica"));
        QCOMPARE(s.get<QComboBox>("DBComboBox2")->currentText(), QString("Rossi"));
        QCOMPARE(s.get<QLineEdit>("DBEdit3")->text(), QString("Lettera"));
        QCOMPARE(s.get<QPlainTextEdit>("DBMemo1")->toPlainText(), QString("una nota"));
        QCOMPARE(s.get<QLineEdit>("DBEdit5")->text(), QString("/home/u/lettera.txt"));
        // The typed record has not been dropped: the store's cursor still holds it pending.
        QVERIFY(s.store().cursor().isPending());
    }

    // A record the file refused stays on the insert screen: leaving for the main panel keeps
    // it pending, and the way to the records (or to a new record) brings it back there, with
    // one error box each time, until the file takes it.
    void aRecordTheFileRefusesStaysOnTheInsertScreen_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("held by another program") << "held";
        QTest::newRow("full disk") << "full";
        QTest::newRow("read-only medium") << "read-only";
    }
    void aRecordTheFileRefusesStaysOnTheInsertScreen()
    {
        QFETCH(QString, fault);
        // The disk is made for every row but used only by the full and read-only rows; the held
        // row keeps the catalogue in the normal folder.
        SmallDisk disk(1024);
        Session s;
        if (fault != "held") {
            if (!disk.mounted())
                QSKIP(qPrintable(disk.error()));
            s.elsewhere = disk.path();
        }
        const Record old = record("Old", "Rossi", "", "", "/old");
        writeCatalogue(s.db(), {old});
        runSql(s.lng(), QString(LanguageSql) + ";INSERT INTO language VALUES (NULL, 1)");
        if (fault == "read-only") {
            // Remounted read-only after the stores are written and before the start, so the
            // program finds its catalogue on a read-only medium.
            const QString error = remount(disk, "ro");
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        s.start();
        s.openInsertScreen();
        s.pick("DBComboBox1", "Musica");
        s.pick("DBComboBox2", "Rossi");
        QTest::keyClicks(s.get<QWidget>("DBEdit3"), "Lettera");
        QTest::keyClicks(s.get<QWidget>("DBMemo1"), "una nota");
        s.chooseFile("/home/u/lettera.txt");
        std::optional<OtherProgram> other;
        // The fault starts only after the form is filled in, so the start and the screen work
        // normally and only Save meets it.
        if (fault == "held")
            other.emplace(s.db(), "BEGIN IMMEDIATE");
        else if (fault == "full")
            disk.fill();
        // Bytes before the first refusal; every later refusal must leave them unchanged.
        const QByteArray before = readBytes(s.db());
        const QString refused = "Cannot write file \"" + s.db() + "\". ";

        s.save();
        expectAppError(s, refused, TextIs::Start);
        expectTypedRecordOnInsertScreen(s);
        // Label11 is used twice, with Label9 between, so the box and the pending record are shown
        // to come back every time, not only once.
        for (const char* link : {"Label11", "Label9", "Label11"}) {
            s.backToMainPanel();
            QVERIFY(s.desktop.boxes.isEmpty()); // the record stays pending meanwhile
            s.click(link);
            expectAppError(s, refused, TextIs::Start);
            expectTypedRecordOnInsertScreen(s);
            QCOMPARE(readBytes(s.db()), before);
        }
        // A read-only medium stays read-only, so this row ends after the refusals.
        if (fault == "read-only")
            return;

        // once the file takes changes again, Save stores the record as typed
        if (other)
            QVERIFY(other->release());
        // Called in the held row too, where the disk holds no store.
        disk.unfill();
        // The same pending record, typed once, is now saved with its note and appended after the
        // old one.
        s.save();
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(readCatalogue(s.db()),
                 (QList<Record>{old, record("Musica", "Rossi", "Lettera", "una nota",
                                            "/home/u/lettera.txt")}));
        // After a save that succeeds, the subject field is empty, ready for the next record.
        QCOMPARE(s.get<QLineEdit>("DBEdit3")->text(), QString());
    }

    // A folder that takes no lock for a reason other than being read-only (a full disk) opens
    // the catalogue for viewing only in every copy started there: none of them can write, so
    // none can spoil what another one shows. Each says so once, before its window opens.
    void aCatalogueThatCannotBeLockedOpensForViewingOnly_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("refused");
        // In said, %1 is the disk folder and %2 the lock file. In refused, %1 is the catalogue and
        // %2 the lock file.
        QTest::newRow("it")
            << false
            << "Il catalogo in \"%1\" non può essere bloccato contro una seconda copia del "
               "programma: non si può creare il file \"%2\" (No space left on device). Si apre "
               "in sola consultazione: nessuna modifica può esservi salvata finché il programma "
               "non viene riavviato."
            << "Impossibile scrivere il file \"%1\". Il catalogo è aperto in sola consultazione, "
               "perché all'apertura non è stato possibile bloccarlo contro una seconda copia del "
               "programma (\"%2\": No space left on device).";
        QTest::newRow("en")
            << true
            << "The catalogue in \"%1\" cannot be locked against a second copy of the program: "
               "the file \"%2\" cannot be made (No space left on device). It opens for viewing "
               "only: no change to it can be saved until the program is started again."
            << "Cannot write file \"%1\". The catalogue is open for viewing only, since it could "
               "not be locked against a second copy of the program when it was opened (\"%2\": "
               "No space left on device).";
    }
    void aCatalogueThatCannotBeLockedOpensForViewingOnly()
    {
        QFETCH(bool, english);
        QFETCH(QString, said);
        QFETCH(QString, refused);
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.error()));
        Session s;
        s.elsewhere = disk.path();
        writeCatalogue(s.db(), {record("Old", "Rossi", "", "", "/old")});
        runSql(s.lng(), QString(LanguageSql) + ";INSERT INTO language VALUES (NULL, " +
                            (english ? "1" : "0") + ")");
        // The lists go on the disk before it is filled, since nothing can be created on it
        // afterwards.
        lists(disk.path());
        // Full before the start, so the lock file beside the catalogue cannot be created and the
        // program falls back to viewing only.
        disk.fill();
        const QByteArray before = readBytes(s.db());
        const QString lock = QDir(disk.path()).filePath("Fascicolario.lock");
        said = said.arg(disk.path(), lock);
        refused = refused.arg(s.db(), lock);

        s.start();
        // Exactly one plain message, shown before any window.
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].kind, FakeDesktop::Kind::Message);
        QCOMPARE(s.desktop.boxes[0].text, said);
        QCOMPARE(s.desktop.boxes[0].windowsShown, 0);
        // Cleared so later checks see only the boxes that follow.
        s.desktop.boxes.clear();
        s.openInsertScreen();
        s.pick("DBComboBox1", "Musica");
        s.pick("DBComboBox2", "Rossi");
        s.chooseFile("/home/u/lettera.txt");
        s.save();
        expectAppError(s, refused);
        QVERIFY(s.store().cursor().isPending()); // as typed, as any refused Save

        // a second copy started meanwhile is held to viewing as well
        QProcess second;
        // The second copy gets a folder that is not read-only; the full disk alone must hold it to
        // viewing, with the same two boxes in the same order.
        startActing(second, disk.path(), "store");
        const QStringList out = outputUntilDone(second);
        second.kill();
        second.waitForFinished();
        QCOMPARE(out.filter("box:"), (QStringList{"box: " + said, "box: " + refused}));
        QVERIFY(out.contains("shown: Lavoro|Rossi|Lettera|" +
                             QDir(disk.path()).filePath("letter.txt")));

        // Room again: the second copy may have taken the lock by now, so this one still
        // changes nothing. The language is no part of the catalogue: it switches, and a refusal
        // speaks the new one.
        disk.unfill();
        s.save();
        expectAppError(s, refused);
        s.get<QPushButton>("Button2")->click(); // Cancel
        s.backToMainPanel();
        // Switches to the language that was not remembered; the check after it shows the switch
        // itself raises no box.
        english ? s.switchToItalian() : s.switchToEnglish();
        QVERIFY(s.desktop.boxes.isEmpty());
        s.openViewScreen();
        // The navigator's Delete tries a deletion, which must also be refused, in the new
        // language, leaving the one record in the view.
        QTest::mouseClick(s.get<QWidget>("DBNavigator2")->findChild<QWidget*>("Delete"),
                          Qt::LeftButton);
        // Start of the refusal in the language switched to: Italian if English was remembered,
        // English otherwise.
        const QString otherLanguage =
            english ? "Impossibile scrivere il file \"" + s.db() +
                          "\". Il catalogo è aperto in sola consultazione, perché"
                    : "Cannot write file \"" + s.db() + "\". The catalogue is open for viewing";
        expectAppError(s, otherLanguage, TextIs::Start);
        QCOMPARE(s.store().view().count(), 1);

        // After a normal stop the catalogue bytes are unchanged, no lock file is left, and the
        // language store keeps the switch: 0 if English was remembered, 1 otherwise.
        QVERIFY(s.stop());
        QCOMPARE(readBytes(s.db()), before);
        QVERIFY(!QFile::exists(lock));
        QCOMPARE(dumpOf(s.lng(), "SELECT \"2\" FROM language"), QString(english ? "0" : "1"));
    }

    void aSecondCopyOnTheSameCatalogueStopsAndTouchesNothing_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
        // %1 is the catalogue's folder, shown with native separators.
        QTest::newRow("it") << false << "Fascicolario è già aperto sul catalogo in \"%1\".";
        QTest::newRow("en") << true << "Fascicolario is already open on the catalogue in \"%1\".";
    }
    void aSecondCopyOnTheSameCatalogueStopsAndTouchesNothing()
    {
        QFETCH(bool, english);
        QFETCH(QString, message);
        Session s;
        writeCatalogue(s.db(), {record("Old")});
        runSql(s.lng(), QString(LanguageSql) + ";INSERT INTO language VALUES (NULL, " +
                            (english ? "1" : "0") + ")");
        // Starts TESTPROG in hold mode on the folder and waits up to 20 seconds for output
        // starting with "ready", its sign that it holds the catalogue.
        const auto holder = [&](QProcess& p) {
            p.start(TESTPROG, {"hold", s.exeDir.path()});
            return p.waitForReadyRead(20000) && p.readAll().startsWith("ready");
        };
        QProcess first;
        QVERIFY(holder(first));
        const QByteArray db = readBytes(s.db());
        const QByteArray lng = readBytes(s.lng());
        const QStringList files = entriesIn(s.exeDir.path());

        // The second start, in-process, must end with status 1 after one message and no window,
        // leaving both stores and the folder untouched.
        QCOMPARE(runFascicolario(s.desktop, s.exeDir.path()), 1);
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].kind, FakeDesktop::Kind::Message);
        QCOMPARE(s.desktop.boxes[0].text, message.arg(QDir::toNativeSeparators(s.exeDir.path())));
        QCOMPARE(s.desktop.boxes[0].windowsShown, 0);
        QCOMPARE(readBytes(s.db()), db);
        QCOMPARE(readBytes(s.lng()), lng);
        QCOMPARE(entriesIn(s.exeDir.path()), files);

        // a copy that died leaves its lock behind; the next start takes it over
        first.kill();
        first.waitForFinished();
        QProcess next;
        // holder succeeding shows the lock left by the killed copy did not block the next one.
        QVERIFY(holder(next));
        next.kill();
        next.waitForFinished();
    }

    void aLockNoLiveCopyHoldsIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unreadable") << QByteArray("\x01\xfe\x00garbage", 10);
        // The lock's lines follow the form the program writes: a process number, the program's
        // name and this computer's host name. The row name says no live copy has that number.
        QTest::newRow("a copy that died here")
            << "999999999\nFascicolario\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    }
    void aLockNoLiveCopyHoldsIsTakenOver()
    {
        QFETCH(QByteArray, content);
        Session s;
        writeCatalogue(s.db(), {record("Old")});
        const QString lock = s.exeDir.filePath("Fascicolario.lock");
        writeBytes(lock, content);
        // A zero-delay timer fires once the event loop runs and closes every window, so the
        // program returns on its own with status 0 after taking the lock.
        QTimer::singleShot(0, [] { QApplication::closeAllWindows(); });
        QCOMPARE(runFascicolario(s.desktop, s.exeDir.path()), 0);
        QVERIFY(s.desktop.boxes.isEmpty());
        QVERIFY(!QFile::exists(lock)); // taken over, and let go at the end
    }

    void aLockLeftOnAnotherComputerIsTakenOverOnlyWhenTheUserSaysSo_data()
    {
        QTest::addColumn<bool>("takeOver");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void aLockLeftOnAnotherComputerIsTakenOverOnlyWhenTheUserSaysSo()
    {
        QFETCH(bool, takeOver);
        Session s;
        writeCatalogue(s.db(), {record("Old")});
        const QString lock = s.exeDir.filePath("Fascicolario.lock");
        // as the program leaves it when the stick is pulled out on another computer
        writeBytes(lock, "4242\nFascicolario\nother-computer\n");
        const QByteArray db = readBytes(s.db());
        // The fake desktop answers the next question with takeOver.
        s.desktop.confirmAnswers.enqueue(takeOver);

        // taken over, the program runs until the user closes its main window
        const auto mainWindow = []() -> QWidget* {
            // Finds a visible top-level TForm1, which is what the takeover lets the program reach.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TForm1*>(w) && w->isVisible())
                    return w;
            return nullptr;
        };
        int status = -1;
        const auto run = [&] { status = runFascicolario(s.desktop, s.exeDir.path()); };
        // With takeOver, answerWindow runs the program and closes the window mainWindow finds, so
        // run returns. Without it, the refusal ends the start before any window.
        if (takeOver)
            QVERIFY(answerWindow(
                run, [](QWidget* w) { w->close(); }, mainWindow));
        else
            run();
        QCOMPARE(status, takeOver ? 0 : 1);

        QCOMPARE(s.desktop.boxes.size(), 1);
        const FakeDesktop::Box box = s.desktop.boxes[0];
        QCOMPARE(box.kind, FakeDesktop::Kind::Question);
        QCOMPARE(box.windowsShown, 0);
        // The one question, asked before any window, names the other computer in quotes and the
        // lock's path.
        QVERIFY2(box.text.contains("\"other-computer\"") && box.text.contains(lock),
                 qPrintable(box.text));
        if (takeOver) {
            QVERIFY(!QFile::exists(lock)); // taken over, and let go at the end
            // The language store exists only when the start went ahead. Its absence after a "no"
            // shows the program stopped before writing anything, and the lock is kept word for
            // word.
            QVERIFY(QFile::exists(s.lng()));
        } else {
            QCOMPARE(readBytes(lock), QByteArray("4242\nFascicolario\nother-computer\n"));
            QCOMPARE(readBytes(s.db()), db);
            QVERIFY(!QFile::exists(s.lng()));
        }
    }
};

// Builds a main that creates the application object widgets need and runs every slot of
// TestFaults, each data row in turn.
QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
