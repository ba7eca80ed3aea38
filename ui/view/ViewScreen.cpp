#include "ui/view/ViewScreen.h"

#include "data/AppError.h"
#include "data/find/RecordView.h"
#include "data/records/RecordCursor.h"
#include "data/records/RecordModel.h"
#include "platform/system/DriveQueue.h"
#include "platform/system/LocalPath.h"
#include "ui/common/Widgets.h"
#include "ui/screen/Controls.h"
#include "ui/screen/FieldBinder.h"
#include "ui/view/DriveWait.h"
#include "ui/view/FileMarks.h"
#include "ui/view/FindBox.h"
#include "ui/view/MissingFileSearch.h"
#include "ui/view/RecordMenu.h"
#include "ui/view/RecordNavigator.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

using namespace Controls;

namespace {

// A borderless edit box in the menu-bar colour that titles another control.
QLineEdit* titleBox(QWidget* parent, const char* name, const char* text, QRect bounds)
{
    auto* edit = makeChild<QLineEdit>(parent, name, bounds, QString::fromUtf8(text));
    edit->setFrame(false);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
    return edit;
}

// A search box: the letters A to Z to pick from, and typing. Its auto-completion, where it has
// one, is the view screen's (a QCompleter would complete the text a search has just emptied).
QComboBox* letterBox(QWidget* parent, const char* name, QRect bounds)
{
    auto* box = makeChild<QComboBox>(parent, name, bounds);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (char c = 'A'; c <= 'Z'; ++c)
        box->addItem(QString(QLatin1Char(c)));
    box->setCurrentIndex(-1);
    box->setCompleter(nullptr);
    return box;
}

// A filter expression for the records whose field begins with `text`.
QString startsWith(const char* field, const QString& text)
{
    QString constant = text + u'*';
    constant.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("[%1]='%2'").arg(QString::fromLatin1(field), constant);
}

// Text with blanks and control characters removed from both ends.
QString trimmedOfControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1) <= u' ')
        --end;
    return text.sliced(begin, end - begin);
}

// Auto-completion as the category search box has it: a typed text that is one of the items,
// whatever its case, selects that item, and the box keeps the text as it was typed.
void selectTypedItem(QComboBox* box)
{
    const QString typed = box->currentText();
    const int item = typed.isEmpty() ? -1 : box->findText(typed, Qt::MatchFixedString);
    if (item < 0)
        return;
    box->setCurrentIndex(item);
    box->setEditText(typed);
}

} // namespace

ViewScreen::ViewScreen(RecordView& view, RecordCursor& cursor, Catalogue& catalogue,
                       FieldBinder& binder, const QString& exeDir, const Guard& guard,
                       QWidget* parent)
    : Screen("GroupBox1", {8, 8, 1025, 638}, {8, 21, 970, 550}, QStringLiteral("View records"),
             CaptionTable::Group::ViewScreen, guard, parent),
      m_view(view), m_cursor(cursor), m_catalogue(catalogue),
      m_records(new RecordModel(view, this)), m_drives(new DriveQueue(this)),
      m_marks(new FileMarks(
          view, exeDir, [this] { return text(Messages::Id::FileNotFound); }, *m_drives, this)),
      m_wait(new DriveWait(
          *m_drives, guard, [this](Messages::Id id) { return text(id); }, this)),
      m_exeDir(exeDir)
{
    captionsAlsoOn(&view); // the grid's column titles are its fields' display labels
    // the grid's header marks the cursor's record
    const auto mark = [this] {
        m_records->markCurrent(m_cursor.isPending() ? -1 : m_cursor.currentRow());
    };
    connect(&m_cursor, &RecordCursor::currentChanged, m_records, mark);
    mark();
    DBGrid1 = makeChild<QTableView>(this, "DBGrid1", QRect(30, 19, 929, 137));
    setUpGrid();
    auto* DBEdit1 = readOnlyEdit(this, "DBEdit1", {30, 190, 422, 21});
    auto* DBEdit2 = readOnlyEdit(this, "DBEdit2", {30, 240, 422, 21});
    auto* DBEdit4 = readOnlyEdit(this, "DBEdit4", {30, 290, 422, 21});
    DBEdit6 = readOnlyEdit(this, "DBEdit6", {32, 340, 420, 21});
    auto* DBMemo2 = memo(this, "DBMemo2", {458, 195, 501, 166}, true);
    auto* DBNavigator2 = new RecordNavigator(
        m_cursor, [this](const std::function<void()>& run) { this->guard().run(run); }, this);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    DBNavigator2->setGeometry(301, 380, 305, 25);
    auto* Category = titleBox(this, "Category", "Category", {32, 170, 121, 17});
    auto* Edit3 = titleBox(this, "Edit3", "Addresse", {30, 220, 121, 17});
    auto* Edit4 = titleBox(this, "Edit4", "Subject", {34, 270, 121, 17});
    auto* Edit5 = titleBox(this, "Edit5", "File", {30, 320, 121, 17});
    auto* Edit6 = titleBox(this, "Edit6", "Note", {458, 176, 121, 17});

    CaptionLabel* Label18 = label(this, "Label18", "Search panel", {25, 450});
    makeLink(Label18, 0, true, false);
    Label18->setPalette(palette());
    auto* Panel1 = makeChild<QFrame>(this, "Panel1", QRect(25, 410, 446, 108));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setAutoFillBackground(true);
    QPushButton* Button1 = button(Panel1, "Button1", "&All records", {191, 71, 93, 21});
    Button1->setToolTip(QStringLiteral("Reset the search"));
    ComboBox1 = letterBox(Panel1, "ComboBox1", {16, 28, 145, 21});
    ComboBox2 = letterBox(Panel1, "ComboBox2", {16, 71, 145, 21});
    label(Panel1, "Label12", "Search record by Category", {16, 9});
    label(Panel1, "Label10", "Search record by Addresse", {16, 52});
    auto* GroupBox3 = makeChild<QGroupBox>(this, "GroupBox3", QRect(678, 410, 281, 116));
    QPushButton* Button13 = button(GroupBox3, "Button13", "&Open File", {34, 40, 75, 25});
    QPushButton* Button10 = button(GroupBox3, "Button10", "&Main Menu", {167, 40, 100, 25});
    chainTabOrder({DBGrid1, DBEdit1, DBEdit2, DBEdit4, DBEdit6, DBMemo2, DBNavigator2, Category,
                   Edit3, Edit4, Edit5, Edit6, Button1, ComboBox1, ComboBox2, Button13, Button10});
    m_find = new FindBox(this, Button10, m_view, guard);
    setUpMenu();

    binder.bind(DBEdit1, Field::Categoria);
    binder.bind(DBEdit2, Field::Destinatario);
    binder.bind(DBEdit4, Field::Oggetto);
    binder.bind(DBEdit6, Field::File);
    binder.bind(DBMemo2, Field::Note);
    connect(Button10, &QPushButton::clicked, this, &Screen::mainMenuPressed);
    on(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    on(Button13, &QPushButton::clicked, [this] { Button13Click(); });
    connectSearch(ComboBox1, &ViewScreen::ComboBox1Change, true);
    connectSearch(ComboBox2, &ViewScreen::Label10Click, false);
    for (QWidget* w : {DBGrid1->viewport(), DBGrid1->horizontalHeader()->viewport(),
                       DBGrid1->verticalHeader()->viewport()})
        w->installEventFilter(this);

    // The grid and the cursor share one current record.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != m_cursor.currentRow())
                    this->guard().run([&] { m_cursor.setCurrentRow(current.row()); });
            });
    connect(&m_cursor, &RecordCursor::currentChanged, this, &ViewScreen::followCursor);
    connect(m_records, &QAbstractItemModel::modelReset, this, &ViewScreen::followCursor);
    followCursor(); // the catalogue may have been opened on a file before the screen was made
}

void ViewScreen::setUpGrid()
{
    m_marks->setSourceModel(m_records);
    DBGrid1->setModel(m_marks);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->setShowGrid(true);
    DBGrid1->setWordWrap(false);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->verticalHeader()->setFixedWidth(14);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int charWidth = DBGrid1->fontMetrics().horizontalAdvance(u'0');
    for (int i = 0; i < FieldCount; ++i)
        DBGrid1->setColumnWidth(i, Fields[i].displayWidth * charWidth + 4);
    // Keep the selected row looking selected while the grid does not have the focus.
    QPalette palette = DBGrid1->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    DBGrid1->setPalette(palette);
}

void ViewScreen::setUpMenu()
{
    m_menu = new RecordMenu(
        m_cursor, m_catalogue, guard(), m_exeDir, *m_marks, *m_wait,
        [this](Messages::Id id) { return text(id); }, DBGrid1);
    on(m_menu, &RecordMenu::openFileRequested, [this] { Button13Click(); });
    connect(m_menu, &RecordMenu::editRequested, this, &ViewScreen::editRequested);
    connect(m_menu, &RecordMenu::exportRequested, this, &ViewScreen::exportRequested);
    connect(m_menu, &RecordMenu::importRequested, this, &ViewScreen::importRequested);
    connect(m_menu, &RecordMenu::previewRequested, this, &ViewScreen::previewRequested);
    auto* space =
        new QShortcut(QKeySequence(Qt::Key_Space), DBGrid1, nullptr, nullptr, Qt::WidgetShortcut);
    connect(space, &QShortcut::activated, this, &ViewScreen::previewRequested);
    // a file found again may be one that was marked missing
    connect(m_menu, &RecordMenu::filesChanged, this, &ViewScreen::recheckFiles);
    auto* missing = new MissingFileSearch(
        m_catalogue, guard(), m_exeDir, [this](Messages::Id id) { return text(id); }, DBGrid1);
    connect(m_menu, &RecordMenu::findMissingRequested, missing, &MissingFileSearch::run);
    connect(missing, &MissingFileSearch::filesChanged, this, &ViewScreen::recheckFiles);
    // From the keyboard: the menu key, or Shift+F10, opens it on the current record.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, DBGrid1, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            const QModelIndex at = DBGrid1->currentIndex();
            const QRect cell = at.isValid() ? DBGrid1->visualRect(at) : QRect();
            m_menu->popup(DBGrid1->viewport()->mapToGlobal(cell.isValid() ? cell.bottomLeft()
                                                                          : QPoint(0, 0)));
        });
    }
}

void ViewScreen::enter()
{
    recheckFiles();
    m_cursor.first();
    resume();
}

void ViewScreen::resume()
{
    showFindState();
    m_catalogue.reloadIfChanged(); // what other programs did meanwhile is shown
}

void ViewScreen::leave()
{
    endFind();
    m_view.setFiltered(false);
}

void ViewScreen::endFind()
{
    m_find->end();
}

void ViewScreen::showFindState()
{
    m_find->showState();
}

QByteArray ViewScreen::currentFile() const
{
    return m_cursor.hasCurrent() && !m_cursor.isPending()
               ? m_marks->absolutePath(m_cursor.currentUtf8(Field::File))
               : QByteArray();
}

void ViewScreen::recheckFiles()
{
    m_marks->recheck();
}

void ViewScreen::followCursor()
{
    const int row = m_cursor.isPending() ? -1 : m_cursor.currentRow();
    const QModelIndex at =
        DBGrid1->model()->index(row, std::max(DBGrid1->currentIndex().column(), 0));
    if (row < 0) {
        DBGrid1->selectionModel()->clear();
    } else if (DBGrid1->currentIndex().row() != row) {
        DBGrid1->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        DBGrid1->scrollTo(at);
    }
}

bool ViewScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        guard().run([this] { Button13Click(); });
        return true;
    }
    // A right click on a record makes it the current one, then the menu is about it.
    if (event->type() == QEvent::ContextMenu && watched == DBGrid1->viewport()) {
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        const int row = DBGrid1->rowAt(menuEvent->pos().y());
        guard().run([&] {
            if (row >= 0)
                m_cursor.setCurrentRow(row);
            m_menu->popup(menuEvent->globalPos());
        });
        return true;
    }
    return Screen::eventFilter(watched, event);
}

void ViewScreen::connectSearch(QComboBox* box, void (ViewScreen::*handler)(), bool autoComplete)
{
    QLineEdit* text = box->lineEdit();
    // An editable combo box takes the end of an edit (Return, the focus going to another
    // control, the window losing activation to a message box, its list opening) for a pick of
    // the item with that text, selects it and reports it as activated. Only a real pick or an
    // edit searches here, so the box loses that reaction; `activated` is then left to picks
    // from the list, the arrow keys and the wheel.
    disconnect(text, &QLineEdit::editingFinished, box, nullptr);
    disconnect(text, &QLineEdit::returnPressed, box, nullptr);
    on(box, &QComboBox::activated, [this, handler] { (this->*handler)(); });
    if (autoComplete)
        connect(text, &QLineEdit::textEdited, this, [box] { selectTypedItem(box); });
    on(text, &QLineEdit::textEdited, [this, handler] { (this->*handler)(); });
}

void ViewScreen::search(QComboBox* box, const char* field)
{
    const QString typed = box->currentText();
    endFind();
    m_view.setFiltered(true);
    m_view.setFilter(startsWith(field, typed));
    if (m_view.count() == 0) {
        desktop().errorMessage(typed + text(Messages::Id::NotFound));
        m_view.setFiltered(false);
    }
    if (box->currentIndex() >= 0) {
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
}

void ViewScreen::ComboBox1Change()
{
    search(ComboBox1, "Categoria");
}

void ViewScreen::Label10Click()
{
    search(ComboBox2, "Destinatario");
}

void ViewScreen::Button1Click()
{
    endFind();
    m_view.setFiltered(false);
}

void ViewScreen::Button13Click()
{
    if (trimmedOfControls(DBEdit6->text()).isEmpty()) {
        desktop().message(text(Messages::Id::NoFile));
        return;
    }
    // Whether the file is there is asked away from this thread (a lookup on a lost network share
    // may not return), and the file opened when the answer comes.
    const QByteArray path = m_marks->absolutePath(m_cursor.currentUtf8(Field::File));
    m_wait->ask(path, [self = QPointer(this), path](const DriveWait::Alive&) {
        const bool there = LocalPath::exists(path);
        return [self, path, there] {
            if (self)
                self->openLookedAt(path, there);
        };
    });
}

void ViewScreen::openLookedAt(const QByteArray& path, bool there)
{
    m_marks->probe().learn(path, there);
    // The path goes to the opener as it stands, as one file name: nothing in it is run. A
    // relative one (only a file from another program holds one) is taken from the catalogue's
    // folder, which travels with it, not from wherever the program was started. It goes as the
    // bytes the catalogue keeps, which the box shows as text: a name need not be text.
    if (!there || !desktop().openPath(path))
        throw AppError(text(Messages::Id::FileNotOpened));
}
