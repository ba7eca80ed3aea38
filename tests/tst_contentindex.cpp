// The index of the catalogued files' text: filled in the background from the files (read again
// only when changed; a file not there keeps its text), searched by words from any thread, set
// aside and made anew when damaged, and never a reason for the window or a run to wait on a drive
// that does not answer.
#include "data/content/ContentIndex.h"
#include "data/content/ContentIndexer.h"
#include "data/content/ContentRead.h"
#include "tests/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace TestSupport;
using Summary = ContentIndexer::Summary;

namespace {

// How a run ended: its summary, or the failure's English text.
struct Ending {
    bool finished = false;
    Summary summary;
    QString failure;
    QPair<int, int> progress{-1, -1}; // the last one told: done, total
};

ContentIndexer::Entry entry(const QString& path)
{
    return {path, QFile::encodeName(path)};
}

QList<ContentIndexer::Entry> entries(const QStringList& paths)
{
    QList<ContentIndexer::Entry> list;
    for (const QString& p : paths)
        list.append(entry(p));
    return list;
}

// Starts a run and waits for its end, at most `ms`.
Ending runOn(ContentIndexer& indexer, const QString& index, const QStringList& paths,
             int ms = 20000)
{
    Ending ending;
    QObject context;
    QObject::connect(&indexer, &ContentIndexer::finished, &context, [&](const Summary& s) {
        ending.finished = true;
        ending.summary = s;
    });
    QObject::connect(&indexer, &ContentIndexer::progress, &context, [&](int done, int total) {
        ending.progress = {done, total};
    });
    QObject::connect(&indexer, &ContentIndexer::failed, &context,
                     [&](const Messages::Bilingual& reason) { ending.failure = reason.english; });
    indexer.start(index, entries(paths));
    if (!QTest::qWaitFor([&] { return ending.finished || !ending.failure.isEmpty(); }, ms))
        ending.failure = QStringLiteral("(the run did not end)");
    return ending;
}

Ending run(const QString& index, const QStringList& paths)
{
    ContentIndexer indexer;
    return runOn(indexer, index, paths);
}

// The files whose text holds `word`, by their path.
QStringList found(const QString& index, const QString& word, const QStringList& among)
{
    const ContentHits hits = ContentIndex::match(index, {word});
    QStringList paths;
    for (const QString& p : among)
        if (hits.wordsIn(p.toUtf8()))
            paths << QFileInfo(p).fileName();
    return paths;
}

void setModified(const QString& path, const QDateTime& time)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
}

QDateTime modifiedOf(const QString& path)
{
    return QFileInfo(path).lastModified();
}

QString remount(const SmallDisk& disk, const char* options)
{
    QProcess mount;
    mount.start("mount", {"-o", QStringLiteral("remount,%1").arg(options), disk.path()});
    mount.waitForFinished(20000);
    return mount.exitCode() == 0 ? QString() : QString::fromLocal8Bit(mount.readAllStandardError());
}

} // namespace

class TestContentIndex : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_index;

    QString doc(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.filePath("docs/" + name);
        QDir().mkpath(m_dir.filePath("docs"));
        writeBytes(path, text);
        return path;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_index = ContentIndex::fileFor(m_dir.filePath("Fascicolario.db"));
    }

    void indexLiesBesideTheCatalogue()
    {
        QCOMPARE(ContentIndex::fileFor("/media/stick/cat/Fascicolario.db"),
                 "/media/stick/cat/Fascicolario.idx");
    }

    // Each word is a bit of the mask; case and accents do not count on either side, and a word
    // typed in part finds the words it begins.
    void wordsAreFoundAsMasks_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<quint64>("inCitta");
        QTest::addColumn<quint64>("inSugar");

        QTest::newRow("accent in the text") << QStringList{"perche"} << quint64(1) << quint64(0);
        QTest::newRow("accent and case in the word")
            << QStringList{"CAFFÈ"} << quint64(1) << quint64(1);
        QTest::newRow("beginning of a word") << QStringList{"zucch"} << quint64(0) << quint64(1);
        QTest::newRow("several words") << QStringList{"pronto", "nulla", "caffeina", "PERCHÉ"}
                                       << quint64(0b1001) << quint64(0b0100);
        QTest::newRow("a quote in the word") << QStringList{"caf\"fe"} << quint64(0) << quint64(0);
        QTest::newRow("no word character")
            << QStringList{"-", "pronto"} << quint64(0b10) << quint64(0);
        QTest::newRow("the end of a word is not its beginning")
            << QStringList{"onto"} << quint64(0) << quint64(0);
    }
    void wordsAreFoundAsMasks()
    {
        QFETCH(QStringList, words);
        QFETCH(quint64, inCitta);
        QFETCH(quint64, inSugar);
        const QString citta = doc("città.txt", "Il caffè è pronto, PERCHÉ no?");
        const QString sugar = doc("sugar.txt", "Caffeina e zucchero");
        QVERIFY(run(m_index, {citta, sugar}).finished);

        const ContentHits hits = ContentIndex::match(m_index, words);
        QCOMPARE(hits.wordsIn(citta.toUtf8()), inCitta);
        QCOMPARE(hits.wordsIn(sugar.toUtf8()), inSugar);
        QCOMPARE(hits.size(), size_t((inCitta ? 1 : 0) + (inSugar ? 1 : 0)));
    }

    // A file is read again only when its size or modified time changed: new bytes under the old
    // stamp keep the old text.
    void onlyChangedFilesAreReadAgain()
    {
        const QString a = doc("a.txt", "alpha");
        const QString b = doc("b.txt", "beta");
        const QDateTime bTime = modifiedOf(b).addSecs(-100);
        setModified(b, bTime);
        QVERIFY(run(m_index, {a, b}).finished);

        writeBytes(a, "gamma gamma");
        writeBytes(b, "zeta"); // the same size
        setModified(b, bTime);
        Ending second = run(m_index, {a, b});
        QVERIFY(second.finished);
        QCOMPARE(second.summary.read, 1);
        QCOMPARE(second.summary.unchanged, 1);
        QCOMPARE(found(m_index, "gamma", {a, b}), QStringList{"a.txt"});
        QCOMPARE(found(m_index, "alpha", {a, b}), QStringList{});
        QCOMPARE(found(m_index, "beta", {a, b}), QStringList{"b.txt"});
        QCOMPARE(found(m_index, "zeta", {a, b}), QStringList{});

        setModified(b, bTime.addSecs(1)); // only the time changes
        QCOMPARE(run(m_index, {a, b}).summary.read, 1);
        QCOMPARE(found(m_index, "zeta", {a, b}), QStringList{"b.txt"});
    }

    // A stick not plugged in: its files are still found by their text. A record gone from the
    // catalogue: its path leaves the index.
    void missingFilesKeepTheirTextAndPathsNotGivenLeave()
    {
        const QString a = doc("a.txt", "alpha");
        const QString b = doc("b.txt", "beta");
        const QString c = doc("c.txt", "gamma");
        QVERIFY(run(m_index, {a, b, c}).finished);

        QVERIFY(QFile::remove(a));
        const Ending second = run(m_index, {a, c});
        QVERIFY(second.finished);
        QCOMPARE(second.summary.missing, 1);
        QCOMPARE(second.summary.removed, 1);
        QCOMPARE(second.summary.unchanged, 1);
        QCOMPARE(found(m_index, "alpha", {a, b, c}), QStringList{"a.txt"});
        QCOMPARE(found(m_index, "beta", {a, b, c}), QStringList{});
        QCOMPARE(dumpOf(m_index, "SELECT path FROM files ORDER BY path"), a + ";" + c);
    }

    // A pipe or a folder under a document's name is not read (a pipe would wait for a writer),
    // and the run goes on.
    void strangeFilesAreNotRead()
    {
        const QString pipe = m_dir.filePath("docs/pipe.txt");
        const QString folder = m_dir.filePath("docs/folder.txt");
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString a = doc("a.txt", "alpha");
        ContentIndexer indexer;
        indexer.setPatience(2000);
        const Ending ending = runOn(indexer, m_index, {pipe, folder, a});
        QVERIFY(ending.finished);
        QCOMPARE(ending.summary.unreadable, 2);
        QCOMPARE(ending.summary.read, 1);
        QCOMPARE(found(m_index, "alpha", {a}), QStringList{"a.txt"});
    }

    // Cancelled while a file is being looked at: the run ends without waiting for it, and the
    // index holds each file whole or not at all; the next run completes it.
    void cancelLeavesAConsistentIndex()
    {
        QStringList paths;
        for (int i = 0; i < 6; ++i)
            paths << doc(QStringLiteral("f%1.txt").arg(i), "word" + QByteArray::number(i));
        QSemaphore reached, resume;
        ContentIndexer indexer;
        indexer.setHold([&](const QByteArray& path) {
            if (path.endsWith("f3.txt")) {
                reached.release();
                resume.tryAcquire(1, 20000);
            }
        });
        Ending ending;
        connect(&indexer, &ContentIndexer::finished, this, [&](const Summary& s) {
            ending.finished = true;
            ending.summary = s;
        });
        indexer.start(m_index, entries(paths));
        QVERIFY(QTest::qWaitFor([&] { return reached.available() > 0; }, 20000));
        indexer.cancel();
        QVERIFY(QTest::qWaitFor([&] { return ending.finished; }, 5000));
        resume.release();
        QVERIFY(ending.summary.cancelled);
        QVERIFY(!indexer.isRunning());
        QTest::qWait(200); // the held file returns after the end: it must not be written

        QCOMPARE(dumpOf(m_index, "PRAGMA quick_check"), "ok");
        QCOMPARE(dumpOf(m_index, "SELECT count(*) FROM files WHERE id NOT IN (SELECT rowid FROM "
                                 "words) OR size IS NULL"),
                 "0");
        QCOMPARE(dumpOf(m_index, "SELECT count(*) FROM words WHERE rowid NOT IN (SELECT id FROM "
                                 "files)"),
                 "0");
        QCOMPARE(found(m_index, "word3", paths), QStringList{});

        const Ending next = run(m_index, paths);
        QVERIFY(next.finished);
        QCOMPARE(next.summary.read + next.summary.unchanged, 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(found(m_index, QStringLiteral("word%1").arg(i), paths).size(), 1);
    }

    // Cancelled before the index is even open: the run ends at once, and the writer it started,
    // ending on its own, is no hindrance to the next run.
    void cancelAtOnce()
    {
        const QString a = doc("a.txt", "alpha");
        ContentIndexer indexer;
        QSignalSpy finished(&indexer, &ContentIndexer::finished);
        QSignalSpy failed(&indexer, &ContentIndexer::failed);
        // The cancelled run's writer may still be opening the index when the next run starts:
        // the next one neither fails nor loses its text for it (tried many times, with and
        // without an index there, as the race does not show every time).
        for (int i = 0; i < 100; ++i) {
            if (i % 2 == 0)
                for (const char* suffix : {"", "-wal", "-shm"})
                    QVERIFY(!QFile::exists(m_index + suffix) || QFile::remove(m_index + suffix));
            indexer.start(m_index, entries({a}));
            indexer.cancel();
            QCOMPARE(finished.size(), 2 * i + 1);
            QVERIFY(finished.at(2 * i).at(0).value<Summary>().cancelled);
            QVERIFY(!indexer.isRunning());

            const Ending next = runOn(indexer, m_index, {a});
            QVERIFY2(next.finished,
                     qPrintable(QStringLiteral("run %1: %2").arg(i).arg(next.failure)));
            QCOMPARE(found(m_index, "alpha", {a}), QStringList{"a.txt"});
            QCOMPARE(finished.size(), 2 * i + 2);
            QCOMPARE(failed.size(), 0);
        }
    }

    // What is in the index's place and is not an index of ours is no reason to fail: the find
    // passes it over untouched, a run moves it aside and makes the index anew.
    void strangeFilesAreSetAside_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QByteArray>("bytes");
        QByteArray garbage(8192, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919) % 251);
        QTest::newRow("garbage") << QString() << garbage;
        QTest::newRow("another program's SQLite file")
            << "CREATE TABLE files(x); INSERT INTO files VALUES('alpha')" << QByteArray();
        QTest::newRow("another version of ours")
            << QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=99; CREATE TABLE t(x)")
                   .arg(ContentIndex::ApplicationId)
            << QByteArray();
        QTest::newRow("ours, with a table missing")
            << QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=1; CREATE TABLE "
                              "files(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, size "
                              "INTEGER, modified INTEGER)")
                   .arg(ContentIndex::ApplicationId)
            << QByteArray();
    }
    void strangeFilesAreSetAside()
    {
        QFETCH(QString, sql);
        QFETCH(QByteArray, bytes);
        if (sql.isEmpty())
            writeBytes(m_index, bytes);
        else
            runSql(m_index, sql);
        const QByteArray before = readBytes(m_index);
        const QStringList beside = entriesIn(m_dir.path());

        QVERIFY(ContentIndex::match(m_index, {"alpha"}).isEmpty());
        QCOMPARE(readBytes(m_index), before);
        QCOMPARE(entriesIn(m_dir.path()), beside);

        const QString a = doc("a.txt", "alpha");
        const Ending ending = run(m_index, {a});
        QVERIFY2(ending.finished, qPrintable(ending.failure));
        QCOMPARE(readBytes(ContentIndex::setAsideFileFor(m_index)), before);
        QCOMPARE(found(m_index, "alpha", {a}), QStringList{"a.txt"});
    }

    void missingIndexGivesNoHitsAndIsNotMade()
    {
        QVERIFY(ContentIndex::match(m_index, {"alpha"}).isEmpty());
        QVERIFY(!QFile::exists(m_index));
    }

    // The index cannot be written: the failure names the file, and the run ends.
    void unwritableIndexNamesTheFile_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only medium") << true;
        QTest::newRow("full disk") << false;
    }
    void unwritableIndexNamesTheFile()
    {
        QFETCH(bool, readOnly);
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.error()));
        const QString index = ContentIndex::fileFor(disk.path() + "/Fascicolario.db");
        if (readOnly) {
            const QString error = remount(disk, "ro");
            if (!error.isEmpty())
                QSKIP(qPrintable(error));
        } else {
            disk.fill();
        }
        const Ending ending = run(index, {doc("a.txt", "alpha")});
        if (readOnly)
            remount(disk, "rw");
        QVERIFY(!ending.finished);
        QVERIFY2(ending.failure.contains(QDir::toNativeSeparators(index)),
                 qPrintable(ending.failure));
        QVERIFY(ContentIndex::match(index, {"alpha"}).isEmpty());
    }

    // The bytes read and not yet turned into text stay under the bound: a read waits for room,
    // a file larger than the bound goes alone, and a cancel lets every waiting read go.
    void bytesInFlightStayBounded()
    {
        ContentRead::Budget budget(100);
        QVERIFY(budget.reserve(60));
        std::atomic<int> step = 0;
        std::thread second([&] {
            if (budget.reserve(60))
                step = 1;
            if (!budget.reserve(500))
                step = 2;
        });
        QTest::qWait(100);
        QCOMPARE(step.load(), 0);
        budget.release(60);
        QVERIFY(QTest::qWaitFor([&] { return step == 1; }, 5000));
        QTest::qWait(100);
        QCOMPARE(step.load(), 1); // 500 waits while anything is held
        budget.cancel();
        QVERIFY(QTest::qWaitFor([&] { return step == 2; }, 5000));
        second.join();
        QVERIFY(!budget.reserve(1));

        ContentRead::Budget empty(100);
        QVERIFY(empty.reserve(500)); // alone, it goes
    }

    // A drive that stops answering holds up only its own files: the others are read, and the run
    // ends without the rest of that drive's, leaving them for another run.
    void hungDriveHoldsOnlyItsOwnFiles()
    {
        HungDrive drive;
        if (!drive.mounted())
            QSKIP(qPrintable(drive.error()));
        drive.releaseAfter(30000); // should the run wait for it, the test fails rather than hangs
        const QString a = doc("a.txt", "alpha");
        const QString b = doc("b.txt", "beta");
        const QStringList paths{drive.hung("x.txt"), a, drive.hung("y.txt"), b};
        ContentIndexer indexer;
        indexer.setPatience(500);
        QElapsedTimer took;
        took.start();
        const Ending ending = runOn(indexer, m_index, paths, 10000);
        QVERIFY(ending.finished);
        QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(ending.summary.read, 2);
        QCOMPARE(ending.summary.notAnswering, 2);
        QCOMPARE(ending.progress, qMakePair(4, 4));
        QCOMPARE(found(m_index, "alpha", paths), QStringList{"a.txt"});
        QCOMPARE(found(m_index, "beta", paths), QStringList{"b.txt"});
        QVERIFY(!drive.lookups().contains("/hang/y.txt"));
    }
};

QTEST_GUILESS_MAIN(TestContentIndex)
#include "tst_contentindex.moc"
