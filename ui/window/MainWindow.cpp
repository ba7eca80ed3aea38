#include "ui/window/MainWindow.h"

#include "data/AppError.h"
#include "data/find/RecordView.h"
#include "data/records/Catalogue.h"
#include "data/records/RecordCursor.h"
#include "data/store/LanguageStore.h"
#include "i18n/Messages.h"
#include "ui/common/Widgets.h"
#include "ui/exchange/CsvExchange.h"
#include "ui/info/InfoWindows.h"
#include "ui/insert/InsertScreen.h"
#include "ui/lists/NameList.h"
#include "ui/lists/NameListScreen.h"
#include "ui/screen/FieldBinder.h"
#include "ui/screen/Guard.h"
#include "ui/view/ViewScreen.h"
#include "ui/window/MainPanel.h"
#include "ui/window/ReloadOffer.h"

#include <QCheckBox>
#include <QDir>
#include <QMenuBar>
#include <QScreen>

namespace {

constexpr QRect ScreenBounds(24, 77, 879, 480);
constexpr QRect ViewBounds(8, 21, 970, 550);

// Where a window's frame goes when it first shows: centred in the screen's free area when it
// fits there; else at that area's top-left corner (a small or scaled desktop), since centred its
// title bar, menu and first columns would lie off screen, out of reach.
QPoint placeIn(QRect frame, const QRect& available)
{
    if (frame.width() > available.width() || frame.height() > available.height())
        return available.topLeft();
    frame.moveCenter(available.center());
    return frame.topLeft();
}

} // namespace

TForm1::TForm1(Catalogue& catalogue, RecordView& view, RecordCursor& cursor,
               LanguageStore& language, const QString& exeDir, Desktop& desktop, QWidget* parent)
    : QMainWindow(parent), m_catalogue(catalogue), m_view(view), m_cursor(cursor),
      ClientDataSet2(language), m_exeDir(exeDir), m_desktop(desktop)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Fascicolario"));
    setWindowIcon(appIcon());
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    DataSource1 = new FieldBinder(m_cursor, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(978, 586);
    setCentralWidget(client);
    DBCheckBox1 = makeChild<QCheckBox>(client, "DBCheckBox1", QRect(850, 0, 97, 17),
                                       QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setVisible(false);
    // a failure is told in the language the window shows when it happens
    setErrorLanguage([this] { return english(); });

    buildMenu();
    const auto english = [this] { return this->english(); };
    GroupBox2 = new MainPanel(client);
    FrmInsCat = new NameListScreen(NameListScreen::Kind::Categories, m_desktop, english, client);
    FrmIndDest = new NameListScreen(NameListScreen::Kind::Addressees, m_desktop, english, client);
    FrmIns = new InsertScreen(m_cursor, *DataSource1, m_desktop, english, client);
    GroupBox1 = new ViewScreen(m_view, m_cursor, m_catalogue, *DataSource1, m_exeDir, m_desktop,
                               english, client);
    FrmInsCat->offerIn(FrmIns->selector(Field::Categoria), *DataSource1);
    FrmIndDest->offerIn(FrmIns->selector(Field::Destinatario), *DataSource1);
    connectScreens();
    new ReloadOffer(m_catalogue, m_desktop, english, this);
    auto* exchange = new CsvExchange(m_catalogue, m_view, m_desktop, FrmInsCat->names(),
                                     FrmIndDest->names(), english, this);
    connect(GroupBox1, &ViewScreen::exportRequested, exchange, &CsvExchange::exportRecords);
    connect(GroupBox1, &ViewScreen::importRequested, exchange, &CsvExchange::importRecords);
    resize(978, 586 + menuBar()->sizeHint().height());

    // The binding of the mirror: it follows every change of the flag and reports it as its
    // click.
    auto* DataSource2 = new QObject(this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    connect(&ClientDataSet2, &LanguageStore::changed, DataSource2,
            [this](bool english) { followLanguage(english); });
}

TForm1::~TForm1()
{
    setErrorLanguage({});
}

void TForm1::start()
{
    followLanguage(ClientDataSet2.english());
    runGuarded(m_desktop, [this] { FormCreate(); });
}

bool TForm1::english() const
{
    return DBCheckBox1->isChecked();
}

void TForm1::followLanguage(bool english)
{
    if (DBCheckBox1->isChecked() == english)
        return;
    DBCheckBox1->setChecked(english);
    runGuarded(m_desktop, [this] { DBCheckBox1Click(); });
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (std::exchange(m_shown, true))
        return;
    if (const QScreen* screen = this->screen())
        move(placeIn(frameGeometry(), screen->availableGeometry()));
}

void TForm1::buildMenu()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    const auto menu = [this](const char* name, const QString& title) {
        QMenu* m = menuBar()->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    const auto item = [this](QMenu* m, const char* name, const QString& text,
                             void (TForm1::*handler)()) {
        QAction* a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connectGuarded(a, &QAction::triggered, this, m_desktop,
                       [this, handler] { (this->*handler)(); });
        return a;
    };
    QMenu* File1 = menu("File1", QStringLiteral("&File"));
    item(File1, "Close1", QStringLiteral("&Close"), &TForm1::Close1Click);
    QMenu* Lingua1 = menu("Lingua1", QStringLiteral("Lingua"));
    Italiano1 = item(Lingua1, "Italiano1", QStringLiteral("Italiano"), &TForm1::Italiano1Click);
    Inglese1 = item(Lingua1, "Inglese1", QStringLiteral("Inglese"), &TForm1::Inglese1Click);
    QMenu* N1 = menu("N1", QStringLiteral("&?"));
    item(N1, "Authr1", QStringLiteral("&Author info"), &TForm1::Authr1Click);
    item(N1, "Fascicolarioinfo1", QString(), &TForm1::Fascicolarioinfo1Click);
    item(N1, "Help1", QStringLiteral("Help"), &TForm1::Help1Click);
}

void TForm1::connectScreens()
{
    const auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connectGuarded(sender, signal, this, m_desktop, [this, handler] { (this->*handler)(); });
    };
    on(GroupBox2, &MainPanel::categoriesChosen, &TForm1::Label6Click);
    on(GroupBox2, &MainPanel::insertChosen, &TForm1::Label9Click);
    on(GroupBox2, &MainPanel::addresseesChosen, &TForm1::Label8Click);
    on(GroupBox2, &MainPanel::viewChosen, &TForm1::Label11Click);
    on(GroupBox2, &MainPanel::closeChosen, &TForm1::Label16Click);
    on(FrmInsCat, &Screen::mainMenuPressed, &TForm1::Button9Click);
    on(FrmIndDest, &Screen::mainMenuPressed, &TForm1::Button11Click);
    on(FrmIns, &Screen::mainMenuPressed, &TForm1::Button14Click);
    on(GroupBox1, &Screen::mainMenuPressed, &TForm1::Button10Click);
    on(GroupBox1, &ViewScreen::editRequested, &TForm1::editRecord);
    on(FrmIns, &InsertScreen::editClosed, &TForm1::backToView);
}

// ---- start-up ----

void TForm1::FormCreate()
{
    const QDir dir(m_exeDir);
    m_catalogue.setFileName(dir.filePath(QStringLiteral("Fascicolario.db")));
    ClientDataSet2.setFileName(dir.filePath(QStringLiteral("lng.cds")));
    Italiano1->setEnabled(english());
    Inglese1->setEnabled(!english());
    applyCaptions(CaptionTable::Group::StartUp);

    GroupBox2->setLinksVisible(true);
    for (QWidget* screen : {static_cast<QWidget*>(FrmInsCat), static_cast<QWidget*>(FrmIns),
                            static_cast<QWidget*>(FrmIndDest), static_cast<QWidget*>(GroupBox1)})
        screen->hide();

    FrmInsCat->names().fillSelector();
    FrmIndDest->names().fillSelector();
    FrmInsCat->names().fillListBox();
    FrmIndDest->names().fillListBox();
}

// ---- screen switching ----

void TForm1::Label6Click()
{
    GroupBox2->hide();
    FrmInsCat->show();
    GroupBox2->setLinksVisible(false);
    FrmInsCat->setGeometry(ScreenBounds);
    FrmInsCat->focusName();
    applyCaptions(CaptionTable::Group::CategoryScreen);
}

void TForm1::Label8Click()
{
    GroupBox2->hide();
    FrmIndDest->show();
    GroupBox2->setLinksVisible(false);
    FrmIndDest->setGeometry(ScreenBounds);
    FrmIndDest->focusName();
    applyCaptions(CaptionTable::Group::AddresseeScreen);
}

void TForm1::Label9Click()
{
    if (finishPendingRecord())
        showInsertScreen(true);
}

void TForm1::Label11Click()
{
    if (!finishPendingRecord())
        return;
    GroupBox1->recheckFiles();
    GroupBox1->show();
    GroupBox2->hide();
    GroupBox2->setLinksVisible(false);
    GroupBox1->setGeometry(ViewBounds);
    m_cursor.first();
    applyCaptions(CaptionTable::Group::ViewScreen);
    GroupBox1->showFindState();
    m_catalogue.reloadIfChanged(); // what other programs did meanwhile is shown
}

void TForm1::Button9Click()
{
    FrmInsCat->clearName();
    GroupBox2->show();
    FrmInsCat->hide();
    GroupBox2->setLinksVisible(true);
}

void TForm1::Button11Click()
{
    FrmIndDest->clearName();
    GroupBox2->show();
    FrmIndDest->hide();
    GroupBox2->setLinksVisible(true);
}

void TForm1::Button14Click()
{
    if (m_cursor.isEditing()) { // left as it was; the view screen's search ends too
        m_cursor.cancel();
        GroupBox1->endFind();
        m_view.setFiltered(false);
    }
    GroupBox2->show();
    FrmIns->hide();
    GroupBox2->setLinksVisible(true);
}

void TForm1::Button10Click()
{
    GroupBox1->hide();
    GroupBox1->endFind();
    GroupBox2->show();
    GroupBox2->setLinksVisible(true);
    m_view.setFiltered(false);
}

void TForm1::Label16Click()
{
    close();
}

void TForm1::Close1Click()
{
    close();
}

// A record left pending on the insert screen is finished before another screen takes its place.
// When the file refuses it, that is said once and the insert screen comes back, whole, with the
// record as typed, to save it again or cancel it: it is neither dropped nor left pending behind
// a screen that shows it as if it were the current record. False then.
bool TForm1::finishPendingRecord()
{
    bool finished = false;
    runGuarded(m_desktop, [&] {
        m_cursor.finishPending();
        finished = true;
    });
    if (!finished)
        showInsertScreen(false);
    return finished;
}

// The insert screen in place of the main panel, on a new record or on the one still pending.
void TForm1::showInsertScreen(bool beginRecord)
{
    GroupBox2->hide();
    GroupBox2->setLinksVisible(false);
    FrmIns->show();
    if (beginRecord)
        m_cursor.insert();
    FrmIns->focusCategory();
    FrmIns->setGeometry(ScreenBounds);
    applyCaptions(CaptionTable::Group::InsertScreen);
}

// ---- editing a record from the view screen ----

void TForm1::editRecord()
{
    if (!m_cursor.hasCurrent() || m_cursor.isPending())
        return;
    m_cursor.edit();
    GroupBox1->hide();
    FrmIns->show();
    FrmIns->setGeometry(ScreenBounds);
    applyCaptions(CaptionTable::Group::InsertScreen);
    FrmIns->focusCategory();
}

void TForm1::backToView()
{
    FrmIns->hide();
    GroupBox1->show();
    GroupBox1->setGeometry(ViewBounds);
    applyCaptions(CaptionTable::Group::ViewScreen);
    GroupBox1->showFindState();
    m_catalogue.reloadIfChanged();
}

// ---- language ----

void TForm1::Italiano1Click()
{
    switchLanguage(false);
    Inglese1->setEnabled(true);
    Italiano1->setEnabled(false);
}

void TForm1::Inglese1Click()
{
    switchLanguage(true);
    Inglese1->setEnabled(false);
    Italiano1->setEnabled(true);
}

// A language the folder cannot remember (a read-only stick) is still used until the program
// ends: a user who does not read the other language is never stuck with it. That it is not
// remembered is said once, in the new language.
void TForm1::switchLanguage(bool english)
{
    try {
        ClientDataSet2.setEnglish(english);
    } catch (const AppError& e) {
        if (!std::exchange(m_toldLanguageNotRemembered, true))
            m_desktop.message(Messages::text(Messages::Id::LanguageNotRemembered, english)
                                  .arg(errorBoxText(e.text(english))));
    }
}

void TForm1::DBCheckBox1Click()
{
    applyCaptions(CaptionTable::Group::Whole);
    GroupBox1->showFindState();
}

// ---- information windows ----

void TForm1::Help1Click()
{
    if (!m_info)
        return;
    if (english())
        m_info->form4->exec();
    else
        m_info->form5->exec();
}

void TForm1::Authr1Click()
{
    if (!m_info)
        return;
    m_info->autore->setLanguage(english());
    m_info->autore->exec();
}

void TForm1::Fascicolarioinfo1Click()
{
    if (m_info)
        m_info->infoSw->exec();
}
