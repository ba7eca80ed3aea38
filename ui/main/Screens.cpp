// Building the four screens of the main window: their controls, places and tab order.
#include "data/RecordModel.h"
#include "data/RecordStore.h"
#include "ui/common/Widgets.h"
#include "ui/main/FieldBinder.h"
#include "ui/main/NameEdit.h"
#include "ui/main/RecordNavigator.h"
#include "ui/main/Unit1.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect bounds)
{
    return makeChild<QPushButton>(parent, name, bounds, QString::fromUtf8(caption));
}

CaptionLabel* label(QWidget* parent, const char* name, const char* caption, QPoint at)
{
    // The object name is read as Latin-1 and the caption as UTF-8.
    auto* l = new CaptionLabel(QString::fromLatin1(name), QString::fromUtf8(caption), parent);
    l->move(at);
    return l;
}

QListWidget* listBox(QWidget* parent, const char* name, QRect bounds)
{
    auto* box = makeChild<QListWidget>(parent, name, bounds);
    // One row at a time, as NameList::removeSelected takes out a single selected item.
    box->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row has one height, which lets the list lay out long name lists without measuring each
    // row.
    box->setUniformItemSizes(true);
    return box;
}

QComboBox* chooseOnly(QWidget* parent, const char* name, QRect bounds)
{
    auto* box = makeChild<QComboBox>(parent, name, bounds);
    box->addItem(QString()); // the blank entry until the name list is loaded
    // Index -1 leaves no entry chosen, so the selector starts out showing nothing.
    box->setCurrentIndex(-1);
    return box;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, QRect bounds)
{
    auto* edit = makeChild<QLineEdit>(parent, name, bounds);
    edit->setReadOnly(true);
    return edit;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, QRect bounds, bool readOnly)
{
    auto* m = makeChild<QPlainTextEdit>(parent, name, bounds);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setReadOnly(readOnly);
    // Tab leaves the memo instead of typing a tab, so the chained tab order reaches the controls
    // after it.
    m->setTabChangesFocus(true);
    return m;
}

// A borderless edit box in the menu-bar colour that titles another control.
QLineEdit* titleBox(QWidget* parent, const char* name, const char* text, QRect bounds)
{
    auto* edit = makeChild<QLineEdit>(parent, name, bounds, QString::fromUtf8(text));
    edit->setFrame(false);
    QPalette palette = edit->palette();
    // The base colour becomes the button colour, so the box reads as a caption rather than an
    // input.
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
    // Typed text is never added as an item; the list stays A to Z.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (char c = 'A'; c <= 'Z'; ++c)
        box->addItem(QString(QLatin1Char(c)));
    // No letter is chosen at first, so the box starts empty.
    box->setCurrentIndex(-1);
    box->setCompleter(nullptr);
    return box;
}

void chainTabOrder(std::initializer_list<QWidget*> widgets)
{
    // Links each widget to the next: {a, b, c} puts a before b and b before c; a single widget
    // sets nothing.
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace

void TForm1::buildCategoryScreen()
{
    FrmInsCat = makeChild<QGroupBox>(centralWidget(), "FrmInsCat", QRect(40, 38, 508, 258),
                                     QStringLiteral("Category Add"));
    // Positions and sizes are fixed pixel rectangles inside the group box; nothing is laid out.
    Button3 = button(FrmInsCat, "Button3", "&Add", {30, 199, 75, 21});
    ListBox1 = listBox(FrmInsCat, "ListBox1", {30, 48, 453, 145});
    Button4 = button(FrmInsCat, "Button4", "&Delete", {295, 199, 75, 21});
    Button9 = button(FrmInsCat, "Button9", "&Main Menu", {376, 199, 107, 21});
    Edit7 = makeChild<NameEdit>(FrmInsCat, "Edit7", {107, 199, 182, 21});
    // The tab order follows this list, not the layout: Edit7, placed between Add and Delete, comes
    // last.
    chainTabOrder({Button3, ListBox1, Button4, Button9, Edit7});
    // Main Menu is the only button this builder connects.
    on(Button9, &QPushButton::clicked, &TForm1::Button9Click);
}

void TForm1::buildAddresseeScreen()
{
    FrmIndDest = makeChild<QGroupBox>(centralWidget(), "FrmIndDest", QRect(64, 345, 508, 245),
                                      QStringLiteral("Destinatary Add"));
    Button5 = button(FrmIndDest, "Button5", "&Add", {26, 199, 75, 21});
    Button6 = button(FrmIndDest, "Button6", "&Delete", {295, 199, 75, 21});
    Edit2 = makeChild<NameEdit>(FrmIndDest, "Edit2", {107, 199, 178, 21});
    ListBox2 = listBox(FrmIndDest, "ListBox2", {26, 16, 455, 177});
    Button11 = button(FrmIndDest, "Button11", "&Main Menu", {376, 199, 105, 21});
    chainTabOrder({Button5, Button6, Edit2, ListBox2, Button11});
    on(Button11, &QPushButton::clicked, &TForm1::Button11Click);
}

void TForm1::buildInsertScreen()
{
    // Its top at -1 puts the frame's upper edge just above the central widget's area.
    FrmIns = makeChild<QGroupBox>(centralWidget(), "FrmIns", QRect(8, -1, 554, 391));
    DBComboBox1 = chooseOnly(FrmIns, "DBComboBox1", {100, 39, 374, 19});
    DBComboBox2 = chooseOnly(FrmIns, "DBComboBox2", {100, 66, 374, 19});
    DBEdit3 = makeChild<QLineEdit>(FrmIns, "DBEdit3", {100, 93, 374, 21});
    // Typing stops at the field's width, so a typed subject fits the field.
    DBEdit3->setMaxLength(fieldInfo(Field::Oggetto).width);
    // The note memo here can be edited; the view screen's DBMemo2 is read-only.
    DBMemo1 = memo(FrmIns, "DBMemo1", {100, 136, 374, 148}, false);
    Button7 = button(FrmIns, "Button7", "&Save", {100, 350, 75, 21});
    Button14 = button(FrmIns, "Button14", "&Main Menu", {357, 350, 119, 21});
    Button2 = button(FrmIns, "Button2", "&Cancel", {181, 350, 75, 21});
    DBEdit5 = readOnlyEdit(FrmIns, "DBEdit5", {100, 292, 374, 21});
    Label1 = label(FrmIns, "Label1", "Category", {3, 39});
    Label2 = label(FrmIns, "Label2", "Addresse", {3, 69});
    Label3 = label(FrmIns, "Label3", "Subject", {3, 88});
    Label4 = label(FrmIns, "Label4", "Note", {3, 134});
    Label15 = label(FrmIns, "Label15", "Select a &File", {3, 292});
    makeLink(Label15, 0, false, true);
    Label15->setToolTip(QStringLiteral("Click here to select a file"));
    chainTabOrder(
        {DBComboBox1, DBComboBox2, DBEdit3, DBMemo1, Button7, Button14, Button2, DBEdit5});

    // The view screen binds the same fields through DataSource1, so both screens show the same
    // record.
    DataSource1->bind(DBComboBox1, Field::Categoria);
    DataSource1->bind(DBComboBox2, Field::Destinatario);
    DataSource1->bind(DBEdit3, Field::Oggetto);
    DataSource1->bind(DBMemo1, Field::Note);
    // The file is bound to a read-only edit, so it cannot be typed in.
    DataSource1->bind(DBEdit5, Field::File);
    on(Button14, &QPushButton::clicked, &TForm1::Button14Click);
}

void TForm1::buildViewScreen()
{
    GroupBox1 = makeChild<QGroupBox>(centralWidget(), "GroupBox1", QRect(8, 8, 1025, 638),
                                     QStringLiteral("View records"));
    DBGrid1 = makeChild<QTableView>(GroupBox1, "DBGrid1", QRect(30, 19, 929, 137));
    DBGrid1->setModel(m_records);
    // The grid only shows records: no cell editing, and a click selects one whole row.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid instead of moving between cells, so the chained tab order applies.
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->setShowGrid(true);
    DBGrid1->setWordWrap(false);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows of the font's height plus 4 pixels: a 16-pixel font gives 20-pixel rows.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->verticalHeader()->setFixedWidth(14);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Each column is the field's display width in '0' digits plus 4 pixels: 20 digits of 7 pixels
    // give 144.
    const int charWidth = DBGrid1->fontMetrics().horizontalAdvance(u'0');
    for (int i = 0; i < FieldCount; ++i)
        DBGrid1->setColumnWidth(i, Fields[i].displayWidth * charWidth + 4);
    {
        // Keep the selected row looking selected while the grid does not have the focus.
        QPalette palette = DBGrid1->palette();
        for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
            palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
        DBGrid1->setPalette(palette);
    }

    DBEdit1 = readOnlyEdit(GroupBox1, "DBEdit1", {30, 190, 422, 21});
    DBEdit2 = readOnlyEdit(GroupBox1, "DBEdit2", {30, 240, 422, 21});
    DBEdit4 = readOnlyEdit(GroupBox1, "DBEdit4", {30, 290, 422, 21});
    DBEdit6 = readOnlyEdit(GroupBox1, "DBEdit6", {32, 340, 420, 21});
    DBMemo2 = memo(GroupBox1, "DBMemo2", {458, 195, 501, 166}, true);
    // The navigator hands each of its actions to runGuarded with m_desktop, as the grid's row
    // changes below are.
    DBNavigator2 = new RecordNavigator(
        *ClientDataSet1, [this](const std::function<void()>& run) { runGuarded(m_desktop, run); },
        GroupBox1);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    DBNavigator2->setGeometry(301, 380, 305, 25);
    Category = titleBox(GroupBox1, "Category", "Category", {32, 170, 121, 17});
    Edit3 = titleBox(GroupBox1, "Edit3", "Addresse", {30, 220, 121, 17});
    Edit4 = titleBox(GroupBox1, "Edit4", "Subject", {34, 270, 121, 17});
    Edit5 = titleBox(GroupBox1, "Edit5", "File", {30, 320, 121, 17});
    Edit6 = titleBox(GroupBox1, "Edit6", "Note", {458, 176, 121, 17});

    Label18 = label(GroupBox1, "Label18", "Search panel", {25, 450});
    makeLink(Label18, 0, true, false);
    Label18->setPalette(GroupBox1->palette());
    Panel1 = makeChild<QFrame>(GroupBox1, "Panel1", QRect(25, 410, 446, 108));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setAutoFillBackground(true);
    Button1 = button(Panel1, "Button1", "&All records", {191, 71, 93, 21});
    Button1->setToolTip(QStringLiteral("Reset the search"));
    ComboBox1 = letterBox(Panel1, "ComboBox1", {16, 28, 145, 21});
    ComboBox2 = letterBox(Panel1, "ComboBox2", {16, 71, 145, 21});
    Label12 = label(Panel1, "Label12", "Search record by Category", {16, 9});
    Label10 = label(Panel1, "Label10", "Search record by Addresse", {16, 52});
    GroupBox3 = makeChild<QGroupBox>(GroupBox1, "GroupBox3", QRect(678, 410, 281, 116));
    Button13 = button(GroupBox3, "Button13", "&Open File", {34, 40, 75, 25});
    Button10 = button(GroupBox3, "Button10", "&Main Menu", {167, 40, 100, 25});
    // The title boxes are plain edits, so they take part in the tab order too.
    chainTabOrder({DBGrid1, DBEdit1, DBEdit2, DBEdit4, DBEdit6, DBMemo2, DBNavigator2, Category,
                   Edit3, Edit4, Edit5, Edit6, Button1, ComboBox1, ComboBox2, Button13, Button10});

    DataSource1->bind(DBEdit1, Field::Categoria);
    DataSource1->bind(DBEdit2, Field::Destinatario);
    DataSource1->bind(DBEdit4, Field::Oggetto);
    DataSource1->bind(DBEdit6, Field::File);
    DataSource1->bind(DBMemo2, Field::Note);
    on(Button10, &QPushButton::clicked, &TForm1::Button10Click);

    // The grid and the store share one current record.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index, as after the selection is cleared, and the row already current
                // are both ignored; the second keeps the store's own change from coming back here
                // once followStore has moved the grid.
                if (current.isValid() && current.row() != ClientDataSet1->currentRow())
                    runGuarded(m_desktop, [&] { ClientDataSet1->setCurrentRow(current.row()); });
            });
    const auto followStore = [this] {
        // A pending record is not a row of the grid, so -1 clears the selection.
        const int row = ClientDataSet1->isPending() ? -1 : ClientDataSet1->currentRow();
        // Keeps the column the grid was in; with no current index the column is -1, and max turns
        // it into 0.
        const QModelIndex at = m_records->index(row, std::max(DBGrid1->currentIndex().column(), 0));
        if (row < 0)
            DBGrid1->selectionModel()->clear();
        else if (DBGrid1->currentIndex().row() != row) {
            DBGrid1->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
            // Brings the row into view when the store moved to a row off screen.
            DBGrid1->scrollTo(at);
        }
    };
    connect(ClientDataSet1, &RecordStore::currentChanged, this, followStore);
    // A model reset also clears the grid's current index, so the store's row is selected again.
    connect(m_records, &QAbstractItemModel::modelReset, this, followStore);
    followStore(); // the store may have been opened on a file before the screen was made
}
