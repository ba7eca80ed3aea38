/*
 * Drives the catalogue's view screen through its widgets, in a fresh Session for each case: the
 * grid, the detail boxes, the navigator's buttons and keys, and opening the current record's file.
 * Each case opens the view with openView, acts as a user would with QTest clicks and keys, and
 * then checks three things: what the widgets show, what the catalogue on disk holds, and what the
 * fake desktop recorded (boxes shown, paths handed to the opener). The last case also gives a path
 * to the real QtDesktop opener, with a handler registered for the file scheme catching the address
 * in place of the system.
 */
#include "platform/desktop/QtDesktop.h"
#include "tests/Session.h"
#include "tests/UrlCatcher.h"
#include "tests/ViewFixture.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>

using namespace TestSupport;
using namespace ViewFixture;

class TestViewing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void opensAtTheFirstRecordInCategoryOrder()
    {
        Session s;
        openView(s);
        auto* grid = s.get<QTableView>("DBGrid1");
        // Rows come sorted by category whatever order the fixture stores them in, and the first of
        // them is current when the view opens.
        QCOMPARE(shownCategories(s), (QStringList{"Lavoro", "Mare", "Musica"}));
        QCOMPARE(grid->model()->columnCount(), 5);
        QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QString("Note"));
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QString("File"));
        // Row 2 is Musica, and its note keeps its line break in the model's data, not only in the
        // memo box.
        QCOMPARE(grid->model()->index(2, 3).data().toString(), QString("note on\ntwo lines"));
        QCOMPARE(grid->currentIndex().row(), 0);
        // Only the current row carries a marker in the vertical header; the other rows' header
        // text is empty.
        QVERIFY(!grid->model()->headerData(0, Qt::Vertical).toString().isEmpty());
        QVERIFY(grid->model()->headerData(1, Qt::Vertical).toString().isEmpty());
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString("Lavoro"));
        QCOMPARE(s.get<QLineEdit>("DBEdit2")->text(), QString("Bianchi"));
        QCOMPARE(s.get<QLineEdit>("DBEdit4")->text(), QString("contratto"));
        QCOMPARE(s.get<QLineEdit>("DBEdit6")->text(), QString("/work/b.pdf"));
        // The file column is sized widest and the note column narrower than the category one.
        QVERIFY(grid->columnWidth(4) > grid->columnWidth(0));
        QVERIFY(grid->columnWidth(0) > grid->columnWidth(3));
        // the user moves with the mouse: the detail boxes follow
        const QRect cell = grid->visualRect(grid->model()->index(2, 1));
        // Clicking a cell of row 2 makes Musica current, so the memo box shows its two-line note.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(s.get<QPlainTextEdit>("DBMemo2")->toPlainText(), QString("note on\ntwo lines"));
        // no key edits or deletes
        QTest::keyClick(grid, Qt::Key_Delete);
        QTest::keyClick(grid, Qt::Key_F2);
        // totalCount still being 3 after Delete and F2 shows the grid keys neither removed a
        // record nor changed the data.
        QCOMPARE(s.store().view().totalCount(), 3);
        QVERIFY(s.get<QLineEdit>("DBEdit1")->isReadOnly());
        QVERIFY(s.get<QPlainTextEdit>("DBMemo2")->isReadOnly());
    }

    void navigatorMovesAndDeletes()
    {
        Session s;
        openView(s);
        s.click("Last");
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString("Musica"));
        s.click("Prior");
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString("Mare"));
        s.click("Delete");
        QCOMPARE(shownCategories(s), (QStringList{"Lavoro", "Musica"}));
        // The catalogue on disk already lacks Mare right after the click, with no separate save
        // step.
        QCOMPARE(readCatalogue(s.db()), (QList<Record>{catalogue[0], catalogue[1]})); // at once
        // After a delete, the record that followed the deleted one becomes current.
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString("Musica"));
        s.click("First");
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString("Lavoro"));
        s.click("Next");
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString("Musica"));
        QVERIFY(s.desktop.boxes.isEmpty());
    }

    void theNavigatorMovesWithKeysWhenFocused()
    {
        Session s;
        openView(s);
        // it is the Tab stop after the note
        s.get<QWidget>("DBMemo2")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* navigator = s.get<QWidget>("DBNavigator2");
        QCOMPARE(QApplication::focusWidget(), navigator);
        const QList<std::pair<Qt::Key, QString>> steps{
            {Qt::Key_End, "Musica"},  {Qt::Key_Right, "Musica"},   {Qt::Key_Left, "Mare"},
            {Qt::Key_Home, "Lavoro"}, {Qt::Key_Left, "Lavoro"},    {Qt::Key_Right, "Mare"},
            {Qt::Key_Delete, "Mare"}, {Qt::Key_Backspace, "Mare"}, {Qt::Key_Minus, "Mare"}};
        // End and Home jump to the last and first record, while Right and Left move by one and
        // stop at the ends. Right on Musica stays on Musica, and Left on Lavoro stays on Lavoro.
        // Delete, Backspace and Minus leave the record unchanged.
        for (const auto& [key, category] : steps) {
            QTest::keyClick(navigator, key);
            QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), category);
        }
        QCOMPARE(s.store().view().totalCount(), 3);
        QVERIFY(s.desktop.boxes.isEmpty());
    }

    void openingTheCurrentFile()
    {
        Session s;
        const QString file = s.workDir.filePath("b.pdf");
        touch(file);
        openView(s, true,
                 {record("Lavoro", "", "", "", file),
                  record("Mare", "", "", "", s.workDir.filePath("gone.pdf"))});
        s.openFile();
        QTRY_COMPARE(s.desktop.opened, QStringList{file});
        // a double click anywhere in the grid, its titles included, does the same
        auto* grid = s.get<QTableView>("DBGrid1");
        // The point (20, 5) falls in the title row of the header viewport and in the first cell of
        // the grid viewport; each double click opens the current file once more.
        QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, {20, 5});
        QTRY_COMPARE(s.desktop.opened.size(), 2);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, {20, 5});
        QTRY_COMPARE(s.desktop.opened.size(), 3);
        QVERIFY(s.desktop.boxes.isEmpty());
        // the opener fails
        s.desktop.openResult = false;
        // With openResult false, the fake records the attempt but reports failure, so opened
        // reaches 4 here. The error box is then in English.
        s.openFile();
        waitForAnswer(s);
        expectAppError(s, "File doesn't exist or corrupted.");
        // a file that is not there is not handed to the opener, which would report success
        s.desktop.openResult = true;
        s.click("Next");
        s.switchToItalian();
        s.openFile();
        waitForAnswer(s);
        expectAppError(s, "File inesistente o corrotto.");
        // Still 4: Next made gone.pdf current, and since that file is absent, the error comes
        // without the opener being called.
        QCOMPARE(s.desktop.opened.size(), 4);
        // and its row is marked missing from then on
        QCOMPARE(fileStateOf(s, 1), FileProbe::State::Missing);
    }

    void aLongOrRelativePathOpensTheFileItNames_data()
    {
        QTest::addColumn<QString>("stored"); // {work}: a folder of the test's own
        QTest::addColumn<QString>("opened"); // under the catalogue's folder when relative
        // The 190-character folder name alone pushes the stored path past 200 characters.
        const QString deep = "{work}/archive/" + QString(190, u'd') + "/letter.pdf";
        QTest::newRow("200 characters") << deep << deep;
        QTest::newRow("relative") << "docs/letter.pdf"
                                  << "docs/letter.pdf";
    }
    void aLongOrRelativePathOpensTheFileItNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        Session s;
        stored.replace("{work}", s.workDir.path());
        opened.replace("{work}", s.workDir.path());
        // A relative path is resolved against s.exeDir, so the file is created there, and the
        // opener must receive that absolute path.
        const QString path = QDir::isRelativePath(opened) ? s.exeDir.filePath(opened) : opened;
        touch(path);
        openView(s, true, {record("A", "", "", "", stored)});
        s.openFile();
        waitForAnswer(s);
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(s.desktop.opened, QStringList{path});
    }

    void openingWithoutAFile_data()
    {
        QTest::addColumn<QList<Record>>("records");
        QTest::newRow("empty catalogue") << QList<Record>{};
        // A path of spaces and a tab counts as no file, just like an empty catalogue with no
        // current record. Both give a plain message, not an error, and the opener is never called.
        QTest::newRow("blank path") << QList<Record>{record("A", "", "", "", " \t ")};
    }
    void openingWithoutAFile()
    {
        QFETCH(QList<Record>, records);
        Session s;
        openView(s, true, records);
        s.openFile();
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].kind, FakeDesktop::Kind::Message);
        QCOMPARE(s.desktop.boxes[0].text, QString("No file is available"));
        QVERIFY(s.desktop.opened.isEmpty());
    }

    void pathsAreHandedOverAsTheyStand()
    {
        // an existing file whose name a shell would take for commands
        QTemporaryDir dir;
        const QString path =
            dir.filePath("a b\"; touch pwned; $(touch pwned2) `touch pwned3`.txt ");
        writeBytes(path, "x");
        Session s;
        openView(s, true, {record("A", "", "", "", path)});
        s.openFile();
        waitForAnswer(s);
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(s.desktop.opened, QStringList{path});
        // the real opener hands the desktop one local file address of exactly that path
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        const auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        QtDesktop real;
        // The real opener gets exactly the path the fake recorded, and the catcher receives the
        // address in place of the system.
        QVERIFY(real.openPath(s.desktop.openedPaths.constFirst()));
        QCOMPARE(catcher.urls.size(), 1);
        QVERIFY(catcher.urls[0].isLocalFile());
        QCOMPARE(catcher.urls[0].toLocalFile(), path);
        // The system's opener gets that address as text (Qt hands it to xdg-open, a shell script,
        // as the words of a command): it holds none of the characters that end a word, quote or
        // run something there, so no part of the name can be run, however it is quoted.
        const QByteArray handed = catcher.urls[0].toEncoded();
        // None of these characters may appear literally in the encoded address.
        for (const char c : QByteArray(" \t\n\"'`$;&|()<>\\*?[]{}!#"))
            QVERIFY2(!handed.contains(c), handed.constData());
    }
};

QTEST_MAIN(TestViewing)
#include "tst_viewing.moc"
