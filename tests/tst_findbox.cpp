// The view screen's find box: every word typed, anywhere in a record.
#include "tests/Session.h"
#include "ui/common/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QReadWriteLock>
#include <QTableView>

using namespace TestSupport;

namespace {

// Four records, given as category, a name, subject, note and path, judging by how the tests read
// them back. Both "Rossi Mario" and "mario" hold the word "mario", and two paths hold "/work/".
const QList<Record> catalogue{
    record("Musica", "Rossi Mario", "concerto", "Perché no?", "/music/a.mp3"),
    record("Lavoro", "Bianchi", "contratto", "firmato", "/work/b.pdf"),
    record("Mare", "Verdi", "spiaggia", "", "/sea/c.jpg"),
    record("Lavoro", "mario", "ferie", "", "/work/d.txt"),
};

// Returns the grid's cells in column f, top to bottom, as the view's model holds them now. Call it
// only after the search has finished, or it reads an older result.
QStringList shown(const Session& s, Field f = Field::Categoria)
{
    auto* grid = s.get<QTableView>("DBGrid1");
    QStringList list;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        list << grid->model()->index(row, fieldIndex(f)).data().toString();
    return list;
}

} // namespace

// Each test builds its own Session, so no state is carried from one test to the next.
class TestFindBox : public QObject {
    Q_OBJECT

    static QLineEdit* openView(Session& s, bool english = true)
    {
        // The records are written before the session starts, so the view opens on them.
        writeCatalogue(s.db(), catalogue);
        s.start();
        if (english)
            s.trigger("Inglese1");
        s.click("Label11");
        return s.get<QLineEdit>("FindBox");
    }
    // The typing starts a search, and the search may end later. waitForFind lets it finish, and
    // processEvents then lets its result reach the grid before anything checks it.
    static void type(Session& s, QLineEdit* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
        s.store().view().waitForFind();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void typedWordsNarrowTheGrid_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("subjects"); // in category order
        QTest::newRow("a word of the note, without its accent")
            << "perche" << QStringList{"concerto"};
        // "MARIO" matches "Rossi Mario" in Musica and "mario" in Lavoro. Sorted by category,
        // Lavoro comes first, so the subjects read ferie, then concerto.
        QTest::newRow("capitals find small letters") << "MARIO" << QStringList{"ferie", "concerto"};
        // Both words must match, but in any fields. Record 4 has "mario" as its name and "/work/"
        // in its path. Record 2 has "/work/" but no "mario", so only ferie is left.
        QTest::newRow("every word, in any field") << "mario work" << QStringList{"ferie"};
        QTest::newRow("part of a path") << "/sea/" << QStringList{"spiaggia"};
    }
    void typedWordsNarrowTheGrid()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, subjects);
        Session s;
        QLineEdit* box = openView(s);
        type(s, box, typed);
        QCOMPARE(shown(s, Field::Oggetto), subjects);
        // the first shown record is current, and the boxes below the grid show it
        QCOMPARE(s.get<QLineEdit>("DBEdit4")->text(), subjects.first());
        QVERIFY(s.desktop.boxes.isEmpty());
        // emptying the box shows every record again
        box->selectAll();
        // Only waitForFind follows here, with no processEvents. The count must therefore already
        // be right once the search ends.
        QTest::keyClick(box, Qt::Key_Backspace);
        s.store().view().waitForFind();
        QCOMPARE(shown(s).size(), catalogue.size());
    }

    void nothingFoundIsSaidByTheBoxItself_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("tip");
        QTest::newRow("en") << true << "No record contains \"zzz\"";
        QTest::newRow("it") << false << "Nessun record contiene \"zzz\"";
    }
    void nothingFoundIsSaidByTheBoxItself()
    {
        QFETCH(bool, english);
        QFETCH(QString, tip);
        Session s;
        QLineEdit* box = openView(s, english);
        // The colour is read before any typing, so the check at the end can prove it went back to
        // what it was.
        const QColor normal = box->palette().color(QPalette::Text);
        type(s, box, "zzz");
        QCOMPARE(shown(s), QStringList{});
        QVERIFY(s.desktop.boxes.isEmpty()); // no message box
        QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(box->toolTip(), tip);
        // With no record found, no record is current, so the field boxes are empty.
        QCOMPARE(s.get<QLineEdit>("DBEdit1")->text(), QString());
        // Backspace leaves "zz", which still matches nothing. The text must stay red and not
        // flicker back to normal.
        QTest::keyClick(box, Qt::Key_Backspace); // "zz": still nothing
        s.store().view().waitForFind();
        QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::red));
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        s.store().view().waitForFind();
        QCoreApplication::processEvents();
        QCOMPARE(box->palette().color(QPalette::Text), normal);
        QVERIFY(box->toolTip() != tip);
    }

    void captionAndTipFollowTheLanguage()
    {
        Session s;
        openView(s, false);
        auto* caption = s.get<CaptionLabel>("FindLabel");
        auto* box = s.get<QLineEdit>("FindBox");
        // The session was opened in Italian, so the Italian caption and tip show first. Triggering
        // Inglese1 must change both while the screen is open.
        QCOMPARE(caption->text(), QString("Trova"));
        QCOMPARE(box->toolTip(),
                 QString("I record che contengono ogni parola scritta qui (Ctrl+F)"));
        s.trigger("Inglese1");
        QCOMPARE(caption->text(), QString("Find"));
        QCOMPARE(box->toolTip(), QString("Records that contain every word typed here (Ctrl+F)"));
        // in free space of the screen: it covers no other control
        for (QWidget* other : s.get<QWidget>("GroupBox1")
                                  ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != box && other != static_cast<QWidget*>(caption) && other->isVisible())
                QVERIFY2(!other->geometry().intersects(box->geometry()) &&
                             !other->geometry().intersects(caption->geometry()),
                         qPrintable(other->objectName()));
    }

    void ctrlFGoesToTheBoxAndEscapeEmptiesIt()
    {
        Session s;
        QLineEdit* box = openView(s);
        // Ctrl+F is pressed from a field box, not from the grid, to show it reaches the find box
        // from elsewhere on the screen.
        s.get<QWidget>("DBEdit1")->setFocus();
        QTest::keyClick(s.get<QWidget>("DBEdit1"), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(box, "mario");
        s.store().view().waitForFind();
        // "mario" is found in two of the four records.
        QCOMPARE(shown(s).size(), 2);
        QTest::keyClick(box, Qt::Key_Escape);
        s.store().view().waitForFind();
        QCOMPARE(box->text(), QString());
        QCOMPARE(shown(s).size(), catalogue.size());
    }

    void findAndLetterSearchesEndEachOther()
    {
        Session s("Lavoro\r\nMare\r\nMusica\r\n");
        QLineEdit* box = openView(s);
        // a letter search empties the find box
        type(s, box, "mario");
        // The letter search "M" keeps the categories that begin with M, so Mare and Musica are
        // shown.
        s.pick("ComboBox1", "M", QString());
        QCOMPARE(box->text(), QString());
        QCOMPARE(shown(s), (QStringList{"Mare", "Musica"}));
        // typing in the find box ends the letter search first
        type(s, box, "contratto");
        QVERIFY(!s.store().view().filtered());
        QCOMPARE(shown(s), QStringList{"Lavoro"});
        // "All records" empties it too
        s.click("Button1");
        s.store().view().waitForFind();
        QCOMPARE(box->text(), QString());
        QCOMPARE(shown(s).size(), catalogue.size());
        // leaving the screen empties it; coming back shows every record
        type(s, box, "spiaggia");
        // Button10 leaves the view screen, and the find box is emptied right away, before Label11
        // brings the screen back.
        s.click("Button10");
        QCOMPARE(box->text(), QString());
        s.click("Label11");
        s.store().view().waitForFind();
        QCOMPARE(shown(s).size(), catalogue.size());
    }

    void aDeleteOfAFoundRecordLeavesTheOthers()
    {
        Session s;
        QLineEdit* box = openView(s);
        type(s, box, "mario");
        QCOMPARE(shown(s, Field::Oggetto), (QStringList{"ferie", "concerto"}));
        // Delete acts on the current record, ferie, the first one shown. concerto stays and
        // becomes current, and the database holds one record fewer.
        s.click("Delete");
        QCOMPARE(shown(s, Field::Oggetto), QStringList{"concerto"});
        QCOMPARE(readCatalogue(s.db()).size(), catalogue.size() - 1);
        QCOMPARE(s.get<QLineEdit>("DBEdit4")->text(), QString("concerto"));
    }

    // The search of the newly typed text is held until the record current in the older result
    // is deleted: the result it then shows accounts for the delete.
    void aDeleteWhileASearchRunsIsInItsResult_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("subjects");
        // "work" found ferie and contratto. ferie is deleted while the search is held, so its
        // result must leave only contratto.
        QTest::newRow("the deleted record was found") << "work" << QStringList{"contratto"};
        QTest::newRow("found after the deleted one") << "spiaggia" << QStringList{"spiaggia"};
    }
    void aDeleteWhileASearchRunsIsInItsResult()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, subjects);
        // The probe is declared before the Session, so it is destroyed after the session and its
        // store, which still point at it.
        RecordView::FindProbe probe; // outlives the session's store
        Session s;
        QLineEdit* box = openView(s);
        s.store().view().setFindProbe(&probe);
        type(s, box, "mario");
        QCOMPARE(shown(s, Field::Oggetto), (QStringList{"ferie", "concerto"}));
        QCOMPARE(s.get<QLineEdit>("DBEdit4")->text(), QString("ferie"));
        // Holding the write side of the gate keeps the new search from finishing. The delete below
        // therefore lands while that search runs.
        QWriteLocker hold(&probe.gate); // let go at the latest before the session ends
        box->selectAll();
        QTest::keyClicks(box, typed);
        // The typed text has started a search that the gate holds, so it is still running.
        QVERIFY(s.store().view().findRunning());
        s.click("Delete");
        // The grid still shows the "mario" result, minus the deleted ferie.
        QCOMPARE(shown(s, Field::Oggetto), QStringList{"concerto"}); // the older result
        QVERIFY(s.store().view().findRunning());
        // Releasing the gate lets the held search finish, and its result must not bring back the
        // deleted record.
        hold.unlock();
        s.store().view().waitForFind();
        QCoreApplication::processEvents();
        QCOMPARE(shown(s, Field::Oggetto), subjects);
        QCOMPARE(s.get<QLineEdit>("DBEdit4")->text(), subjects.first());
        QCOMPARE(readCatalogue(s.db()).size(), catalogue.size() - 1);
    }
};

QTEST_MAIN(TestFindBox)
#include "tst_findbox.moc"
