#include "ui/window/MainWindow.h"

#include "data/AppError.h"
#include "data/find/RecordView.h"
#include "data/lists/NameListModel.h"
#include "data/records/Catalogue.h"
#include "data/records/RecordCursor.h"
#include "data/store/Language.h"
#include "data/store/LanguageStore.h"
#include "i18n/Messages.h"
#include "ui/common/Widgets.h"
#include "ui/exchange/CsvExchange.h"
#include "ui/info/InfoWindows.h"
#include "ui/insert/InsertScreen.h"
#include "ui/lists/NameListScreen.h"
#include "ui/lists/NameListViews.h"
#include "ui/screen/Captions.h"
#include "ui/screen/FieldBinder.h"
#include "ui/screen/Guard.h"
#include "ui/view/ViewScreen.h"
#include "ui/window/MainPanel.h"
#include "ui/window/PreviewLink.h"
#include "ui/window/ReloadOffer.h"

#include <QCheckBox>
#include <QDir>
#include <QMenuBar>
#include <QScreen>

namespace {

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
               LanguageStore& language, Guard& guard, const QString& exeDir, QWidget* parent)
    : QMainWindow(parent), m_catalogue(catalogue), ClientDataSet2(language), m_exeDir(exeDir),
      m_guard(guard)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Fascicolario"));
    setWindowIcon(appIcon());
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    DataSource1 = new FieldBinder(cursor, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(978, 586);
    setCentralWidget(client);
    DBCheckBox1 = makeChild<QCheckBox>(client, "DBCheckBox1", QRect(850, 0, 97, 17),
                                       QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setVisible(false);

    buildMenu();
    GroupBox2 = new MainPanel(client);
    // the lists' files are named from the current directory, wherever it is at each use
    auto* categories = new NameListModel(QStringLiteral("ctg"), this);
    auto* addressees = new NameListModel(QStringLiteral("dst"), this);
    FrmInsCat = new NameListScreen(NameListScreen::Kind::Categories, *categories, m_guard, client);
    FrmIndDest = new NameListScreen(NameListScreen::Kind::Addressees, *addressees, m_guard, client);
    FrmIns = new InsertScreen(cursor, *DataSource1, m_guard, client);
    GroupBox1 = new ViewScreen(view, cursor, m_catalogue, *DataSource1, m_exeDir, m_guard, client);
    FrmInsCat->offerIn(FrmIns->selector(Field::Categoria), *DataSource1);
    FrmIndDest->offerIn(FrmIns->selector(Field::Destinatario), *DataSource1);
    connectScreens();
    new ReloadOffer(m_catalogue, m_guard, this);
    auto* exchange = new CsvExchange(m_catalogue, view, m_guard, *categories, *addressees, this);
    connect(GroupBox1, &ViewScreen::exportRequested, exchange, &CsvExchange::exportRecords);
    connect(GroupBox1, &ViewScreen::importRequested, exchange, &CsvExchange::importRecords);
    linkPreview(this, GroupBox1, cursor, view, m_guard);
    resize(978, 586 + menuBar()->sizeHint().height());

    // The binding of the mirror: it follows every change of the language and reports it as its
    // click.
    auto* DataSource2 = new QObject(this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    connect(&m_guard.language(), &Language::changed, DataSource2,
            [this](bool english) { followLanguage(english); });
}

TForm1::~TForm1() = default;

void TForm1::start()
{
    followLanguage(m_guard.english());
    m_guard.run([this] { FormCreate(); });
}

bool TForm1::english() const
{
    return m_guard.english();
}

void TForm1::followLanguage(bool english)
{
    if (DBCheckBox1->isChecked() == english)
        return;
    DBCheckBox1->setChecked(english);
    m_guard.run([this] { DBCheckBox1Click(); });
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
        connectGuarded(a, &QAction::triggered, this, m_guard,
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
        connectGuarded(sender, signal, this, m_guard, [this, handler] { (this->*handler)(); });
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
    // an edit left through Main Menu leaves the view screen it began on too
    connect(FrmIns, &InsertScreen::editAbandoned, GroupBox1, &ViewScreen::leave);
}

// ---- start-up ----

void TForm1::FormCreate()
{
    const QDir dir(m_exeDir);
    m_catalogue.setFileName(dir.filePath(QStringLiteral("Fascicolario.db")));
    ClientDataSet2.setFileName(dir.filePath(QStringLiteral("lng.cds")));
    Italiano1->setEnabled(english());
    Inglese1->setEnabled(!english());
    applyStartUpCaptions();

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

// `screen` takes the main panel's place.
void TForm1::enterScreen(Screen* screen)
{
    GroupBox2->hide();
    GroupBox2->setLinksVisible(false);
    screen->showInPlace(); // which puts its captions on it
    screen->enter();
}

// The main panel takes `screen`'s place.
void TForm1::leaveScreen(Screen* screen)
{
    screen->leave();
    GroupBox2->show();
    screen->hide();
    GroupBox2->setLinksVisible(true);
}

void TForm1::Label6Click()
{
    enterScreen(FrmInsCat);
}

void TForm1::Label8Click()
{
    enterScreen(FrmIndDest);
}

void TForm1::Label9Click()
{
    if (finishPendingRecord())
        enterScreen(FrmIns);
}

void TForm1::Label11Click()
{
    if (finishPendingRecord())
        enterScreen(GroupBox1);
}

void TForm1::Button9Click()
{
    leaveScreen(FrmInsCat);
}

void TForm1::Button11Click()
{
    leaveScreen(FrmIndDest);
}

void TForm1::Button14Click()
{
    leaveScreen(FrmIns);
}

void TForm1::Button10Click()
{
    leaveScreen(GroupBox1);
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
    if (FrmIns->finishPending())
        return true;
    enterScreen(FrmIns);
    return false;
}

// ---- editing a record from the view screen ----

void TForm1::editRecord()
{
    if (!FrmIns->editCurrent())
        return;
    GroupBox1->hide();
    FrmIns->showInPlace();
    FrmIns->enter();
}

void TForm1::backToView()
{
    FrmIns->hide();
    GroupBox1->showInPlace();
    GroupBox1->resume();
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
            m_guard.desktop().message(Messages::text(Messages::Id::LanguageNotRemembered, english)
                                          .arg(errorBoxText(e.text(english))));
    }
}

// Every control takes its text in the language now spoken, on the hidden screens too.
void TForm1::DBCheckBox1Click()
{
    applyStartUpCaptions();
    for (Screen* screen : std::initializer_list<Screen*>{FrmInsCat, FrmIndDest, FrmIns, GroupBox1})
        screen->applyCaptions();
    GroupBox1->showFindState();
}

// The menu's and the main panel's rows; each screen applies its own.
void TForm1::applyStartUpCaptions()
{
    Captions::apply(CaptionTable::Group::StartUp, english(), {menuBar(), GroupBox2});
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
