#include "LanguageStore.h"
#include "Session.h"
#include "Startup.h"
#include "StoreFile.h"

#include <QElapsedTimer>

#include <QProcess>
#include <QRandomGenerator>

using namespace TestSupport;

namespace {

const char* const CatalogueSql =
    "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, Note TEXT, File TEXT)";
const char* const LanguageSql = "CREATE TABLE language (\"1\" TEXT, \"2\" INTEGER)";

// A catalogue of n generated records, made by SQLite itself.
void bigCatalogue(const QString& path, int n)
{
    runSql(path, QString(CatalogueSql) +
                     QStringLiteral(";WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                    "FROM c WHERE x < %1) INSERT INTO records SELECT 'Cat' || "
                                    "(x % 57), 'Person ' || (x % 199), 'Subject ' || x, "
                                    "hex(randomblob(40 + x % 80)), '/home/u/docs/' || x || "
                                    "'.pdf' FROM c")
                         .arg(n));
}

int recordsIn(const QString& path)
{
    RecordStore store;
    store.open(path);
    return store.totalCount();
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void unreadableStoresStopTheStartBeforeAnyWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fault");
        for (const char* file : {"Fascicolario.db", "lng.cds"})
            for (const char* fault :
                 {"random bytes", "truncated", "another application's", "no tables",
                  "missing field", "field of another type", "folder", "no read permission"})
                QTest::addRow("%s: %s", file, fault) << file << fault;
    }
    void unreadableStoresStopTheStartBeforeAnyWindow()
    {
        QFETCH(QString, file);
        QFETCH(QString, fault);
        Session s;
        const QString path = s.exeDir.filePath(file);
        const bool catalogue = file == "Fascicolario.db";
        if (fault == "random bytes") {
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
            QVERIFY(f.resize(catalogue ? f.size() / 2 : 100));
        } else if (fault == "another application's") {
            runSql(path, "CREATE TABLE contacts (name TEXT, phone TEXT);"
                         "INSERT INTO contacts VALUES ('a', '1')");
        } else if (fault == "no tables") {
            runSql(path, "PRAGMA user_version = 3");
        } else if (fault == "missing field") {
            runSql(path, catalogue ? "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, "
                                     "Oggetto TEXT, File TEXT)"
                                   : "CREATE TABLE language (\"1\" TEXT)");
        } else if (fault == "field of another type") {
            runSql(path, catalogue ? "CREATE TABLE records (Categoria TEXT, Destinatario BLOB, "
                                     "Oggetto TEXT, Note TEXT, File TEXT)"
                                   : "CREATE TABLE language (\"1\" TEXT, \"2\" TEXT)");
        } else if (fault == "folder") {
            QVERIFY(QDir(s.exeDir.path()).mkpath(file + "/inside"));
        } else if (fault == "no read permission") {
            if (!permissionsApply())
                QSKIP("permissions do not stop root");
            runSql(path, catalogue ? CatalogueSql : LanguageSql);
            QFile::setPermissions(path, QFile::WriteOwner);
        }
        const QByteArray before = readBytes(path);
        const QStringList filesBefore = entriesIn(s.exeDir.path());

        QCOMPARE(runFascicolario(s.desktop, s.exeDir.path()), 1);

        QCOMPARE(s.desktop.boxes.size(), 1);
        const FakeDesktop::Box box = s.desktop.boxes[0];
        QCOMPARE(box.kind, FakeDesktop::Kind::AppError);
        QCOMPARE(box.windowsShown, 0);
        const QString prefix = "Cannot read file \"" + path + "\". ";
        QVERIFY2(box.text.startsWith(prefix) && box.text.size() > prefix.size() + 3,
                 qPrintable(box.text));
        QCOMPARE(readBytes(path), before);
        QCOMPARE(entriesIn(s.exeDir.path()), filesBefore);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void aFailedWriteAtExitKeepsTheOldFileAndTheOtherStoreIsWritten_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fault");
        for (const char* file : {"Fascicolario.db", "lng.cds"})
            for (const char* fault :
                 {"folder in its place", "no temporary file", "read-only folder"})
                QTest::addRow("%s: %s", file, fault) << file << fault;
    }
    void aFailedWriteAtExitKeepsTheOldFileAndTheOtherStoreIsWritten()
    {
        QFETCH(QString, file);
        QFETCH(QString, fault);
        if (fault == "read-only folder" && !permissionsApply())
            QSKIP("permissions do not stop root");
        Session s;
        writeCatalogue(s.db(), {record("Old")});
        runSql(s.lng(), QString(LanguageSql) + ";INSERT INTO language VALUES (NULL, 0)");
        s.start();
        // both stores have something to write
        s.store().insert();
        s.store().setPendingValue(Field::Categoria, "New");
        s.store().post();
        s.trigger("Inglese1");

        const QString path = s.exeDir.filePath(file);
        const QString other = file == "lng.cds" ? s.db() : s.lng();
        const QByteArray before = readBytes(path);
        if (fault == "folder in its place") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir(s.exeDir.path()).mkpath(file + "/inside"));
        } else if (fault == "no temporary file") {
            QVERIFY(QDir(s.exeDir.path()).mkpath(file + ".saving/inside"));
        } else {
            QFile::setPermissions(s.exeDir.path(), QFile::ReadOwner | QFile::ExeOwner);
        }

        QVERIFY(!s.form->closeStores());

        QFile::setPermissions(s.exeDir.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(s.desktop.boxes.size(), fault == "read-only folder" ? 2 : 1);
        const FakeDesktop::Box box = s.desktop.boxes[0];
        QCOMPARE(box.kind, FakeDesktop::Kind::AppError);
        if (fault != "read-only folder") {
            QVERIFY2(box.text.startsWith("Cannot write file \"" + path + "\". "),
                     qPrintable(box.text));
            if (fault == "folder in its place")
                QVERIFY(QFileInfo(path).isDir());
            else
                QCOMPARE(readBytes(path), before);
            // the other store was written all the same
            if (other == s.db())
                QCOMPARE(recordsIn(s.db()), 2);
            else {
                LanguageStore language;
                language.open(s.lng());
                QVERIFY(language.english());
            }
        } else {
            QCOMPARE(readBytes(path), before);
        }
    }

    void aSaveKilledAtAnyMomentLeavesTheOldOrTheNewCatalogue()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        bigCatalogue(path, 60000);
        const auto runSave = [&](int killAfterMs) {
            QProcess saver;
            saver.start(TESTPROG, {"save", dir.path()});
            if (!saver.waitForReadyRead(20000))
                return false;
            if (killAfterMs >= 0) {
                QTest::qSleep(killAfterMs);
                saver.kill();
            }
            return saver.waitForFinished(60000);
        };
        // how long a whole save takes, to kill within it
        QElapsedTimer timer;
        timer.start();
        QVERIFY(runSave(-1));
        const int saveMs = int(timer.elapsed());
        int expected = recordsIn(path);
        QCOMPARE(expected, 60001);

        QRandomGenerator gen(1213);
        bool leftTemporary = false;
        for (int round = 0; round < 12; ++round) {
            QVERIFY(runSave(int(gen.bounded(saveMs + 1))));
            const int found = recordsIn(path); // opens cleanly, or fails the test
            QVERIFY2(found == expected || found == expected + 1,
                     qPrintable(QString("%1 records after round %2").arg(found).arg(round)));
            expected = found;
            leftTemporary |= QFile::exists(StoreWriter::temporaryPath(path));
        }
        if (!leftTemporary)
            qWarning("no kill landed inside a write this time");

        // A start after the crash reads the catalogue, never the temporary file, and the next
        // write clears the temporary away.
        writeBytes(StoreWriter::temporaryPath(path), "half a catalogue");
        QVERIFY(runSave(-1));
        QCOMPARE(recordsIn(path), expected + 1);
        QVERIFY(!QFile::exists(StoreWriter::temporaryPath(path)));
    }

    void aSecondCopyOnTheSameCatalogueStopsAndTouchesNothing_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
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
        const auto holder = [&](QProcess& p) {
            p.start(TESTPROG, {"hold", s.exeDir.path()});
            return p.waitForReadyRead(20000) && p.readAll().startsWith("ready");
        };
        QProcess first;
        QVERIFY(holder(first));
        const QByteArray db = readBytes(s.db());
        const QByteArray lng = readBytes(s.lng());
        const QStringList files = entriesIn(s.exeDir.path());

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
        QVERIFY(holder(next));
        next.kill();
        next.waitForFinished();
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
        s.desktop.confirmAnswers.enqueue(takeOver);

        // taken over, the program runs until the user closes its main window
        const auto mainWindow = []() -> QWidget* {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TForm1*>(w) && w->isVisible())
                    return w;
            return nullptr;
        };
        int status = -1;
        const auto run = [&] { status = runFascicolario(s.desktop, s.exeDir.path()); };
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
        QVERIFY2(box.text.contains("\"other-computer\"") && box.text.contains(lock),
                 qPrintable(box.text));
        if (takeOver) {
            QVERIFY(!QFile::exists(lock)); // taken over, and let go at the end
            QVERIFY(QFile::exists(s.lng()));
        } else {
            QCOMPARE(readBytes(lock), QByteArray("4242\nFascicolario\nother-computer\n"));
            QCOMPARE(readBytes(s.db()), db);
            QVERIFY(!QFile::exists(s.lng()));
        }
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
