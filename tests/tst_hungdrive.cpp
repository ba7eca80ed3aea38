// A drive that does not answer (a network share gone, a stick pulled out under a mount): every
// lookup there may wait for minutes, and a thread waiting on one cannot even be killed. The
// window never waits on one: the actions on a record's file ask on threads of their own and act
// on the answer, and say so when a drive does not answer; the checks of one drive hold one
// thread, whatever hangs there, and never the other drives. A real hung file system
// (tests/fasc_hungfs.cpp, on FUSE) makes the drive.
#include "platform/desktop/QtDesktop.h"
#include "platform/system/DriveQueue.h"
#include "platform/system/FileProbe.h"
#include "platform/system/MountTable.h"
#include "tests/UrlCatcher.h"
#include "tests/ViewFixture.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTimer>

using namespace TestSupport;
using namespace ViewFixture;

namespace {

// The threads of this process, as the system counts them.
int threadCount()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

// Does what the user does to ask for an action on the record of row 0.
void act(const Session& s, const QString& way)
{
    if (way == "Open File") {
        s.openFile();
    } else if (way == "double click") {
        QTest::mouseDClick(s.get<QTableView>("DBGrid1")->viewport(), Qt::LeftButton, {}, {20, 5});
    } else {
        choose(rightClick(s, 0), qPrintable(way));
    }
}

} // namespace

#define SKIP_UNLESS_MOUNTED(drive)                                                                 \
    if (!(drive).mounted())                                                                        \
    QSKIP(qPrintable((drive).error()))

class TestHungDrive : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void theMountTableIsReadAsTheSystemWritesIt()
    {
        const QByteArray table =
            "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
            "36 22 98:0 /mnt1 /mnt/with\\040blank\\011and\\134 rw master:1 - ext3 /dev/x rw\n"
            "40 22 0:40 / / rw - ext4 /dev/root rw\n";
        QCOMPARE(MountTable::mountPoints(table),
                 (QByteArrayList{"/proc", "/mnt/with blank\tand\\", "/"}));
    }

    void aPathsDriveIsFoundWithoutLookingAtIt_data()
    {
        QTest::addColumn<QString>("path"); // {drive}: the hung drive's mount point
        QTest::addColumn<bool>("onIt");
        QTest::newRow("a file on it") << "{drive}/hang/a.pdf" << true;
        QTest::newRow("its mount point") << "{drive}" << true;
        QTest::newRow("doubled and dotted separators") << "{drive}//hang/./a.pdf" << true;
        QTest::newRow("back up onto it") << "{drive}/../drive/hang/a.pdf" << true;
        QTest::newRow("back up off it") << "{drive}/hang/../../other/a.pdf" << false;
        QTest::newRow("a name it begins") << "{drive}x/a.pdf" << false;
    }
    void aPathsDriveIsFoundWithoutLookingAtIt()
    {
        QFETCH(QString, path);
        QFETCH(bool, onIt);
        HungDrive drive;
        SKIP_UNLESS_MOUNTED(drive);
        path.replace("{drive}", drive.path());
        // every lookup on the drive would hang: the answer comes from the table alone
        QElapsedTimer took;
        took.start();
        const QByteArray found = MountTable().driveOf(path.toUtf8());
        QVERIFY(took.elapsed() < 1000);
        QCOMPARE(found == drive.path().toUtf8(), onIt);
        QVERIFY(!found.isEmpty());
        QVERIFY(drive.lookups().filter("/hang").isEmpty());
    }

    void aHungDriveHoldsOneThreadAndNoOtherDrive()
    {
        HungDrive drive;
        SKIP_UNLESS_MOUNTED(drive);
        drive.releaseAfter(60000);
        QTemporaryDir other;
        const QByteArray present = other.filePath("here.txt").toUtf8();
        const QByteArray absent = other.filePath("gone.txt").toUtf8();
        touch(QString::fromUtf8(present));
        DriveQueue drives;
        FileProbe probe(drives);
        const int before = threadCount();
        QByteArrayList hung;
        for (int i = 0; i < 64; ++i)
            hung << drive.hung(QStringLiteral("f%1.pdf").arg(i)).toUtf8();
        for (const QByteArray& path : hung)
            probe.request(path);
        QTRY_VERIFY(drive.lookups().contains("/hang")); // the first one is waiting

        // another drive answers meanwhile
        probe.request(present);
        probe.request(absent);
        QTRY_COMPARE(probe.state(present), FileProbe::State::Exists);
        QTRY_COMPARE(probe.state(absent), FileProbe::State::Missing);
        // longer than any check of a working drive takes: no thread is added for a slow one
        QTest::qWait(1500);
        QVERIFY2(
            threadCount() <= before + DriveQueue::Threads,
            qPrintable(QStringLiteral("%1 threads before, %2 now").arg(before).arg(threadCount())));
        for (const QByteArray& path : hung)
            QCOMPARE(probe.state(path), FileProbe::State::Unknown);

        // once the drive answers, the checks waiting for it are made
        drive.release();
        for (const QByteArray& path : hung)
            QTRY_VERIFY(probe.state(path) != FileProbe::State::Unknown);
    }

    void aCheckUnderWayWhenAllIsForgottenCountsForNothing()
    {
        HungDrive drive;
        SKIP_UNLESS_MOUNTED(drive);
        drive.releaseAfter(60000);
        DriveQueue drives;
        FileProbe probe(drives);
        const QByteArray path = drive.hung("a.pdf").toUtf8();
        QList<FileProbe::State> told;
        connect(&probe, &FileProbe::checked, this,
                [&](const QByteArray& checked, FileProbe::State state) {
                    if (checked == path)
                        told << state;
                });
        probe.request(path);
        QTRY_VERIFY(drive.lookups().contains("/hang")); // it is looking
        probe.forgetAll();
        // the lookup ends: nothing was there when it looked, before what was forgotten
        drive.release();
        QTRY_COMPARE(told.size(), 1);
        QCOMPARE(told[0], FileProbe::State::Unknown);
        QCOMPARE(probe.state(path), FileProbe::State::Unknown);
        // asked again, it looks again: the file is there now
        probe.request(path);
        QTRY_COMPARE(probe.state(path), FileProbe::State::Exists);
        QVERIFY(!told.contains(FileProbe::State::Missing));
    }

    void anActionOnAHungDriveLeavesTheWindowFree_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("named"); // the path the message names, on the drive
        QTest::newRow("Open File") << "Open File" << true << "hang/a.pdf";
        QTest::newRow("double click") << "double click" << false << "hang/a.pdf";
        QTest::newRow("menu: Open file") << "OpenFileAction" << true << "hang/a.pdf";
        QTest::newRow("menu: Open containing folder") << "OpenFolderAction" << true << "hang/a.pdf";
        QTest::newRow("menu: Locate file") << "LocateAction" << false << "hang/a.pdf";
        // the record's file answers that it is missing; the new folder chosen does not answer
        QTest::newRow("menu: Replace folder") << "ReplaceFolderAction" << true << "hang/new";
    }
    void anActionOnAHungDriveLeavesTheWindowFree()
    {
        QFETCH(QString, way);
        QFETCH(bool, english);
        QFETCH(QString, named);
        HungDrive drive;
        SKIP_UNLESS_MOUNTED(drive);
        // should the window wait on the drive after all, it gets going again then
        drive.releaseAfter(15000);
        Session s;
        const bool replace = way == "ReplaceFolderAction";
        const QString file = replace ? drive.gone("a.pdf") : drive.hung("a.pdf");
        openView(s, english,
                 {record("A", "a", "", "", file),
                  record("B", "b", "", "", s.workDir.filePath("b.pdf"))});
        QTRY_COMPARE(fileStateOf(s, 1), FileProbe::State::Missing);
        if (replace) {
            QTRY_COMPARE(fileStateOf(s, 0), FileProbe::State::Missing);
            s.desktop.folderAnswers.enqueue(drive.path() + "/" + named);
        }
        const QByteArray before = readBytes(s.db());

        // the action returns at once, and the window takes the next key
        QElapsedTimer took;
        took.start();
        act(s, way);
        auto* find = s.get<QLineEdit>("FindBox");
        QTest::keyClick(find, Qt::Key_A);
        QCoreApplication::processEvents();
        QVERIFY2(took.elapsed() < 200, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
        QCOMPARE(find->text(), "a");
        QTest::keyClick(find, Qt::Key_Backspace);

        // once the deadline has passed, the user is told which drive does not answer
        QTRY_VERIFY_WITH_TIMEOUT(!s.desktop.boxes.isEmpty(), 10000);
        const QString path = drive.path() + "/" + named;
        expectAppError(
            s, english ? QStringLiteral("The drive holding \"%1\" does not answer.").arg(path)
                       : QStringLiteral("L'unità che contiene \"%1\" non risponde.").arg(path));
        // and when the drive answers at last, the action dropped stays dropped
        drive.release();
        QTRY_VERIFY(fileStateOf(s, 0) != FileProbe::State::Unknown);
        QTest::qWait(300);
        QVERIFY(s.desktop.boxes.isEmpty());
        QVERIFY(s.desktop.opened.isEmpty());
        QVERIFY(s.desktop.dialogStarts.isEmpty());
        QCOMPARE(s.desktop.folderStarts.size(), replace ? 1 : 0);
        QCOMPARE(readBytes(s.db()), before);
    }

    void findingMissingFilesInAHungFolderCanBeCancelled()
    {
        HungDrive drive;
        SKIP_UNLESS_MOUNTED(drive);
        // should the window wait on the drive after all, it gets going again then
        drive.releaseAfter(15000);
        Session s;
        openView(s, false, {record("A", "a", "", "", s.workDir.filePath("old/a.pdf"))});
        const QByteArray before = readBytes(s.db());
        s.desktop.folderAnswers.enqueue(drive.path() + "/hang");
        s.desktop.confirmAnswers.enqueue(true);
        // the user presses Cancel once the search is held by the drive
        QTimer press;
        bool held = false;
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (s.desktop.progresses.isEmpty() || !drive.lookups().contains("/hang"))
                return;
            held = true;
            s.desktop.progresses[0]->cancel();
            press.stop();
        });
        press.start(10);
        QElapsedTimer took;
        took.start();
        choose(rightClick(s, 0), "FindMissingAction");
        QVERIFY2(took.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
        QVERIFY(held); // the search was under way, held by the drive
        QCOMPARE(s.desktop.progresses.size(), 1);
        QVERIFY(s.desktop.progresses[0]->canceled);
        // when the drive answers at last, the search dropped changes nothing
        drive.release();
        QTest::qWait(300);
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(readBytes(s.db()), before);
    }

    void replaceFolderWaitsForTheFilesCheck()
    {
        HungDrive drive;
        SKIP_UNLESS_MOUNTED(drive);
        drive.releaseAfter(60000);
        Session s;
        openView(s, true, {record("A", "a", "", "", drive.hung("a.pdf"))});
        QTRY_VERIFY(drive.lookups().contains("/hang")); // its check is under way
        QMenu* menu = rightClick(s, 0);
        QVERIFY(menu);
        auto* replace = menu->findChild<QAction*>("ReplaceFolderAction");
        QVERIFY(!replace->isEnabled());
        QVERIFY(menu->findChild<QAction*>("OpenFileAction")->isEnabled());
        // the check ends: the file was not there when it looked; the open menu follows
        drive.release();
        QTRY_VERIFY(replace->isEnabled());
        menu->close();
    }

    void theOpenerIsHandedAFileWithoutLookingAtIt()
    {
        HungDrive drive;
        SKIP_UNLESS_MOUNTED(drive);
        drive.releaseAfter(5000);
        UrlCatcher opener;
        QDesktopServices::setUrlHandler("file", &opener, "open");
        const auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        QtDesktop desktop;
        QElapsedTimer took;
        took.start();
        QVERIFY(desktop.openPath(drive.hung("a.pdf").toUtf8()));
        QVERIFY2(took.elapsed() < 200, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
        QCOMPARE(opener.urls.size(), 1);
        QCOMPARE(opener.urls[0].toLocalFile(), drive.hung("a.pdf"));
    }
};

QTEST_MAIN(TestHungDrive)
#include "tst_hungdrive.moc"
