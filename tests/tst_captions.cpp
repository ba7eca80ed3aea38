#include "tests/Session.h"
#include "ui/common/Widgets.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <memory>
#include <vector>

using namespace TestSupport;

namespace {

// What the user sees of an object: the text of its kind, or its tooltip.
QString shown(const Session& s, const QString& object, bool tooltip)
{
    if (object.startsWith("ClientDataSet1")) {
        const int column = QStringList{"Categoria", "Destinatario", "Oggetto"}.indexOf(
            object.mid(QString("ClientDataSet1").size()));
        return s.get<QTableView>("DBGrid1")->model()->headerData(column, Qt::Horizontal).toString();
    }
    if (auto* action = s.form->findChild<QAction*>(object))
        return action->text();
    if (auto* menu = s.form->findChild<QMenu*>(object))
        return menu->title();
    QWidget* w = s.get<QWidget>(qPrintable(object));
    if (tooltip)
        return w->toolTip();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    return {};
}

struct Expected {
    const char* object;
    bool tooltip;
    const char* english;
    const char* italian;
};

// Every translated text, exactly as the user must see it.
const Expected table[] = {
    {"Authr1", false, "&Author info", "&info autore"},
    {"Fascicolarioinfo1", false, "&Fascicolario info ", "&info Fascicolario"},
    {"Label15", true, "Click here to select a file", "Clicca qui per selezionare un file"},
    {"Lingua1", false, "&Options", "&Opzioni"},
    {"Label6", false, "Insert Category", "Inserisci una categoria"},
    {"Label9", false, "Insert Records", "Inserisci records"},
    {"Label8", false, "Insert Address", "Inserisci destinatario"},
    {"Label11", false, "View all records", "Visualizza tutti i records"},
    {"Label16", false, "Close", "Chiudi"},
    {"FrmInsCat", false, "Category add", "Aggiunte Categoria"},
    {"Button3", false, "&Add", "&Aggiungi"},
    {"Button4", false, "&Delete", "&Elimina"},
    {"Button9", false, "&Main menu", "&Pannello principale"},
    {"FrmIndDest", false, "Addresse add", "Aggiunte Destinatario"},
    {"Button5", false, "&Add", "&Aggiungi"},
    {"Button6", false, "&Delete", "&Elimina"},
    {"Button11", false, "&Main menu", "&Pannello principale"},
    {"Label15", false, "&Select a file", "&Seleziona un file"},
    {"Label1", false, "&Category", "&Categoria"},
    {"Label2", false, "&Addresse", "&Destinatario"},
    {"Label3", false, "&Subject", "&Oggetto"},
    {"Label4", false, "&Note", "&Note"},
    {"Button7", false, "&Save", "&Salva"},
    {"Button2", false, "&Cancel", "&Cancella"},
    {"Button14", false, "&Main menu", "&Pannello principale"},
    {"ClientDataSet1Categoria", false, "Category", "Categoria"},
    {"ClientDataSet1Destinatario", false, "Addresse", "Destinatario"},
    {"ClientDataSet1Oggetto", false, "Subject", "Oggetto"},
    {"GroupBox1", false, "View records", "Visualizza i records "},
    {"Category", false, "Category ", "Categoria "},
    {"Edit3", false, "Addresse ", "Destinatario "},
    {"Edit4", false, "Subject ", "Oggetto "},
    {"Label18", false, "Search panel", "Pannello di ricerca "},
    {"Label12", false, "Search by Category", "Ricerca per categoria "},
    {"Label10", false, "Search by Addresse", "Ricerca per destinatario "},
    {"Button1", false, "&All records", "&Tutti i records "},
    {"Button13", false, "&Open file", "&Apri il file "},
    {"Button10", false, "&Main menu", "&Pannello principale "},
    {"Button1", true, "Reset the search", "Resetta la ricerca "},
};

// Texts that are the same in both languages and never change.
const Expected fixed[] = {
    {"File1", false, "&File", "&File"},
    {"Close1", false, "&Close", "&Close"},
    {"Italiano1", false, "Italiano", ""},
    {"Inglese1", false, "Inglese", ""},
    {"N1", false, "&?", "&?"},
    {"Help1", false, "Help", "Help"},
    {"Edit5", false, "File", "File"},
    {"Edit6", false, "Note", "Note"},
};

void openEveryScreen(Session& s)
{
    s.openCategoryScreen();
    s.backToMainPanel();
    s.openAddresseeScreen();
    s.backToMainPanel();
    s.openInsertScreen();
    s.backToMainPanel();
    s.openViewScreen();
    s.backToMainPanel();
}

void startIn(Session& s, bool english)
{
    if (english)
        runSql(s.lng(), "CREATE TABLE language (\"1\" TEXT, \"2\" INTEGER);"
                        "INSERT INTO language VALUES (NULL, 1);");
    s.start();
}

} // namespace

class TestCaptions : public QObject {
    Q_OBJECT

    // Per language, a window started in it, as remembered from the last run, and one started in
    // the other language and switched to it; each with every screen opened once before. Made
    // once for all the rows of the table.
    std::vector<std::unique_ptr<Session>> sessions; // let go in the reverse of the order made
    Session* remembered[2] = {};
    Session* switched[2] = {};

    Session& newSession()
    {
        sessions.push_back(std::make_unique<Session>());
        return *sessions.back();
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName("Fascicolario");
        for (bool english : {false, true}) {
            Session& r = newSession();
            startIn(r, english);
            openEveryScreen(r);
            remembered[english] = &r;
            Session& s = newSession();
            startIn(s, !english);
            openEveryScreen(s);
            english ? s.switchToEnglish() : s.switchToItalian();
            switched[english] = &s;
        }
    }
    void cleanupTestCase()
    {
        while (!sessions.empty()) // each puts back the current directory it found
            sessions.pop_back();
    }

    void everyTextInBothLanguages_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("object");
        QTest::addColumn<bool>("tooltip");
        QTest::addColumn<QString>("text");
        for (bool english : {false, true})
            for (const Expected& e : table)
                QTest::addRow("%s %s%s", english ? "en" : "it", e.object, e.tooltip ? " tip" : "")
                    << english << QString(e.object) << e.tooltip
                    << QString::fromUtf8(english ? e.english : e.italian);
    }
    void everyTextInBothLanguages()
    {
        QFETCH(bool, english);
        QFETCH(QString, object);
        QFETCH(bool, tooltip);
        QFETCH(QString, text);
        // as remembered from the last run
        QCOMPARE(shown(*remembered[english], object, tooltip), text);
        // and as switched to in this run
        QCOMPARE(shown(*switched[english], object, tooltip), text);
    }

    // A row whose object its screen does not have (a name mistyped, a control renamed or moved
    // to another screen) would be passed over without a word: applying such a row warns, and
    // here every row is applied, by the screen that holds its control, in both languages.
    void everyRowNamesAControlThatTakesIt()
    {
        QTest::failOnWarning(QRegularExpression("caption row"));
        Session s;
        s.start();
        openEveryScreen(s);
        s.switchToEnglish();
        openEveryScreen(s);
        s.switchToItalian();
    }

    void fixedTextsNeverChange()
    {
        Session s;
        s.start();
        for (bool english : {true, false}) {
            english ? s.switchToEnglish() : s.switchToItalian();
            openEveryScreen(s);
            for (const Expected& e : fixed)
                QCOMPARE(shown(s, e.object, false), QString(e.english));
            auto* grid = s.get<QTableView>("DBGrid1");
            QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QString("Note"));
            QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QString("File"));
        }
    }

    void aFirstStartIsItalian()
    {
        Session s;
        s.start();
        QCOMPARE(s.get<QMenu>("Lingua1")->title(), QString("&Opzioni"));
        QVERIFY(!s.get<QAction>("Italiano1")->isEnabled());
        QVERIFY(s.get<QAction>("Inglese1")->isEnabled());
        QStringList links;
        for (const char* l : {"Label6", "Label9", "Label8", "Label11", "Label16"})
            links << s.get<QLabel>(l)->text();
        QCOMPARE(links,
                 (QStringList{"Inserisci una categoria", "Inserisci records",
                              "Inserisci destinatario", "Visualizza tutti i records", "Chiudi"}));
    }

    void switchingRenamesTheOpenScreenAtOnce()
    {
        Session s;
        writeCatalogue(s.db(), {record("Lavoro")});
        s.start();
        s.openViewScreen();
        auto* grid = s.get<QTableView>("DBGrid1");
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("Categoria"));
        s.get<QLineEdit>("Edit5")->setText("changed by the user");
        s.switchToEnglish();
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("Category"));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("Addresse"));
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QString("Subject"));
        QCOMPARE(s.get<QPushButton>("Button13")->text(), QString("&Open file"));
        QCOMPARE(s.get<QLineEdit>("Category")->text(), QString("Category "));
        QCOMPARE(s.get<QLineEdit>("Edit5")->text(), QString("changed by the user"));
        QVERIFY(s.get<QAction>("Italiano1")->isEnabled());
        QVERIFY(!s.get<QAction>("Inglese1")->isEnabled());
        // the hidden screens too
        QCOMPARE(s.get<QGroupBox>("FrmInsCat")->title(), QString("Category add"));
        s.switchToItalian();
        QCOMPARE(s.get<QGroupBox>("FrmInsCat")->title(), QString("Aggiunte Categoria"));
        QCOMPARE(s.get<QPushButton>("Button13")->text(), QString("&Apri il file "));
    }

    // Captions go on a screen when the window shows it, not whenever the system shows the window
    // again: a title box the user typed in keeps it over a minimise and restore.
    void aWindowShownAgainKeepsWhatWasTypedInTheTitles()
    {
        Session s;
        s.start();
        s.openViewScreen();
        auto* title = s.get<QLineEdit>("Edit3");
        title->setText("typed");
        s.form->hide();
        s.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
        QCOMPARE(title->text(), QString("typed"));
        s.click(
            "Button10"); // the main panel, then the view screen again: its captions are put back
        s.openViewScreen();
        QCOMPARE(title->text(), QString("Destinatario "));
    }
};

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
