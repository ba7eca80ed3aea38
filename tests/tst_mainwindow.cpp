/*
 * Drives the program's main window through a test Session and checks what the user would see and
 * what ends up on disk. Each slot builds its own Session and usually calls start(), then clicks
 * links, triggers menu actions, types into controls and checks which panels show, what the record
 * store holds and which message boxes s.desktop collected. Some slots call stop() and start()
 * again to check what one run leaves for the next. The list tests write ctg and dst in the current
 * folder while the program runs. Data-driven slots pair a _data function that declares columns and
 * rows with a body that QFETCHes them in the same order.
 */
#include "data/records/RecordStore.h"
#include "tests/Session.h"
#include "tests/TestSupport.h"
#include "ui/common/Widgets.h"
#include "ui/window/MainWindow.h"
#include "ui/window/Startup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace TestSupport;

// Triggers a menu item that shows a window modally; answers the window with its OK button and
// returns "objectName: title" of the window shown, plus its mail link's text when it has one.
static QString showModally(Session& s, const char* action)
{
    // Only the callback fills seen, so it stays empty when no window appears; a false result from
    // answerWindow then adds " (not answered)", which makes the QCOMPARE in the caller show what
    // went wrong.
    QString seen;
    const bool answered =
        answerWindow([&] { s.trigger(action); },
                     [&](QWidget* w) {
                         seen = w->objectName() + ": " + w->windowTitle();
                         // Only the author window's expected strings carry a " / " part, so the
                         // label is looked up by name and skipped when a window has none.
                         if (auto* link = w->findChild<QLabel*>("Label3"))
                             seen += " / " + link->text();
                         // Answers the window through its OK button, as a user would, so the
                         // action triggered inside answerWindow can finish.
                         QTest::mouseClick(w->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
                     });
    return answered ? seen : seen + " (not answered)";
}

// Each private slot is one QtTest case, and a slot named X_data supplies the rows for slot X.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every case; startsOnTheMainPanel expects the main window's title to equal
    // this name.
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    // Checks the first screen after start: the window and info windows have icons, the central
    // widget and the main panel have fixed sizes, only GroupBox2 and its links show, and no
    // message box appeared.
    void startsOnTheMainPanel()
    {
        Session s;
        TForm1& form = s.start();
        QCOMPARE(form.windowTitle(), QString("Fascicolario"));
        // A null 32x32 pixmap would mean no icon was set.
        QVERIFY(!form.windowIcon().pixmap(32, 32).isNull());
        // The cast gives the initializer list a single element type, so the two info windows from
        // s.info can share one loop.
        for (QWidget* info : {static_cast<QWidget*>(s.info.form4.get()),
                              static_cast<QWidget*>(s.info.autore.get())})
            QVERIFY(!info->windowIcon().pixmap(32, 32).isNull());
        // Exact layout values: any change to the form's geometry must update this and the two
        // checks that follow.
        QCOMPARE(form.centralWidget()->size(), QSize(978, 586));
        QVERIFY(s.get<QGroupBox>("GroupBox2")->isVisible());
        for (const char* screen : {"FrmInsCat", "FrmIndDest", "FrmIns", "GroupBox1"})
            QVERIFY2(!s.get<QWidget>(screen)->isVisible(), screen);
        for (const char* link : {"Label6", "Label9", "Label8", "Label11", "Label16"})
            QVERIFY2(s.get<QWidget>(link)->isVisible(), link);
        QCOMPARE(s.get<QGroupBox>("GroupBox2")->geometry(), QRect(157, 126, 669, 266));
        QCOMPARE(s.get<QWidget>("Label8")->pos(), QPoint(358, 21));
        QCOMPARE(s.get<QWidget>("Label6")->cursor().shape(), Qt::PointingHandCursor);
        // A normal start must not raise any message box.
        QVERIFY(s.desktop.boxes.isEmpty());
    }

    // Checks that the menu bar holds its three menus in order and that each named data object and
    // menu action exists. The two name loops below use s.get alone as the check and add no QVERIFY
    // of their own.
    void menuBarHasEveryItem()
    {
        Session s;
        s.start();
        const QStringList expected{"File1", "Lingua1", "N1"};
        QStringList menus;
        // Each top-level action is expected to carry a menu. The menus' object names are compared
        // rather than their shown texts.
        for (QAction* a : s.form->menuBar()->actions())
            menus << a->menu()->objectName();
        QCOMPARE(menus, expected);
        QCOMPARE(s.form->menuBar()->objectName(), QString("MainMenu1"));
        for (const char* name :
             {"ClientDataSet1", "DataSource1", "ClientDataSet2", "DataSource2",
              "ClientDataSet1Categoria", "ClientDataSet1Destinatario", "ClientDataSet1Oggetto",
              "ClientDataSet1Note", "ClientDataSet1File"})
            s.get<QObject>(name);
        for (const char* item :
             {"Close1", "Italiano1", "Inglese1", "Authr1", "Fascicolarioinfo1", "Help1"})
            s.get<QAction>(item);
        // Close1 carries an & mnemonic in its text, while Help1 carries none.
        QCOMPARE(s.get<QAction>("Close1")->text(), QString("&Close"));
        QCOMPARE(s.get<QAction>("Help1")->text(), QString("Help"));
    }

    // Each row gives the link to click, the screen it must show, that screen's geometry, the
    // widget that must hold focus (empty: not checked) and the button that leads back.
    void linksLeadToScreensAndBack_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("back");
        QTest::newRow("categories") << "Label6"
                                    << "FrmInsCat" << QRect(24, 77, 879, 480) << "Edit7"
                                    << "Button9";
        QTest::newRow("addressees") << "Label8"
                                    << "FrmIndDest" << QRect(24, 77, 879, 480) << "Edit2"
                                    << "Button11";
        QTest::newRow("insert") << "Label9"
                                << "FrmIns" << QRect(24, 77, 879, 480) << "DBComboBox1"
                                << "Button14";
        // The view screen is checked without a focus widget and lies at its own bounds, unlike the
        // three 24,77 screens.
        QTest::newRow("view") << "Label11"
                              << "GroupBox1" << QRect(8, 21, 970, 550) << QString() << "Button10";
    }
    // Opens a screen through its link and returns through its button, checking that the main panel
    // and its four links hide and show again each time.
    void linksLeadToScreensAndBack()
    {
        QFETCH(QString, link);
        QFETCH(QString, screen);
        QFETCH(QRect, bounds);
        QFETCH(QString, focus);
        QFETCH(QString, back);
        Session s;
        s.start();
        // Two rounds show that a screen can be opened again after coming back and looks the same
        // the second time.
        for (int round = 0; round < 2; ++round) {
            s.click(qPrintable(link));
            QWidget* shown = s.get<QWidget>(qPrintable(screen));
            QVERIFY(shown->isVisible());
            QCOMPARE(shown->geometry(), bounds);
            QVERIFY(!s.get<QWidget>("GroupBox2")->isVisible());
            for (const char* l : {"Label6", "Label9", "Label8", "Label11"})
                QVERIFY(!s.get<QWidget>(l)->isVisible());
            if (!focus.isEmpty())
                QCOMPARE(QApplication::focusWidget(), s.get<QWidget>(qPrintable(focus)));
            s.click(qPrintable(back));
            // The same widget pointer is checked after going back, so the screen is hidden rather
            // than replaced.
            QVERIFY(!shown->isVisible());
            QVERIFY(s.get<QWidget>("GroupBox2")->isVisible());
            for (const char* l : {"Label6", "Label9", "Label8", "Label11"})
                QVERIFY(s.get<QWidget>(l)->isVisible());
        }
        // No message box may appear along the way.
        QVERIFY(s.desktop.boxes.isEmpty());
    }

    // Leaving the category screen or the addressee screen through its main-menu button empties the
    // text typed in its edit box; each screen is checked in turn.
    void mainMenuButtonsOfListScreensEmptyTheirEditBox()
    {
        Session s;
        s.start();
        s.openCategoryScreen();
        QTest::keyClicks(s.get<QLineEdit>("Edit7"), "abc");
        s.backToMainPanel();
        QCOMPARE(s.get<QLineEdit>("Edit7")->text(), QString());
        s.openAddresseeScreen();
        QTest::keyClicks(s.get<QLineEdit>("Edit2"), "abc");
        s.backToMainPanel();
        QCOMPARE(s.get<QLineEdit>("Edit2")->text(), QString());
    }

    void closeLinkAndMenuEndTheProgram_data()
    {
        QTest::addColumn<bool>("menu");
        QTest::newRow("link") << false;
        QTest::newRow("menu") << true;
    }
    // The Label16 link and the Close1 menu item must each hide the form. After stop both stores
    // exist on disk, so closing writes them even when nothing was entered.
    void closeLinkAndMenuEndTheProgram()
    {
        QFETCH(bool, menu);
        Session s;
        s.start();
        if (menu)
            s.trigger("Close1");
        else
            s.click("Label16");
        QVERIFY(!s.form->isVisible());
        s.stop();
        QVERIFY(QFile::exists(s.db()));
        QVERIFY(QFile::exists(s.lng()));
    }

    // A record with a value entered stays pending when the user leaves the insert screen; opening
    // that screen again stores it (count 0 to 1) and starts a new empty pending record. Passing
    // focus through the controls without typing must not make that new record count as entered.
    void aPendingRecordWithAValueIsStoredWhenTheScreenOpensAgain()
    {
        Session s;
        s.start();
        s.openInsertScreen();
        s.pick("DBComboBox1", "Musica");
        s.backToMainPanel(); // leave: the record stays pending
        // Before the screen opens again, the view has no rows yet and the store's cursor still
        // reports a pending record.
        QCOMPARE(s.store().view().totalCount(), 0);
        QVERIFY(s.store().cursor().isPending());
        s.openInsertScreen();
        QCOMPARE(s.store().view().totalCount(), 1);
        QCOMPARE(s.store().view().value(0, Field::Categoria), QString("Musica"));
        // the screen shows the new, empty pending record
        QCOMPARE(s.get<QComboBox>("DBComboBox1")->currentText(), QString());
        // focus that merely passes through the controls writes nothing
        for (const char* w : {"DBComboBox2", "DBEdit3", "DBMemo1", "DBComboBox1"})
            s.get<QWidget>(w)->setFocus();
        s.backToMainPanel();
        s.openInsertScreen();
        // Still one: the empty pending record left by the focus changes was not stored.
        QCOMPARE(s.store().view().totalCount(), 1);
    }

    // A note typed alone counts as a value. Opening the view stores the pending record, and the
    // view shows an empty DBEdit1 beside DBMemo2 holding the note.
    void aPendingNoteIsStoredByOpeningTheView()
    {
        Session s;
        s.start();
        s.openInsertScreen();
        auto* memo = s.get<QPlainTextEdit>("DBMemo1");
        memo->setFocus();
        QTest::keyClicks(memo, "only a note");
        s.backToMainPanel();
        s.openViewScreen();
        QCOMPARE(s.store().view().totalCount(), 1);
        QCOMPARE(s.store().view().value(0, Field::Note), QString("only a note"));
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString());
        QCOMPARE(s.get<QPlainTextEdit>("DBMemo2")->toPlainText(), QString("only a note"));
    }

    // A pending record with a category picked and focus moved on is dropped when closing through
    // Close1: the catalogue read from disk after stop has no records.
    void closingNeverStoresThePendingRecord()
    {
        Session s;
        s.start();
        s.openInsertScreen();
        s.pick("DBComboBox1", "Lavoro");
        s.get<QLineEdit>("DBEdit3")->setFocus();
        s.trigger("Close1");
        s.stop();
        QCOMPARE(readCatalogue(s.db()).size(), 0);
    }

    // Stores are looked up in the executable's folder. Catalogues are written both there
    // ("Beside") and in the current folder ("Current"); start must read "Beside", and the record
    // added later must go to the same file while the current folder's file keeps its bytes.
    void storesLieBesideTheExecutableNotInTheCurrentDirectory()
    {
        Session s;
        writeCatalogue(s.exeDir.filePath("Fascicolario.db"), {record("Beside")});
        // Written under the same name in the current folder, so that a lookup by a relative name
        // would read this file instead.
        writeCatalogue("Fascicolario.db", {record("Current")});
        const QByteArray inCurrent = readBytes("Fascicolario.db");
        s.start();
        QCOMPARE(s.store().view().value(0, Field::Categoria), QString("Beside"));
        QCOMPARE(s.store().catalogue().fileName(), s.db());
        s.openInsertScreen();
        s.pick("DBComboBox1", "Lavoro");
        s.backToMainPanel();
        s.openViewScreen();
        s.stop();
        // Two records: the "Beside" one already there plus the "Lavoro" record, stored when the
        // view screen opened.
        QCOMPARE(readCatalogue(s.db()).size(), 2);
        QCOMPARE(readBytes("Fascicolario.db"), inCurrent);
        // The language store is not made in the current folder either.
        QVERIFY(!QFile::exists("lng.cds"));
    }

    void anUnreadableStoreEndsTheProgramBeforeAnyWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("catalogue") << "Fascicolario.db";
        QTest::newRow("language") << "lng.cds";
    }
    // Fills a store with 4096 copies of one byte so it cannot be read. runFascicolario must return
    // 1 and show an error, no top-level widget may exist, the file must keep its bytes and nothing
    // else may appear beside it.
    void anUnreadableStoreEndsTheProgramBeforeAnyWindow()
    {
        QFETCH(QString, file);
        Session s;
        const QString path = s.exeDir.filePath(file);
        writeBytes(path, QByteArray(4096, '\x7f'));
        const QByteArray before = readBytes(path);
        QCOMPARE(runFascicolario(s.desktop, s.exeDir.path()), 1);
        // no language remembered: Italian
        expectAppError(s, "Impossibile leggere il file \"" + path + "\". ", TextIs::Start);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QCOMPARE(readBytes(path), before);
        // Only the broken file may be in the folder: the failed start creates neither the other
        // store nor any other file.
        const QStringList others = QDir(s.exeDir.path()).entryList(QDir::Files);
        QCOMPARE(others, QStringList{file});
    }

    // Judging by the error expected, the empty first argument leaves the category file missing.
    // The window still opens and reports ctg by its absolute path. Both selectors keep only one
    // empty item, and even the addressee list box stays empty though "Rossi" was given.
    void aMissingCategoryFileIsReportedAndNothingIsFilled()
    {
        Session s(QByteArray(), "Rossi\r\n");
        TForm1& form = s.start();
        QVERIFY(form.isVisible());
        // The path is resolved from the current folder, where the list files live, not from the
        // executable's folder.
        expectAppError(s, "Cannot open file \"" + QDir::current().filePath("ctg") +
                              "\". No such file or directory.");
        for (const char* selector : {"DBComboBox1", "DBComboBox2"}) {
            QCOMPARE(s.get<QComboBox>(selector)->count(), 1);
            QCOMPARE(s.get<QComboBox>(selector)->itemText(0), QString());
        }
        QCOMPARE(ListBox::count(s.get<QListView>("ListBox1")), 0);
        QCOMPARE(ListBox::count(s.get<QListView>("ListBox2")), 0);
        // the rest of the start-up still happened
        QVERIFY(s.get<QGroupBox>("GroupBox2")->isVisible());
        QVERIFY(!s.get<QGroupBox>("GroupBox1")->isVisible());
    }

    // The categories load but the addressee file is missing: one box names dst, DBComboBox1 holds
    // the three categories sorted without regard to case ("Zeta alfa Beta" becomes "alfa Beta
    // Zeta"), and both list boxes stay empty, the category one included.
    void aMissingAddresseeFileStopsTheLoadingThere()
    {
        Session s("Zeta\r\nalfa\r\nBeta\r\n", QByteArray());
        s.start();
        QCOMPARE(s.desktop.boxes.size(), 1);
        QVERIFY(s.desktop.boxes[0].text.contains("dst"));
        auto* categories = s.get<QComboBox>("DBComboBox1");
        QStringList items;
        for (int i = 0; i < categories->count(); ++i)
            items << categories->itemText(i);
        QCOMPARE(items, (QStringList{"alfa", "Beta", "Zeta"}));
        QCOMPARE(s.get<QComboBox>("DBComboBox2")->count(), 1);
        QCOMPARE(ListBox::count(s.get<QListView>("ListBox1")), 0);
        QCOMPARE(ListBox::count(s.get<QListView>("ListBox2")), 0);
    }

    // A list box that the start-up could not fill never overwrites its file with less.
    void aListChangedAfterAFailedStartKeepsWhatItsFileHeld_data()
    {
        // The columns below are fetched in this same order by the test body.
        QTest::addColumn<QByteArray>("ctg");
        QTest::addColumn<QByteArray>("dst");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("name"); // typed and added; empty: Delete pressed
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("after"); // the file's bytes afterwards
        QTest::addColumn<int>("errors");       // boxes after the one at start-up
        // The new name joins the two already in the file, and all three are written sorted with CR
        // LF line ends.
        QTest::newRow("no addressees, a category added")
            << QByteArray("Zeta\r\nalfa\r\n") << QByteArray() << "categories"
            << "Nuova"
            << "ctg" << QByteArray("alfa\r\nNuova\r\nZeta\r\n") << 0;
        // The list box was left empty by the failed start, so Delete removes nothing, yet the file
        // keeps both of its names, rewritten sorted with CR LF line ends.
        QTest::newRow("no categories, Delete on the addressees")
            << QByteArray() << QByteArray("Verdi\nRossi") << "addressees"
            << ""
            << "dst" << QByteArray("Rossi\r\nVerdi\r\n") << 0;
        QTest::newRow("no categories, an addressee added")
            << QByteArray() << QByteArray("Verdi\r\n") << "addressees"
            << "Rossi"
            << "dst" << QByteArray("Rossi\r\nVerdi\r\n") << 0;
        // The category file was missing, so adding writes a file holding only the new name.
        QTest::newRow("no categories, and a category added")
            << QByteArray() << QByteArray("Verdi\r\n") << "categories"
            << "Nuova"
            << "ctg" << QByteArray("Nuova\r\n") << 0;
    }
    void aListChangedAfterAFailedStartKeepsWhatItsFileHeld()
    {
        QFETCH(QByteArray, ctg);
        QFETCH(QByteArray, dst);
        QFETCH(QString, screen);
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QByteArray, after);
        QFETCH(int, errors);
        Session s(ctg, dst);
        s.start();
        // takeBoxes clears the start-up box, so the count checked below covers only what the
        // change raised.
        QCOMPARE(s.desktop.takeBoxes().size(), 1);
        const bool categories = screen == "categories";
        if (categories)
            s.openCategoryScreen();
        else
            s.openAddresseeScreen();
        if (name.isEmpty())
            categories ? s.deleteSelectedCategory() : s.deleteSelectedAddressee();
        else
            categories ? s.addCategory(name) : s.addAddressee(name);
        QCOMPARE(s.desktop.boxes.size(), errors);
        QCOMPARE(readBytes(file), after);
    }

    // Another program (or a second copy of this one in the same folder) changes a list file
    // while the program runs; the next change made here keeps what it did.
    void aListChangedBehindTheProgramsBackKeepsThoseChanges_data()
    {
        // Every row starts from categories "Alfa Mare" and addressee "Rossi", given to the Session
        // below.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("meanwhile"); // the file's bytes after start-up
        QTest::addColumn<QString>("selected");     // selected before the change; empty: none
        QTest::addColumn<QString>("name");         // typed and added; empty: Delete pressed
        QTest::addColumn<QByteArray>("after");
        // The file gained "Zeta" after start-up; adding "Nuova" keeps it and writes all four names
        // sorted.
        QTest::newRow("a name appended, then one added")
            << "ctg" << QByteArray("Alfa\r\nMare\r\nZeta\r\n") << ""
            << "Nuova" << QByteArray("Alfa\r\nMare\r\nNuova\r\nZeta\r\n");
        // "Alfa" is deleted from what the file holds now, so "Beta", which another program
        // appended, survives: "Beta Mare".
        QTest::newRow("a name appended, then another deleted")
            << "ctg" << QByteArray("Alfa\r\nMare\r\nBeta\r\n") << "Alfa"
            << "" << QByteArray("Beta\r\nMare\r\n");
        // The selected "Mare" is no longer in the file, so nothing is removed and the file is
        // rewritten as it is.
        QTest::newRow("the name deleted here was already taken out")
            << "ctg" << QByteArray("Alfa\r\nZeta\r\n") << "Mare"
            << "" << QByteArray("Alfa\r\nZeta\r\n");
        QTest::newRow("the file emptied, then one added") << "ctg" << QByteArray() << ""
                                                          << "Nuova" << QByteArray("Nuova\r\n");
        // "<gone>" is not written as bytes: the body reads it as a marker and removes the file.
        QTest::newRow("the file gone, then one added") << "ctg" << QByteArray("<gone>") << ""
                                                       << "Nuova" << QByteArray("Nuova\r\n");
        // Add with nothing typed still rewrites the addressee list as the file holds it, which
        // adds the missing final CR LF.
        QTest::newRow("an addressee appended, then Add with nothing typed")
            << "dst" << QByteArray("Rossi\r\nVerdi") << ""
            << "" << QByteArray("Rossi\r\nVerdi\r\n");
    }
    void aListChangedBehindTheProgramsBackKeepsThoseChanges()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, meanwhile);
        QFETCH(QString, selected);
        QFETCH(QString, name);
        QFETCH(QByteArray, after);
        Session s("Alfa\r\nMare\r\n", "Rossi\r\n");
        s.start();
        const bool categories = file == "ctg";
        categories ? s.openCategoryScreen() : s.openAddresseeScreen();
        // The marker row removes the file; every other row overwrites it with the new bytes.
        if (meanwhile == "<gone>")
            QVERIFY(QFile::remove(file));
        else
            writeBytes(file, meanwhile);
        auto* listBox = s.get<QListView>(categories ? "ListBox1" : "ListBox2");
        if (!selected.isEmpty()) {
            const QStringList items = ListBox::items(listBox);
            // The name to select must appear exactly once in the list box as loaded at start, so
            // its index is unambiguous.
            QCOMPARE(items.count(selected), 1);
            ListBox::select(listBox, int(items.indexOf(selected)));
        }
        // Only the addressee row reaches this branch: for addressees an empty name means Add with
        // nothing typed, not Delete.
        if (!categories && name.isEmpty())
            s.addAddressee(""); // rewrites the list as it is, with a message
        else if (name.isEmpty())
            s.deleteSelectedCategory();
        else
            s.addCategory(name);
        // Some of these changes raise a message box, so they are discarded without being counted.
        s.desktop.takeBoxes();
        QCOMPARE(readBytes(file), after);
        const QStringList shown = ListBox::items(listBox);
        // The list box must show what the file holds, in the same order: joining its rows with CR
        // LF and ending with one more CR LF must reproduce the file's bytes.
        QCOMPARE(shown.join("\r\n") + (shown.isEmpty() ? "" : "\r\n"), QString::fromUtf8(after));
    }

    // A folder sits where the addressee list should be. Start reports it, and a later Add reports
    // that dst cannot be opened, leaves the folder in place and keeps the typed name in Edit2.
    void aListFileThatCannotBeReadIsNeverOverwritten()
    {
        Session s("Zeta\r\n", QByteArray());
        QVERIFY(QDir().mkpath("dst/inside")); // a folder in the list's place
        s.start();
        QCOMPARE(s.desktop.takeBoxes().size(), 1);
        s.openAddresseeScreen();
        s.addAddressee("Rossi");
        expectAppError(s, "Cannot open file \"" + QDir::current().filePath("dst") + "\"",
                       TextIs::Start);
        QVERIFY(QFileInfo("dst/inside").isDir());
        QCOMPARE(s.get<QLineEdit>("Edit2")->text(), QString("Rossi")); // kept, to try again
    }

    // Both lists are sorted without regard to case ("zeta Alfa beta" becomes "Alfa beta zeta", and
    // "bianchi" comes before "Verdi"), and no row of ListBox1 is selected after loading.
    void listsAreLoadedSortedWithoutRegardToCase()
    {
        Session s("zeta\r\nAlfa\r\nbeta\r\n", "Verdi\r\nbianchi\r\n");
        s.start();
        auto* box = s.get<QListView>("ListBox1");
        QCOMPARE(ListBox::items(box), (QStringList{"Alfa", "beta", "zeta"}));
        QCOMPARE(ListBox::items(s.get<QListView>("ListBox2")).value(0), QString("bianchi"));
        QCOMPARE(ListBox::currentRow(box), -1);
    }

    // Three runs in the same Session: Italian by default with Italiano1 disabled, English after
    // switching and after a restart, where the hidden DBCheckBox1 is checked, then Italian again
    // after switching back and restarting.
    void theLanguageIsRememberedFromRunToRun()
    {
        Session s;
        s.start();
        QVERIFY(!s.form->english());
        QVERIFY(!s.get<QAction>("Italiano1")->isEnabled());
        QVERIFY(s.get<QAction>("Inglese1")->isEnabled());
        s.switchToEnglish();
        QVERIFY(s.form->english());
        QVERIFY(s.get<QAction>("Italiano1")->isEnabled());
        QVERIFY(!s.get<QAction>("Inglese1")->isEnabled());
        s.stop();

        s.start();
        QVERIFY(s.form->english());
        QVERIFY(s.get<QCheckBox>("DBCheckBox1")->isChecked());
        QVERIFY(!s.get<QCheckBox>("DBCheckBox1")->isVisible());
        QVERIFY(s.get<QAction>("Italiano1")->isEnabled());
        QVERIFY(!s.get<QAction>("Inglese1")->isEnabled());
        s.switchToItalian();
        s.stop();

        s.start();
        QVERIFY(!s.form->english());
    }

    // A folder made at the catalogue's ".saving" name blocks the write at exit: stop returns
    // false, an Italian error names the catalogue, no catalogue is left, and the language store is
    // still written.
    void aFailedWriteAtExitIsReportedAndTheOtherStoreStillWritten()
    {
        Session s;
        s.start();
        // no catalogue yet, and an interrupted earlier attempt left what cannot be cleared away
        QVERIFY(QDir(s.exeDir.path()).mkpath("Fascicolario.db.saving/x"));
        QVERIFY(!s.stop()); // the window goes, then the stores close
        expectAppError(s, "Impossibile scrivere il file \"" + s.db() + "\".", TextIs::Start);
        QVERIFY(!QFile::exists(s.db()));
        QVERIFY(QFile::exists(s.lng()));
    }

    // The help, author and info windows, opened from the menus, take the current language: in
    // Italian help is Form5, in English it is Form4. Afterwards the view screen is still shown and
    // no modal window remains open.
    void informationWindowsFollowTheLanguage()
    {
        Session s;
        s.start();
        s.openViewScreen(); // any screen: the window returns to it
        QCOMPARE(showModally(s, "Help1"), QString("Form5: Guida"));
        QCOMPARE(showModally(s, "Authr1"), QString("FrmAutore: Autor Info / Inviami un'e-mail"));
        QCOMPARE(showModally(s, "Fascicolarioinfo1"), QString("FrmInfoSw: Fascicolario info"));
        s.switchToEnglish();
        QCOMPARE(showModally(s, "Help1"), QString("Form4: Guide"));
        QCOMPARE(showModally(s, "Authr1"), QString("FrmAutore: Autor Info / Send me an e-mail"));
        QVERIFY(s.get<QWidget>("GroupBox1")->isVisible());
        QVERIFY(!s.get<QWidget>("GroupBox2")->isVisible());
        // Each window shown was answered, so none is left waiting.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
