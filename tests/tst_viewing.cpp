#include "QtDesktop.h"
#include "Session.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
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

} // namespace

class TestViewing : public QObject {
    Q_OBJECT

    // A session over the three records above, on the view screen.
    static void openView(Session& s, bool english = true, const QList<Record>& records = catalogue)
    {
        writeCatalogue(s.db(), records);
        s.start();
        if (english)
            s.trigger("Inglese1");
        s.click("Label11");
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
        s.click("Button10");
        s.click("Label11");
        QCOMPARE(shownCategories(s), (QStringList{"Lavoro", "Mare", "Musica"}));
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString("Lavoro"));
    }

    void searchesThatFindNothing_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed"); // empty: pick Q from the list
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("left");
        QTest::newRow("picked Q") << true << "ComboBox1" << QString() << "Q not found  "
                                  << "";
        QTest::newRow("typed lower-case m") << true << "ComboBox1"
                                            << "m"
                                            << "m not found  "
                                            << "m";
        QTest::newRow("in Italian") << false << "ComboBox2"
                                    << "z"
                                    << "z  non trovato "
                                    << "z";
        QTest::newRow("quote and wildcards") << true << "ComboBox2"
                                             << "'%_["
                                             << "'%_[ not found  "
                                             << "'%_[";
    }
    void searchesThatFindNothing()
    {
        QFETCH(bool, english);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, left);
        Session s;
        openView(s, english);
        if (typed.isEmpty())
            s.pick(qPrintable(box), "Q", QString());
        else
            QTest::keyClicks(s.get<QComboBox>(qPrintable(box)), typed);
        QCOMPARE(s.desktop.boxes.size(), typed.size() > 1 ? int(typed.size()) : 1);
        const FakeDesktop::Box last = s.desktop.boxes.last();
        QCOMPARE(last.kind, FakeDesktop::Kind::Error);
        QCOMPARE(last.caption, QString("Error"));
        QCOMPARE(last.text, message);
        QCOMPARE(shownCategories(s), (QStringList{"Lavoro", "Mare", "Musica"}));
        QVERIFY(!s.store().filtered());
        QCOMPARE(s.get<QComboBox>(qPrintable(box))->currentText(), left);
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
        s.click("Button1");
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
        s.click("Button13");
        QCOMPARE(s.desktop.opened, QStringList{"/work/b.pdf"});
        // a double click anywhere in the grid, its titles included, does the same
        auto* grid = s.get<QTableView>("DBGrid1");
        QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, {20, 5});
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, {20, 5});
        QCOMPARE(s.desktop.opened.size(), 3);
        s.desktop.openResult = false;
        s.click("Button13");
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].kind, FakeDesktop::Kind::AppError);
        QCOMPARE(s.desktop.boxes[0].caption, QString("Fascicolario"));
        QCOMPARE(s.desktop.boxes[0].text, QString("File doesn't exist or corrupted."));
        s.trigger("Italiano1");
        s.click("Button13");
        QCOMPARE(s.desktop.boxes[1].text, QString("File inesistente o corrotto."));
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
        s.click("Button13");
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].kind, FakeDesktop::Kind::Message);
        QCOMPARE(s.desktop.boxes[0].text, QString("No file is available"));
        QVERIFY(s.desktop.opened.isEmpty());
    }

    void pathsAreHandedOverAsTheyStand()
    {
        const QString path = "/tmp/a b\"; touch pwned; $(touch pwned2) `touch pwned3`.txt ";
        Session s;
        openView(s, true, {record("A", "", "", "", path)});
        s.click("Button13");
        QCOMPARE(s.desktop.opened, QStringList{path});
        // the real opener treats it as one missing file and runs nothing
        QtDesktop real;
        QVERIFY(!real.openPath(path));
        for (const char* f : {"pwned", "pwned2", "pwned3"})
            QVERIFY(!QFile::exists(f));
    }

    void searchTextsAreTakenLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("star") << "*" << QStringList{"*Star"};
        QTest::newRow("brackets") << "[a" << QStringList{"[a]x"};
        QTest::newRow("percent") << "100%" << QStringList{"100%"};
        QTest::newRow("underscore") << "a_" << QStringList{"a_b"};
        QTest::newRow("quote") << "O'" << QStringList{"O'Brien"};
        QTest::newRow("accented capital")
            << QString::fromUtf8("È") << QStringList{QString::fromUtf8("Èlite")};
        QTest::newRow("accented small is another letter")
            << QString::fromUtf8("è") << QStringList{};
    }
    void searchTextsAreTakenLiterally()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        Session s;
        QList<Record> records;
        for (const char* c :
             {"*Star", "[a]x", "100%", "a_b", "aXb", "O'Brien", "\u00c8lite", "Elite"})
            records << record(QString::fromUtf8(c));
        openView(s, true, records);
        auto* box = s.get<QComboBox>("ComboBox1");
        box->setFocus();
        for (const QChar c : typed) // as typed on a keyboard, one character at a time
            QTest::sendKeyEvent(QTest::Click, box->lineEdit(), Qt::Key_unknown, QString(c), {});
        QCOMPARE(box->currentText(), typed);
        if (found.isEmpty()) {
            QCOMPARE(s.desktop.boxes.size(), int(typed.size()));
            QCOMPARE(s.desktop.boxes.last().text, typed + " not found  ");
            QCOMPARE(shownCategories(s).size(), records.size());
        } else {
            QVERIFY(s.desktop.boxes.isEmpty() || s.desktop.boxes.size() < typed.size());
            QCOMPARE(shownCategories(s), found);
        }
    }

    void returnInASearchBoxSearchesNothingMore_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("messages");
        QTest::newRow("lower-case letter by category") << "ComboBox1"
                                                       << "m" << 1;
        QTest::newRow("letter by addressee") << "ComboBox2"
                                             << "R" << 0;
    }
    void returnInASearchBoxSearchesNothingMore()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, messages);
        Session s;
        openView(s, true,
                 {record("Mare", "Rossi"), record("Musica", "Verdi"), record("Lavoro", "Russo")});
        auto* combo = s.get<QComboBox>(qPrintable(box));
        QTest::keyClicks(combo, typed);
        const QStringList shown = shownCategories(s);
        QTest::keyClick(combo, Qt::Key_Return);
        QTest::keyClick(combo, Qt::Key_Enter);
        QCOMPARE(s.desktop.boxes.size(), messages);
        QCOMPARE(combo->currentText(), typed);
        QCOMPARE(shownCategories(s), shown);
    }
};

QTEST_MAIN(TestViewing)
#include "tst_viewing.moc"
