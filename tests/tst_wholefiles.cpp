/*
 * Checks that the program's whole-file writers (name lists and CSV exports) fail cleanly on a
 * small disk that runs out of space, and that WholeFile shows a new file only once it is
 * committed. Each writer is wrapped as a Writer that returns an empty string on success or the
 * failure text, so lists and exports share one data-driven test. Each row pairs a writer expected
 * to fail with a small writer used after the disk is emptied again, to show that writing then
 * succeeds. The last test drives WholeFile directly through open, write, commit and cancel.
 */
#include "data/AppError.h"
#include "data/exchange/CsvExport.h"
#include "data/lists/NameListFile.h"
#include "data/records/RecordStore.h"
#include "data/store/ReplaceFile.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace TestSupport;

// The files the program writes whole (the name lists, exports) on a disk that is really full:
// the old file stays byte for byte, nothing is left beside it, and the failure is reported.
class TestWholeFiles : public QObject {
    Q_OBJECT

private:
    using Writer = std::function<QString(const QString& path)>; // the failure, empty when written

    // Builds `names` entries ("Nome 0", "Nome 1", …) and turns an AppError into its text, so a
    // list failure comes back the same way as an export failure.
    static QString writeList(const QString& path, int names)
    {
        QStringList list;
        for (int i = 0; i < names; ++i)
            list << QStringLiteral("Nome %1").arg(i);
        try {
            NameListFile::write(path, list);
            return {};
        } catch (const AppError& e) {
            return e.text();
        }
    }

    // Fills a store with `records` records that differ only in subject; any status other than
    // Written becomes "failed: " plus the reason, which is the prefix the export rows expect.
    static QString exportRecords(const QString& path, int records)
    {
        RecordStore store;
        for (int i = 0; i < records; ++i)
            addRecord(store, record("Mare", "Rossi", QStringLiteral("Oggetto %1").arg(i), "",
                                    "/srv/doc.pdf"));
        const CsvExport::Result result = CsvExport::write(store.view(), path);
        return result.status == CsvExport::Status::Written
                   ? QString()
                   : QStringLiteral("failed: ") + result.reason;
    }

private slots:
    // Runs the tests from the temporary folder rather than wherever they were started.
    void initTestCase() { QDir::setCurrent(QDir::tempPath()); }

    void aFullDiskKeepsTheOldFileAndSaysSo_data()
    {
        QTest::addColumn<Writer>("write");
        QTest::addColumn<Writer>("writeSmall");
        QTest::addColumn<bool>("fillFirst");
        QTest::addColumn<QString>("failurePrefix");
        // Two names or records fit once the disk has room; 20000 are meant to run out of space
        // part-way through, on a disk that was not filled beforehand.
        const Writer smallList = [](const QString& p) { return writeList(p, 2); };
        const Writer bigList = [](const QString& p) { return writeList(p, 20000); };
        const Writer smallExport = [](const QString& p) { return exportRecords(p, 2); };
        const Writer bigExport = [](const QString& p) { return exportRecords(p, 20000); };
        // a list's failure names the file; an export's reason is worded by the window
        const QString listFailure = "Cannot create file \"";
        // With fillFirst the disk is full before the write starts; without it, the big writer has
        // to fill the disk itself.
        QTest::newRow("list, disk full before") << smallList << smallList << true << listFailure;
        QTest::newRow("list, disk fills during") << bigList << smallList << false << listFailure;
        QTest::newRow("export, disk full before")
            << smallExport << smallExport << true << "failed: ";
        QTest::newRow("export, disk fills during")
            << bigExport << smallExport << false << "failed: ";
    }
    void aFullDiskKeepsTheOldFileAndSaysSo()
    {
        QFETCH(Writer, write);
        QFETCH(Writer, writeSmall);
        QFETCH(bool, fillFirst);
        QFETCH(QString, failurePrefix);
        // Where the small disk cannot be mounted, the test is skipped with the disk's own error
        // rather than failing.
        SmallDisk disk(128);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.error()));
        const QString path = QDir(disk.path()).filePath("target");
        const QByteArray old = "Vecchio\r\nNome\r\n";
        // The old content is written before the disk is filled, so there is a known file that must
        // survive the failed write.
        writeBytes(path, old);
        if (fillFirst)
            disk.fill();

        const QString failure = write(path);

        QVERIFY2(failure.startsWith(failurePrefix), qPrintable(failure));
        // The system's own out-of-space message must reach the user, not just a generic failure.
        QVERIFY2(failure.contains("No space left on device"), qPrintable(failure));
        QCOMPARE(readBytes(path), old);
        disk.unfill();
        // Only "target" may remain in the disk's folder: the failed write left no partial or
        // temporary file beside it.
        QCOMPARE(entriesIn(disk.path()), QStringList{"target"});
        // once there is room, a write goes through
        QCOMPARE(writeSmall(path), QString());
        // The small write must change the bytes, which shows the file really was replaced.
        QVERIFY(readBytes(path) != old);
    }

    void aCompleteFileTakesTheOldOnesPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list");
        writeBytes(path, "old");
        WholeFile file(path);
        QVERIFY(file.open());
        QVERIFY(file.write("new "));
        QVERIFY(file.write("text"));
        // Writes are not visible at the path until commit, so the old content is still read here.
        QCOMPARE(readBytes(path), QByteArray("old"));
        QVERIFY2(file.commit(), qPrintable(file.errorString()));
        QCOMPARE(readBytes(path), QByteArray("new text"));
        // After the commit, nothing but the file itself is left in the folder.
        QCOMPARE(entriesIn(dir.path()), QStringList{"list"});

        WholeFile dropped(path);
        QVERIFY(dropped.open());
        QVERIFY(dropped.write("never"));
        // Cancelling throws the written bytes away; the committed content and the single directory
        // entry both stay.
        dropped.cancel();
        QCOMPARE(readBytes(path), QByteArray("new text"));
        QCOMPARE(entriesIn(dir.path()), QStringList{"list"});
    }
};

QTEST_GUILESS_MAIN(TestWholeFiles)
#include "tst_wholefiles.moc"
