/*
 * Builds and runs the main window: menus, a main panel of link labels, and four screens over the
 * client area, bound to a record store and a language store that the window does not own. Each
 * menu item and link runs its handler guarded, so a failure goes to the error box. The language is
 * changed only through the language store. The store's change signal reaches followLanguage, which
 * updates the hidden check box and re-captions the window; english() reads that check box. A
 * screen is entered by hiding the main panel and its links and applying that screen's caption
 * group; its back button reverses this.
 */
#include "ui/main/Unit1.h"

#include "data/LanguageStore.h"
#include "data/RecordModel.h"
#include "data/RecordStore.h"
#include "ui/common/Widgets.h"
#include "ui/info/InfoWindows.h"
#include "ui/main/FieldBinder.h"
#include "ui/main/Guard.h"
#include "ui/main/NameEdit.h"
#include "ui/main/NameList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>

namespace {

// The place each cataloguing screen takes when it is shown.
constexpr QRect ScreenBounds(24, 77, 879, 480);
// The place the view screen takes when it is shown.
constexpr QRect ViewBounds(8, 21, 970, 550);

} // namespace

TForm1::TForm1(RecordStore& records, LanguageStore& language, const QString& exeDir,
               Desktop& desktop, QWidget* parent)
    : QMainWindow(parent), m_exeDir(exeDir), m_desktop(desktop)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Fascicolario"));
    setWindowIcon(appIcon());
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    // The stores are only pointed to; the model and the binder are children of the window, so they
    // go with it.
    ClientDataSet1 = &records;
    m_records = new RecordModel(*ClientDataSet1, this);
    DataSource1 = new FieldBinder(*ClientDataSet1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    ClientDataSet2 = &language;

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    // The client area has a fixed size, and the window is later sized to it plus the menu bar's
    // height.
    client->setFixedSize(978, 586);
    setCentralWidget(client);
    DBCheckBox1 = makeChild<QCheckBox>(client, "DBCheckBox1", QRect(850, 0, 97, 17),
                                       QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setVisible(false);

    buildMenu();
    buildMainPanel();
    buildCategoryScreen();
    buildAddresseeScreen();
    buildInsertScreen();
    buildViewScreen();
    // Made after the screens are built, and handed their list box, their combo box and the shared
    // binder.
    m_categories =
        std::make_unique<NameList>(QStringLiteral("ctg"), ListBox1, DBComboBox1, *DataSource1);
    m_addressees =
        std::make_unique<NameList>(QStringLiteral("dst"), ListBox2, DBComboBox2, *DataSource1);
    connectCataloguing();
    connectViewing();
    resize(978, 586 + menuBar()->sizeHint().height());

    // The binding of the mirror: it follows every change of the flag and reports it as its
    // click.
    auto* DataSource2 = new QObject(this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    // With DataSource2 as the context, the connection ends when the window's children are
    // destroyed, so the store never calls back into a window that is gone.
    connect(ClientDataSet2, &LanguageStore::changed, DataSource2,
            [this](bool english) { followLanguage(english); });
}

TForm1::~TForm1() = default;

void TForm1::start()
{
    // The mirror has to hold the stored language before FormCreate, since FormCreate enables the
    // menu items from english().
    followLanguage(ClientDataSet2->english());
    runGuarded(m_desktop, [this] { FormCreate(); });
}

QString TForm1::text(Messages::Id message) const
{
    return Messages::text(message, english());
}

bool TForm1::english() const
{
    return DBCheckBox1->isChecked();
}

void TForm1::followLanguage(bool english)
{
    // Returns early when the mirror already matches, so the captions are applied again only on a
    // real change.
    if (DBCheckBox1->isChecked() == english)
        return;
    DBCheckBox1->setChecked(english);
    runGuarded(m_desktop, [this] { DBCheckBox1Click(); });
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // std::exchange returns the old flag, so the window is centred on its screen's available area
    // only on its first show.
    if (std::exchange(m_shown, true))
        return;
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// ---- menu and main panel ----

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
        on(a, &QAction::triggered, handler);
        return a;
    };
    File1 = menu("File1", QStringLiteral("&File"));
    Close1 = item(File1, "Close1", QStringLiteral("&Close"), &TForm1::Close1Click);
    Lingua1 = menu("Lingua1", QStringLiteral("Lingua"));
    Italiano1 = item(Lingua1, "Italiano1", QStringLiteral("Italiano"), &TForm1::Italiano1Click);
    Inglese1 = item(Lingua1, "Inglese1", QStringLiteral("Inglese"), &TForm1::Inglese1Click);
    N1 = menu("N1", QStringLiteral("&?"));
    Authr1 = item(N1, "Authr1", QStringLiteral("&Author info"), &TForm1::Authr1Click);
    Fascicolarioinfo1 = item(N1, "Fascicolarioinfo1", QString(), &TForm1::Fascicolarioinfo1Click);
    Help1 = item(N1, "Help1", QStringLiteral("Help"), &TForm1::Help1Click);
}

void TForm1::buildMainPanel()
{
    GroupBox2 = makeChild<QGroupBox>(centralWidget(), "GroupBox2", QRect(157, 126, 669, 266));
    const auto link = [this](const char* name, const char* caption, QPoint at, bool hand,
                             void (TForm1::*handler)()) {
        // Each link is a caption label on the main panel, placed at its point, with its click run
        // guarded.
        auto* label =
            new CaptionLabel(QString::fromLatin1(name), QString::fromUtf8(caption), GroupBox2);
        makeLink(label, 20, true, hand);
        label->move(at);
        on(label, &CaptionLabel::clicked, handler);
        return label;
    };
    Label6 = link("Label6", "Insert Category", {14, 21}, true, &TForm1::Label6Click);
    Label9 = link("Label9", "Insert Records", {14, 81}, true, &TForm1::Label9Click);
    Label8 = link("Label8", "Insert Addresses", {358, 21}, true, &TForm1::Label8Click);
    Label11 = link("Label11", "View all records", {354, 78}, false, &TForm1::Label11Click);
    Label16 = link("Label16", "&Close", {14, 129}, false, &TForm1::Label16Click);
}

void TForm1::setLinksVisible(bool visible)
{
    // The four screen links only; the close link is not included.
    for (QWidget* link : {Label11, Label6, Label8, Label9})
        link->setVisible(visible);
}

// ---- start-up ----

void TForm1::FormCreate()
{
    const QDir dir(m_exeDir);
    // The stores get their file names from the executable's folder before anything reads them.
    ClientDataSet1->setFileName(dir.filePath(QStringLiteral("Fascicolario.db")));
    ClientDataSet2->setFileName(dir.filePath(QStringLiteral("lng.cds")));
    // Only the menu item for the other language is enabled: with English on, Italiano is enabled
    // and Inglese is not.
    Italiano1->setEnabled(english());
    Inglese1->setEnabled(!english());
    applyCaptions(CaptionTable::Group::StartUp);

    setLinksVisible(true);
    // Start-up always ends on the main panel, whichever screen was visible before.
    for (QWidget* screen : {static_cast<QWidget*>(FrmInsCat), static_cast<QWidget*>(FrmIns),
                            static_cast<QWidget*>(FrmIndDest), static_cast<QWidget*>(GroupBox1)})
        screen->hide();

    // The combo boxes and list boxes for categories and addressees are filled from the stored
    // names.
    m_categories->fillSelector();
    m_addressees->fillSelector();
    m_categories->fillListBox();
    m_addressees->fillListBox();
}

// ---- screen switching ----

void TForm1::Label6Click()
{
    GroupBox2->hide();
    FrmInsCat->show();
    setLinksVisible(false);
    // The geometry is set after show(), so the screen always takes its fixed place over the client
    // area.
    FrmInsCat->setGeometry(ScreenBounds);
    Edit7->setFocus();
    applyCaptions(CaptionTable::Group::CategoryScreen);
}

void TForm1::Label8Click()
{
    GroupBox2->hide();
    FrmIndDest->show();
    setLinksVisible(false);
    FrmIndDest->setGeometry(ScreenBounds);
    Edit2->setFocus();
    applyCaptions(CaptionTable::Group::AddresseeScreen);
}

void TForm1::Label9Click()
{
    GroupBox2->hide();
    setLinksVisible(false);
    FrmIns->show();
    // A new record is started before the insert screen takes input, with the focus on the category
    // box.
    ClientDataSet1->insert();
    DBComboBox1->setFocus();
    FrmIns->setGeometry(ScreenBounds);
    applyCaptions(CaptionTable::Group::InsertScreen);
}

void TForm1::Label11Click()
{
    GroupBox1->show();
    GroupBox2->hide();
    setLinksVisible(false);
    GroupBox1->setGeometry(ViewBounds);
    // Moves to the first record, so the view screen opens at the start of the records.
    ClientDataSet1->first();
    applyCaptions(CaptionTable::Group::ViewScreen);
}

void TForm1::Button9Click()
{
    Edit7->clear();
    GroupBox2->show();
    FrmInsCat->hide();
    setLinksVisible(true);
}

void TForm1::Button11Click()
{
    Edit2->clear();
    GroupBox2->show();
    FrmIndDest->hide();
    setLinksVisible(true);
}

void TForm1::Button14Click()
{
    GroupBox2->show();
    FrmIns->hide();
    setLinksVisible(true);
}

void TForm1::Button10Click()
{
    GroupBox1->hide();
    GroupBox2->show();
    setLinksVisible(true);
    // Leaving the view screen turns off any search filter, so the next visit shows all records.
    ClientDataSet1->setFiltered(false);
}

void TForm1::Label16Click()
{
    close();
}

void TForm1::Close1Click()
{
    close();
}

// ---- language ----

void TForm1::setLanguage(bool english)
{
    // Only the store is changed here; the mirror and the captions follow through the store's
    // change signal.
    ClientDataSet2->setEnglish(english);
}

void TForm1::Italiano1Click()
{
    setLanguage(false);
    // The language now in use cannot be picked again, and the other one can.
    Inglese1->setEnabled(true);
    Italiano1->setEnabled(false);
}

void TForm1::Inglese1Click()
{
    setLanguage(true);
    Inglese1->setEnabled(false);
    Italiano1->setEnabled(true);
}

void TForm1::DBCheckBox1Click()
{
    applyCaptions(CaptionTable::Group::Whole);
}

// ---- information windows ----

void TForm1::Help1Click()
{
    // The information windows are given after construction, so until then these items do nothing.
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
    // The author window is set to the current language before each showing.
    m_info->autore->setLanguage(english());
    m_info->autore->exec();
}

void TForm1::Fascicolarioinfo1Click()
{
    if (m_info)
        m_info->infoSw->exec();
}
