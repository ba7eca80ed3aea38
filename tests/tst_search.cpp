// The view screen's searches by first letter: when they run, what they find, what they say.
#include "tests/Session.h"
#include "tests/ViewFixture.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableView>

using namespace TestSupport;
using namespace ViewFixture;

class TestSearch : public QObject {
    Q_OBJECT

private slots:
    // initTestCase runs once before the first test function.
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void pickingALetterShowsItsCategories()
    {
        // The first argument is the category list text, one name per line with CRLF ends.
        Session s("Lavoro\r\nMare\r\nMusica\r\n");
        openView(s);
        s.pick("ComboBox1", "M", QString());
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(shownCategories(s), (QStringList{"Mare", "Musica"}));
        // The first matching record becomes current, so the category field shows Mare.
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString("Mare"));
        // After a search the box is emptied: no item selected and no text, ready for the next
        // letter.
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
        // Two boxes times three ways of picking gives six rows.
        for (const char* box : {"ComboBox1", "ComboBox2"})
            for (const char* how : {"list", "arrow key", "wheel"})
                QTest::addRow("%s, %s", box, how) << box << how;
    }
    void everyKindOfPickSearches()
    {
        QFETCH(QString, box);
        QFETCH(QString, how);
        Session s("Arte\r\nLavoro\r\n", "Alfieri\r\nRossi\r\n");
        // The records are given out of order; only Arte begins with A in either box.
        openView(s, true, {record("Lavoro", "Rossi"), record("Arte", "Alfieri")});
        auto* combo = s.get<QComboBox>(qPrintable(box));
        combo->setFocus();
        if (how == "list") {
            s.pick(qPrintable(box), "A", QString());
        } else if (how == "arrow key") {
            QTest::keyClick(combo, Qt::Key_Down); // from no item to the first, A
        } else {
            // An angle delta of -120 is one wheel notch downward, which moves the box from no item
            // to the first.
            const QPointF at(5, 5);
            QWheelEvent wheel(at, combo->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(combo, &wheel);
        }
        // However the letter is picked, the result is the same: no message, only Arte shown, and
        // the box cleared.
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
        // The "duringMessage" text joins the box's text and its selected item's text with a bar.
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
        // With no item for z in the addressee box, the selected item text is empty; this box keeps
        // the typed text afterwards.
        QTest::newRow("in Italian") << false << "ComboBox2"
                                    << "z"
                                    << "z  non trovato "
                                    << "z|"
                                    << "z";
        // The quote and pattern characters must be searched as plain text. Four characters typed
        // make four searches, each failing with its own message.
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
        // whileShown runs while the message box is up, catching the box's state at that moment;
        // itemText of index -1 is empty.
        s.desktop.whileShown = [&] {
            seen = combo->currentText() + '|' + combo->itemText(combo->currentIndex());
        };
        if (typed.isEmpty())
            s.pick(qPrintable(box), "Q", QString());
        else
            QTest::keyClicks(combo, typed);
        // Each typed character runs one search, and a pick from the list runs one. So "'%_["
        // expects 4 messages, while "m" or a picked Q expects 1.
        QCOMPARE(s.desktop.boxes.size(), typed.size() > 1 ? int(typed.size()) : 1);
        const FakeDesktop::Box last = s.desktop.boxes.last();
        QCOMPARE(last.kind, FakeDesktop::Kind::Error);
        QCOMPARE(last.caption, QString("Error"));
        QCOMPARE(last.text, message);
        QCOMPARE(seen, duringMessage);
        // A search that finds nothing leaves the view unfiltered, with every record shown.
        QCOMPARE(shownCategories(s), (QStringList{"Lavoro", "Mare", "Musica"}));
        QVERIFY(!s.store().view().filtered());
        // The category box ends empty, while the addressee box keeps what was typed.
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
        // Showing all records ends the search, and the first record becomes current.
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

    // Typed into the addressee box, which keeps what is typed; each character typed is a search.
    void searchTextsAreTakenLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found"); // empty: all records again
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("star") << "*" << QStringList{"*Star"} << QStringList{};
        QTest::newRow("brackets") << "[a" << QStringList{"[a]x"} << QStringList{};
        QTest::newRow("percent") << "100%" << QStringList{"100%"} << QStringList{};
        // With % taken as a wildcard, "a%" would match a_b and aXb. Taken literally it matches
        // nothing, so a message shows and all records come back.
        QTest::newRow("percent is no wildcard")
            << "a%" << QStringList{} << QStringList{"a% not found  "};
        // Only a_b is found, not aXb, so _ is no single-character wildcard.
        QTest::newRow("underscore") << "a_" << QStringList{"a_b"} << QStringList{};
        QTest::newRow("quote") << "O'" << QStringList{"O'Brien"} << QStringList{};
        // Only Èlite is found, not Elite: the accent is part of the letter.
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
        // Each record's category and addressee are the same text, so shownCategories lists which
        // addressees matched.
        for (const char* c :
             {"*Star", "[a]x", "100%", "a_b", "aXb", "O'Brien", "\u00c8lite", "Elite"})
            records << record(QString::fromUtf8(c), QString::fromUtf8(c));
        openView(s, true, records);
        auto* box = s.get<QComboBox>("ComboBox2");
        box->setFocus();
        for (const QChar c : typed) // as typed on a keyboard, one character at a time
            QTest::sendKeyEvent(QTest::Click, box->lineEdit(), Qt::Key_unknown, QString(c), {});
        QCOMPARE(box->currentText(), typed);
        // Each character typed is a search, so a failure partway shows its message once, as the
        // letters typed so far.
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
        // Lower-case m by category finds nothing among Mare, Musica and Lavoro, giving one message
        // and an emptied box; R by addressee finds Rossi and Russo with no message.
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
        // The shown records are taken before Return and Enter, which must leave them, and the
        // message count, unchanged.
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
        // Five endings times four searches gives twenty rows.
        for (const char* then : {"Tab", "click Button13", "other window", "Return", "list"}) {
            // three addressees begin with R; the navigator goes on to the third
            QTest::addRow("R by addressee, %s", then) << "ComboBox2"
                                                      << "R" << 2 << then << QStringList{} << "R"
                                                      << "/r3" << 3;
            // Q finds nothing, so all six records stay in view and the first, /r1, stays current.
            QTest::addRow("Q by addressee, %s", then)
                << "ComboBox2"
                << "Q" << 0 << then << QStringList{"Q not found  "} << "Q"
                << "/r1" << 6;
            // the letter selects the item M, but only "mare" begins with m
            QTest::addRow("m by category, %s", then) << "ComboBox1"
                                                     << "m" << 0 << then << QStringList{} << ""
                                                     << "/m" << 1;
            // As with Q, q finds nothing and the view keeps all six records with /r1 current.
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
        // mare is lower case here so that typing m selects the item M but finds only the record
        // mare.
        Session s("Arte\r\nLavoro\r\nmare\r\nMusica\r\n");
        // files that are there, so that Open File opens them
        const QString root = s.workDir.path();
        // The files are created empty, so that opening one can succeed.
        for (const char* name : {"/r1", "/r2", "/r3", "/m", "/mu", "/n"})
            touch(root + name);
        // The expected file is made absolute to match the paths given to the records.
        current.prepend(root);
        openView(s, true,
                 {record("Arte", "Rossi", "", "", root + "/r1"),
                  record("Lavoro", "Russo", "", "", root + "/r2"),
                  record("Lavoro", "Rizzi", "", "", root + "/r3"),
                  record("mare", "Verdi", "", "", root + "/m"),
                  record("Musica", "Bianchi", "", "", root + "/mu"),
                  record("Musica", "Neri", "", "", root + "/n")});
        // Each message box takes the activation from the form, as a real one does.
        s.desktop.whileShown = [&s] { takeActivation(s.form.get()); };
        auto* combo = s.get<QComboBox>(qPrintable(box));
        combo->setFocus();
        QTest::keyClicks(combo, typed);
        for (int i = 0; i < moves; ++i)
            s.click("Next");
        // Focus must still be on the box after the search and the moves, so the ending below
        // starts from the typing state.
        QCOMPARE(QApplication::focusWidget(), combo);

        // Spying starts only after the search; any reset of the view from here on would be a
        // second search.
        QSignalSpy searches(&s.store().view(), &RecordView::wasReset);
        if (then == "Tab") {
            QTest::keyClick(combo, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != combo);
        } else if (then == "click Button13") {
            s.openFile();
            QTRY_COMPARE(s.desktop.opened, QStringList{current});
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
        // No ending runs a search, so the messages are only those of the typing, and the box text,
        // the current record and the view's count are the ones it left.
        QCOMPARE(searches.count(), 0);
        QCOMPARE(boxTexts(s), messages);
        QCOMPARE(combo->currentText(), left);
        QCOMPARE(combo->currentIndex(), -1);
        // DBEdit6 shows the file of the current record, the one the navigator moved to.
        QCOMPARE(s.get<QLineEdit>("DBEdit6")->text(), current);
        QCOMPARE(s.store().view().count(), inView);
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
