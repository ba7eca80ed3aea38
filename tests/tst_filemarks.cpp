#include "platform/system/FileProbe.h"
#include "tests/Session.h"
#include "tests/ViewFixture.h"
#include "ui/view/FileMarks.h"

#include <QFile>
#include <QFont>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>

using namespace TestSupport;
using namespace ViewFixture;

namespace {

constexpr int FileColumn = 4;

// How the File cell of a row of the grid looks, as the grid is told. Asked for only once what
// is known of the row's file says it may be marked: asking for a cell's look checks its file, and
// the test would then start the checks it is to see the grid start.
struct Look {
    bool italic = false;
    QVariant foreground;
    QString tip;

    bool marked() const { return italic || foreground.isValid() || !tip.isEmpty(); }
};

Look lookOf(const Session& s, int row)
{
    const bool named =
        !marksOf(s).absolutePath(s.store().view().utf8Value(row, Field::File)).isEmpty();
    if (named && fileStateOf(s, row) == FileProbe::State::Unknown)
        return {};
    const QModelIndex cell = s.get<QTableView>("DBGrid1")->model()->index(row, FileColumn);
    return {cell.data(Qt::FontRole).value<QFont>().italic(), cell.data(Qt::ForegroundRole),
            cell.data(Qt::ToolTipRole).toString()};
}

void makeFile(const QString& path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// How many times each path on the drive was looked up.
int lookupsOf(const HungDrive& drive, const QString& pathOnDrive)
{
    return int(drive.lookups().count(pathOnDrive));
}

} // namespace

class TestFileMarks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void aRecordWhoseFileIsMissingIsMarked_data()
    {
        QTest::addColumn<QString>("file"); // {tree}: a folder holding present.txt and sub/
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("permissions"); // whether the case needs permissions to apply
        QTest::newRow("file there") << "{tree}/present.txt" << false << false;
        QTest::newRow("file missing") << "{tree}/absent.txt" << true << false;
        QTest::newRow("folder") << "{tree}/sub" << false << false;
        QTest::newRow("folder missing") << "{tree}/gone/" << true << false;
        QTest::newRow("in a folder not to be searched")
            << "{tree}/locked/inside.txt" << true << true;
        QTest::newRow("path longer than a cell shows")
            << "{tree}/" + QString(200, u'd') + "/" + QString(200, u'e') + "/x.txt" << false
            << false;
        // The catalogue's folder holds beside.txt, the current folder here.txt.
        QTest::newRow("relative, in the catalogue's folder") << "beside.txt" << false << false;
        QTest::newRow("relative, only in the current folder") << "here.txt" << true << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void aRecordWhoseFileIsMissingIsMarked()
    {
        QFETCH(QString, file);
        QFETCH(bool, marked);
        QFETCH(bool, permissions);
        if (permissions && !permissionsApply())
            QSKIP("permissions do not stop this user");
        QTemporaryDir tree;
        QDir dir(tree.path());
        QVERIFY(dir.mkpath("sub") && dir.mkpath("locked") &&
                dir.mkpath(QString(200, u'd') + "/" + QString(200, u'e')));
        makeFile(dir.filePath("present.txt"));
        makeFile(dir.filePath("locked/inside.txt"));
        makeFile(dir.filePath(QString(200, u'd') + "/" + QString(200, u'e') + "/x.txt"));
        QVERIFY(QFile::setPermissions(dir.filePath("locked"), QFile::WriteOwner));
        auto restore = qScopeGuard([&] {
            QFile::setPermissions(dir.filePath("locked"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        file.replace("{tree}", tree.path());

        Session s;
        makeFile(s.exeDir.filePath("beside.txt"));
        makeFile(s.workDir.filePath("here.txt"));
        // A record with a missing file after it, to know the grid's checks have come back.
        writeCatalogue(s.db(),
                       {record("A", "", "", "", file), record("B", "", "", "", "/no/such")});
        s.start();
        s.switchToEnglish();
        // The grid asks for a cell's look once: when the check comes back it must be told, or
        // it never repaints the mark. What was known of row 0 at each change says which came
        // after the check.
        QAbstractItemModel* model = s.get<QTableView>("DBGrid1")->model();
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        QList<FileProbe::State> knownAtChange;
        connect(model, &QAbstractItemModel::dataChanged, &changes,
                [&] { knownAtChange << fileStateOf(s, 0); });
        s.openViewScreen();
        QTRY_VERIFY(lookOf(s, 1).marked());
        if (!file.isEmpty()) {
            QTRY_VERIFY(fileStateOf(s, 0) != FileProbe::State::Unknown);
            bool told = false;
            for (int i = 0; i < changes.size(); ++i) {
                const auto from = changes[i][0].value<QModelIndex>();
                const auto to = changes[i][1].value<QModelIndex>();
                told = told ||
                       (knownAtChange[i] != FileProbe::State::Unknown && from.row() <= 0 &&
                        to.row() >= 0 && from.column() <= FileColumn && to.column() >= FileColumn);
            }
            QVERIFY(told);
        }
        const Look look = lookOf(s, 0);
        QCOMPARE(look.italic, marked);
        QCOMPARE(look.tip, marked ? QString("File not found") : QString());
        QCOMPARE(look.foreground.isValid(), marked);
        if (marked) {
            const QColor grey = look.foreground.value<QColor>();
            QVERIFY2(grey.hslSaturation() == 0 && grey.lightness() > 60 && grey.lightness() < 200,
                     qPrintable(grey.name()));
        }
        // the cell still shows the path, and the other columns are as they were
        QCOMPARE(s.get<QTableView>("DBGrid1")->model()->index(0, FileColumn).data().toString(),
                 file.left(300));
        QVERIFY(!s.get<QTableView>("DBGrid1")->model()->index(0, 0).data(Qt::FontRole).isValid());
    }

    void theMarkSpeaksTheLanguageShown()
    {
        Session s;
        openView(s, false, {record("A", "", "", "", "/no/such/file.pdf")});
        QTRY_COMPARE(lookOf(s, 0).tip, QString("File non trovato"));
        s.switchToEnglish();
        QCOMPARE(lookOf(s, 0).tip, QString("File not found"));
        s.switchToItalian();
        QCOMPARE(lookOf(s, 0).tip, QString("File non trovato"));
    }

    void aFileThatComesOrGoesIsSeenWhenTheScreenIsOpenedAgain_data()
    {
        QTest::addColumn<bool>("thereAtFirst");
        QTest::newRow("comes") << false;
        QTest::newRow("goes") << true;
    }
    void aFileThatComesOrGoesIsSeenWhenTheScreenIsOpenedAgain()
    {
        QFETCH(bool, thereAtFirst);
        QTemporaryDir tree;
        const QString path = tree.filePath("letter.pdf");
        if (thereAtFirst)
            makeFile(path);
        Session s;
        openView(s, true, {record("A", "", "", "", path), record("B", "", "", "", "/no/such")});
        QTRY_VERIFY(lookOf(s, 1).marked());
        QTRY_VERIFY(fileStateOf(s, 0) != FileProbe::State::Unknown);
        QCOMPARE(lookOf(s, 0).marked(), !thereAtFirst);

        if (thereAtFirst)
            QVERIFY(QFile::remove(path));
        else
            makeFile(path);
        s.backToMainPanel();
        s.openViewScreen();
        QTRY_VERIFY(fileStateOf(s, 0) != FileProbe::State::Unknown);
        QCOMPARE(lookOf(s, 0).marked(), thereAtFirst);
    }

    void aCheckThatNeverReturnsHoldsUpNothing()
    {
        HungDrive drive;
        if (!drive.mounted())
            QSKIP(qPrintable(drive.error()));
        Session s;
        // files on another drive, then more hung paths on screen than the probe has threads
        QList<Record> records{record("A", "", "", "", "/no/such/g.pdf"),
                              record("B", "", "", "", "/no/such/h.pdf")};
        for (char c = 'c'; c <= 'h'; ++c)
            records << record(QString(QChar(c)).toUpper(), "", "", "",
                              drive.hung(QStringLiteral("%1.pdf").arg(c)));
        openView(s, true, records);

        // the other rows get their marks, the hung ones none
        QTRY_VERIFY_WITH_TIMEOUT(lookOf(s, 0).marked() && lookOf(s, 1).marked(), 10000);
        for (int row = 2; row < 8; ++row) {
            QVERIFY(!lookOf(s, row).marked());
            QCOMPARE(fileStateOf(s, row), FileProbe::State::Unknown);
        }
        // the window goes on taking keys and clicks
        QTest::keyClicks(s.get<QLineEdit>("FindBox"), "h.pdf");
        QTRY_COMPARE(shownCategories(s), (QStringList{"B", "H"}));
        QVERIFY(lookOf(s, 0).marked());
        s.click("Button1");
        QTest::keyClick(s.get<QLineEdit>("FindBox"), Qt::Key_Escape);
        QTRY_COMPARE(shownCategories(s).size(), 8);
        // opening the screen again sends no second check after a hung one
        s.backToMainPanel();
        s.openViewScreen();
        QTRY_VERIFY_WITH_TIMEOUT(lookOf(s, 0).marked() && lookOf(s, 1).marked(), 10000);
        QCOMPARE(lookupsOf(drive, "/hang"), 1);
        // and the window closes without waiting for it
        QVERIFY(s.stop());
    }

    void onlyTheRowsShownAreChecked()
    {
        HungDrive drive;
        if (!drive.mounted())
            QSKIP(qPrintable(drive.error()));
        Session s;
        writeCatalogue(s.db(), {});
        runSql(s.db(), QStringLiteral("INSERT INTO records WITH RECURSIVE n(i) AS (SELECT 0 UNION "
                                      "ALL SELECT i + 1 FROM n WHERE i < 2999) SELECT "
                                      "printf('C%04d', i), NULL, NULL, NULL, "
                                      "printf('%1/file%d.pdf', i) FROM n")
                           .arg(drive.path() + "/gone"));
        s.start();
        s.openViewScreen();
        auto* grid = s.get<QTableView>("DBGrid1");
        const int screenful = grid->viewport()->height() / grid->rowHeight(0) + 1;
        const auto asked = [&] {
            const QStringList paths = drive.lookups().filter("/gone/file");
            return QSet<QString>(paths.begin(), paths.end());
        };

        QTRY_VERIFY(lookOf(s, 0).marked() && lookOf(s, screenful - 2).marked());
        QVERIFY2(asked().size() <= 2 * screenful, qPrintable(asked().values().join(' ')));
        s.click("Last");
        QTRY_VERIFY(lookOf(s, 2999).marked());
        QVERIFY2(asked().size() <= 4 * screenful, qPrintable(asked().values().join(' ')));
        QVERIFY(!asked().contains("/gone/file1500.pdf"));
    }
};

QTEST_MAIN(TestFileMarks)
#include "tst_filemarks.moc"
