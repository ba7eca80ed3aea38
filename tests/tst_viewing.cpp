#include "platform/QtDesktop.h"
#include "tests/Session.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>

using namespace TestSupport;

namespace {

const QList<Record> catalogue{
    record("Musica", "Rossi", "concerto", "note on\ntwo lines", "/music/a.mp3"),
    record("Lavoro", "Bianchi", "contratto", "", "/work/b.pdf"),
    record("Mare", "Verdi", "spiaggia", "", "/sea/c.jpg"),
};

QStringList shownCategories(const Session& s)
{
    auto* grid = s.get<QTableView>("DBGrid1");
    QStringList list;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        list << grid->model()->index(row, 0).data().toString();
    return list;
}

QStringList boxTexts(const Session& s)
{
    QStringList texts;
    for (const FakeDesktop::Box& b : s.desktop.boxes)
        texts << b.text;
    return texts;
}

// A window of its own taking the activation from the main window and handing it back, as a
// message box does.
void takeActivation(QWidget* main)
{
    QMessageBox other(QMessageBox::NoIcon, "Fascicolario", "another window", QMessageBox::Ok);
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    other.close();
    main->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), main);
}

} // namespace

// Stands in for the desktop's handler of an address scheme and keeps what it is given.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

class TestViewing : public QObject {
    Q_OBJECT

    // A session over the three records above, on the view screen.
    static void openView(Session& s, bool english = true, const QList<Record>& records = catalogue)
    {
        writeCatalogue(s.db(), records);
        s.start();
        if (english)
            s.switchToEnglish();
        s.openViewScreen();
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void opensAtTheFirstRecordInCategoryOrder()
    {
        Session s;
        openView(s);
        auto* grid = s.get<QTableView>("DBGrid1");
        QCOMPARE(shownCategories(s), (QStringList{"Lavoro", "Mare", "Musica"}));
        QCOMPARE(grid->model()->columnCount(), 5);
        QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QString("Note"));
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QString("File"));
        QCOMPARE(grid->model()->index(2, 3).data().toString(), QString("note on\ntwo lines"));
        QCOMPARE(grid->currentIndex().row(), 0);
        QVERIFY(!grid->model()->headerData(0, Qt::Vertical).toString().isEmpty());
        QVERIFY(grid->model()->headerData(1, Qt::Vertical).toString().isEmpty());
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString("Lavoro"));
        QCOMPARE(s.get<QLineEdit>("DBEdit2")->text(), QString("Bianchi"));
        QCOMPARE(s.get<QLineEdit>("DBEdit4")->text(), QString("contratto"));
        QCOMPARE(s.get<QLineEdit>("DBEdit6")->text(), QString("/work/b.pdf"));
        QVERIFY(grid->columnWidth(4) > grid->columnWidth(0));
        QVERIFY(grid->columnWidth(0) > grid->columnWidth(3));
        // the user moves with the mouse: the detail boxes follow
        const QRect cell = grid->visualRect(grid->model()->index(2, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(s.get<QPlainTextEdit>("DBMemo2")->toPlainText(), QString("note on\ntwo lines"));
        // no key edits or deletes
        QTest::keyClick(grid, Qt::Key_Delete);
        QTest::keyClick(grid, Qt::Key_F2);
        QCOMPARE(s.store().totalCount(), 3);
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
        QCOMPARE(readCatalogue(s.db()), (QList<Record>{catalogue[0], catalogue[1]})); // at once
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
        for (const auto& [key, category] : steps) {
            QTest::keyClick(navigator, key);
            QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), category);
        }
        QCOMPARE(s.store().totalCount(), 3);
        QVERIFY(s.desktop.boxes.isEmpty());
    }

    void pickingALetterShowsItsCategories()
    {
        Session s("Lavoro\r\nMare\r\nMusica\r\n");
        openView(s);
        s.pick("ComboBox1", "M", QString());
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(shownCategories(s), (QStringList{"Mare", "Musica"}));
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString("Mare"));
        QCOMPARE(s.get<QComboBox>("ComboBox1")->currentIndex(), -1);
        QCOMPARE(s.get<QComboBox>("ComboBox1")->currentText(), QString());
        // leaving the screen ends the search
        s.backToMainPanel();
        s.openViewScreen();
        QCOMPARE(shownCategories(s), (QStringList{"Lavoro", "Mare", "Musica"}));
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString("Lavoro"));
    }

    void everyKindOfPickSearches_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("how");
        for (const char* box : {"ComboBox1", "ComboBox2"})
            for (const char* how : {"list", "arrow key", "wheel"})
                QTest::addRow("%s, %s", box, how) << box << how;
    }
    void everyKindOfPickSearches()
    {
        QFETCH(QString, box);
        QFETCH(QString, how);
        Session s("Arte\r\nLavoro\r\n", "Alfieri\r\nRossi\r\n");
        openView(s, true, {record("Lavoro", "Rossi"), record("Arte", "Alfieri")});
        auto* combo = s.get<QComboBox>(qPrintable(box));
        combo->setFocus();
        if (how == "list") {
            s.pick(qPrintable(box), "A", QString());
        } else if (how == "arrow key") {
            QTest::keyClick(combo, Qt::Key_Down); // from no item to the first, A
        } else {
            const QPointF at(5, 5);
            QWheelEvent wheel(at, combo->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(combo, &wheel);
        }
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(shownCategories(s), QStringList{"Arte"});
        QCOMPARE(combo->currentText(), QString());
        QCOMPARE(combo->currentIndex(), -1);
    }

    void searchesThatFindNothing_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed"); // empty: pick Q from the list
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("duringMessage"); // the box's text, then its selected item
        QTest::addColumn<QString>("left");
        QTest::newRow("picked Q") << true << "ComboBox1" << QString() << "Q not found  "
                                  << "Q|Q"
                                  << "";
        // auto-completion selects the item of the letter, whatever its case, but the search
        // is for the letter as typed
        QTest::newRow("typed lower-case m") << true << "ComboBox1"
                                            << "m"
                                            << "m not found  "
                                            << "m|M"
                                            << "";
        QTest::newRow("in Italian") << false << "ComboBox2"
                                    << "z"
                                    << "z  non trovato "
                                    << "z|"
                                    << "z";
        QTest::newRow("quote and wildcards") << true << "ComboBox2"
                                             << "'%_["
                                             << "'%_[ not found  "
                                             << "'%_[|"
                                             << "'%_[";
    }
    void searchesThatFindNothing()
    {
        QFETCH(bool, english);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, duringMessage);
        QFETCH(QString, left);
        Session s;
        openView(s, english);
        auto* combo = s.get<QComboBox>(qPrintable(box));
        QString seen;
        s.desktop.whileShown = [&] {
            seen = combo->currentText() + '|' + combo->itemText(combo->currentIndex());
        };
        if (typed.isEmpty())
            s.pick(qPrintable(box), "Q", QString());
        else
            QTest::keyClicks(combo, typed);
        QCOMPARE(s.desktop.boxes.size(), typed.size() > 1 ? int(typed.size()) : 1);
        const FakeDesktop::Box last = s.desktop.boxes.last();
        QCOMPARE(last.kind, FakeDesktop::Kind::Error);
        QCOMPARE(last.caption, QString("Error"));
        QCOMPARE(last.text, message);
        QCOMPARE(seen, duringMessage);
        QCOMPARE(shownCategories(s), (QStringList{"Lavoro", "Mare", "Musica"}));
        QVERIFY(!s.store().filtered());
        QCOMPARE(combo->currentText(), left);
        QCOMPARE(combo->currentIndex(), -1);
    }

    void typingSearchesAtOnceAndEmptyingSearchesForNothing()
    {
        Session s;
        openView(
            s, true,
            {record("A", "Rossi"), record("B", "Verdi"), record("C", "Russo"), record("D", "*")});
        auto* box = s.get<QComboBox>("ComboBox2");
        QTest::keyClicks(box, "R");
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(shownCategories(s), (QStringList{"A", "C"}));
        QCOMPARE(box->currentText(), QString("R"));
        QTest::keyClick(box, Qt::Key_Backspace); // the empty text finds only "*"
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(shownCategories(s), QStringList{"D"});
        s.showAllRecords();
        QCOMPARE(shownCategories(s), (QStringList{"A", "B", "C", "D"}));
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString("A"));
    }

    void matchesAreFoundWhateverTheCategoryList()
    {
        // Mare is no longer in the category list, but its records are still found.
        Session s("Lavoro\r\nMusica\r\n");
        openView(s);
        s.pick("ComboBox1", "M", QString());
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(shownCategories(s), (QStringList{"Mare", "Musica"}));
    }

    void openingTheCurrentFile()
    {
        Session s;
        openView(s);
        s.openFile();
        QCOMPARE(s.desktop.opened, QStringList{"/work/b.pdf"});
        // a double click anywhere in the grid, its titles included, does the same
        auto* grid = s.get<QTableView>("DBGrid1");
        QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, {20, 5});
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, {20, 5});
        QCOMPARE(s.desktop.opened.size(), 3);
        s.desktop.openResult = false;
        s.openFile();
        expectAppError(s, "File doesn't exist or corrupted.");
        s.switchToItalian();
        s.openFile();
        expectAppError(s, "File inesistente o corrotto.");
    }

    void aLongOrRelativePathOpensTheFileItNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("opened"); // under the catalogue's folder when relative
        const QString deep = "/archive/" + QString(190, u'd') + "/letter.pdf";
        QTest::newRow("200 characters") << deep << deep;
        QTest::newRow("relative") << "docs/letter.pdf"
                                  << "docs/letter.pdf";
    }
    void aLongOrRelativePathOpensTheFileItNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        Session s;
        openView(s, true, {record("A", "", "", "", stored)});
        s.openFile();
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(s.desktop.opened,
                 QStringList{QDir::isRelativePath(opened) ? s.exeDir.filePath(opened) : opened});
    }

    void openingWithoutAFile_data()
    {
        QTest::addColumn<QList<Record>>("records");
        QTest::newRow("empty catalogue") << QList<Record>{};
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
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(s.desktop.opened, QStringList{path});
        // the real opener hands the desktop one local file address of exactly that path
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        const auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        QtDesktop real;
        QVERIFY(real.openPath(s.desktop.opened.constFirst()));
        QCOMPARE(catcher.urls.size(), 1);
        QVERIFY(catcher.urls[0].isLocalFile());
        QCOMPARE(catcher.urls[0].toLocalFile(), path);
        // and no part of the name was run, where a shell would have run it
        for (const QString& where : {dir.path(), QDir::currentPath()})
            for (const char* name : {"pwned", "pwned2", "pwned3"})
                QVERIFY2(!QFile::exists(QDir(where).filePath(name)), name);
    }

    // Typed into the addressee box, which keeps what is typed; each character typed is a search.
    void searchTextsAreTakenLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found"); // empty: all records again
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("star") << "*" << QStringList{"*Star"} << QStringList{};
        QTest::newRow("brackets") << "[a" << QStringList{"[a]x"} << QStringList{};
        QTest::newRow("percent") << "100%" << QStringList{"100%"} << QStringList{};
        QTest::newRow("percent is no wildcard")
            << "a%" << QStringList{} << QStringList{"a% not found  "};
        QTest::newRow("underscore") << "a_" << QStringList{"a_b"} << QStringList{};
        QTest::newRow("quote") << "O'" << QStringList{"O'Brien"} << QStringList{};
        QTest::newRow("accented capital")
            << QString::fromUtf8("È") << QStringList{QString::fromUtf8("Èlite")} << QStringList{};
        QTest::newRow("accented small is another letter")
            << QString::fromUtf8("è") << QStringList{}
            << QStringList{QString::fromUtf8("è not found  ")};
    }
    void searchTextsAreTakenLiterally()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        QFETCH(QStringList, messages);
        Session s;
        QList<Record> records;
        for (const char* c :
             {"*Star", "[a]x", "100%", "a_b", "aXb", "O'Brien", "\u00c8lite", "Elite"})
            records << record(QString::fromUtf8(c), QString::fromUtf8(c));
        openView(s, true, records);
        auto* box = s.get<QComboBox>("ComboBox2");
        box->setFocus();
        for (const QChar c : typed) // as typed on a keyboard, one character at a time
            QTest::sendKeyEvent(QTest::Click, box->lineEdit(), Qt::Key_unknown, QString(c), {});
        QCOMPARE(box->currentText(), typed);
        QCOMPARE(boxTexts(s), messages);
        if (found.isEmpty())
            QCOMPARE(shownCategories(s).size(), records.size());
        else
            QCOMPARE(shownCategories(s), found);
    }

    void returnInASearchBoxSearchesNothingMore_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("left");
        QTest::newRow("lower-case letter by category") << "ComboBox1"
                                                       << "m" << 1 << "";
        QTest::newRow("letter by addressee") << "ComboBox2"
                                             << "R" << 0 << "R";
    }
    void returnInASearchBoxSearchesNothingMore()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, messages);
        QFETCH(QString, left);
        Session s;
        openView(s, true,
                 {record("Mare", "Rossi"), record("Musica", "Verdi"), record("Lavoro", "Russo")});
        auto* combo = s.get<QComboBox>(qPrintable(box));
        QTest::keyClicks(combo, typed);
        const QStringList shown = shownCategories(s);
        QTest::keyClick(combo, Qt::Key_Return);
        QTest::keyClick(combo, Qt::Key_Enter);
        QCOMPARE(s.desktop.boxes.size(), messages);
        QCOMPARE(combo->currentText(), left);
        QCOMPARE(shownCategories(s), shown);
    }

    // Only a pick from the list or an edit of the text searches. What merely ends the typing
    // (leaving the box, a box or another window taking the activation, Return, the list opened
    // and closed) searches nothing more: the record the user moved to stays current, and no
    // second message follows. Every message box here takes the activation as a real one does.
    void aSearchRunsOnlyOnAPickOrAnEdit_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("moves"); // the navigator's next button, pressed after the search
        QTest::addColumn<QString>("then");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("left");    // the box's text at the end
        QTest::addColumn<QString>("current"); // the current record's file at the end
        QTest::addColumn<int>("inView");
        for (const char* then : {"Tab", "click Button13", "other window", "Return", "list"}) {
            // three addressees begin with R; the navigator goes on to the third
            QTest::addRow("R by addressee, %s", then) << "ComboBox2"
                                                      << "R" << 2 << then << QStringList{} << "R"
                                                      << "/r3" << 3;
            QTest::addRow("Q by addressee, %s", then)
                << "ComboBox2"
                << "Q" << 0 << then << QStringList{"Q not found  "} << "Q"
                << "/r1" << 6;
            // the letter selects the item M, but only "mare" begins with m
            QTest::addRow("m by category, %s", then) << "ComboBox1"
                                                     << "m" << 0 << then << QStringList{} << ""
                                                     << "/m" << 1;
            QTest::addRow("q by category, %s", then)
                << "ComboBox1"
                << "q" << 0 << then << QStringList{"q not found  "} << ""
                << "/r1" << 6;
        }
    }
    void aSearchRunsOnlyOnAPickOrAnEdit()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, moves);
        QFETCH(QString, then);
        QFETCH(QStringList, messages);
        QFETCH(QString, left);
        QFETCH(QString, current);
        QFETCH(int, inView);
        Session s("Arte\r\nLavoro\r\nmare\r\nMusica\r\n");
        openView(s, true,
                 {record("Arte", "Rossi", "", "", "/r1"), record("Lavoro", "Russo", "", "", "/r2"),
                  record("Lavoro", "Rizzi", "", "", "/r3"), record("mare", "Verdi", "", "", "/m"),
                  record("Musica", "Bianchi", "", "", "/mu"),
                  record("Musica", "Neri", "", "", "/n")});
        s.desktop.whileShown = [&s] { takeActivation(s.form.get()); };
        auto* combo = s.get<QComboBox>(qPrintable(box));
        combo->setFocus();
        QTest::keyClicks(combo, typed);
        for (int i = 0; i < moves; ++i)
            s.click("Next");
        QCOMPARE(QApplication::focusWidget(), combo);

        QSignalSpy searches(&s.store(), &RecordStore::wasReset);
        if (then == "Tab") {
            QTest::keyClick(combo, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != combo);
        } else if (then == "click Button13") {
            s.openFile();
            QCOMPARE(s.desktop.opened, QStringList{current});
        } else if (then == "other window") {
            takeActivation(s.form.get());
        } else if (then == "Return") {
            QTest::keyClick(combo, Qt::Key_Return);
            QTest::keyClick(combo, Qt::Key_Enter);
        } else if (then == "list") {
            combo->showPopup();
            QTRY_VERIFY(combo->view()->isVisible());
            QTest::keyClick(combo->view(), Qt::Key_Escape);
            QTRY_VERIFY(!combo->view()->isVisible());
        }
        QCOMPARE(searches.count(), 0);
        QCOMPARE(boxTexts(s), messages);
        QCOMPARE(combo->currentText(), left);
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(s.get<QLineEdit>("DBEdit6")->text(), current);
        QCOMPARE(s.store().count(), inView);
    }
};

QTEST_MAIN(TestViewing)
#include "tst_viewing.moc"
