/*
 * One screen class serves both the category and the addressee lists, chosen by Kind. A constant
 * Layout per kind gives the object name, bounds, title, caption group and five controls in tab
 * order. The constructor builds the controls in that order and chains their tab order. Names go
 * through NameListViews over the NameListModel passed in. Add capitalises the typed name, or just
 * its selected part, before adding it. Delete removes the selected entry.
 */
#include "ui/lists/NameListScreen.h"

#include "data/lists/NameListModel.h"
#include "ui/common/Widgets.h"
#include "ui/lists/NameEdit.h"
#include "ui/lists/NameListViews.h"
#include "ui/screen/Controls.h"

#include <QListView>
#include <QPushButton>
#include <array>

namespace {

enum class Role { Add, List, Delete, MainMenu, Name };

struct Control {
    Role role;
    const char* name;
    QRect bounds;
};

struct Layout {
    const char* name;
    QRect bounds;
    const char* title;
    CaptionTable::Group captions;
    std::array<Control, 5> controls; // in tab order, which is also the order they are made in
};

const Layout Categories{"FrmInsCat",
                        {40, 38, 508, 258},
                        "Category Add",
                        CaptionTable::Group::CategoryScreen,
                        {{{Role::Add, "Button3", {30, 199, 75, 21}},
                          {Role::List, "ListBox1", {30, 48, 453, 145}},
                          {Role::Delete, "Button4", {295, 199, 75, 21}},
                          {Role::MainMenu, "Button9", {376, 199, 107, 21}},
                          {Role::Name, "Edit7", {107, 199, 182, 21}}}}};

// The addressee screen has a different tab order: Add, Delete, the name box, the list, then Main
// Menu.
const Layout Addressees{"FrmIndDest",
                        {64, 345, 508, 245},
                        "Destinatary Add",
                        CaptionTable::Group::AddresseeScreen,
                        {{{Role::Add, "Button5", {26, 199, 75, 21}},
                          {Role::Delete, "Button6", {295, 199, 75, 21}},
                          {Role::Name, "Edit2", {107, 199, 178, 21}},
                          {Role::List, "ListBox2", {26, 16, 455, 177}},
                          {Role::MainMenu, "Button11", {376, 199, 105, 21}}}}};

const Layout& layoutOf(NameListScreen::Kind kind)
{
    // Any kind other than Categories gets the addressee layout.
    return kind == NameListScreen::Kind::Categories ? Categories : Addressees;
}

QListView* listBox(QWidget* parent, const char* name, QRect bounds)
{
    auto* box = makeChild<QListView>(parent, name, bounds);
    // Single selection means Delete works on one entry at a time.
    box->setSelectionMode(QAbstractItemView::SingleSelection);
    box->setUniformItemSizes(true);
    return box;
}

// Capitalises the selected part of an edit box, or all of it when nothing is selected.
void capitalize(NameEdit* edit)
{
    // NameEdit keeps its selection after focus moves to the Add button, so the part selected while
    // typing is still known.
    const auto [start, length] = edit->selection();
    if (length == 0) {
        edit->setText(NameListModel::capitalized(edit->text()));
        return;
    }
    const QString text = edit->text();
    // Only the selected part is capitalised. In "new york office" with start 4 and length 4, the
    // result is "new York office".
    edit->setText(text.left(start) + NameListModel::capitalized(text.mid(start, length)) +
                  text.mid(start + length));
}

} // namespace

NameListScreen::NameListScreen(Kind kind, NameListModel& list, const Guard& guard, QWidget* parent)
    : Screen(layoutOf(kind).name, layoutOf(kind).bounds, PanelPlace,
             QString::fromUtf8(layoutOf(kind).title), layoutOf(kind).captions, guard, parent)
{
    // previous is null for the first control, so the chain starts there.
    QWidget* previous = nullptr; // in the tab order
    for (const Control& c : layoutOf(kind).controls) {
        QWidget* made = nullptr;
        switch (c.role) {
        case Role::Add:
            made = m_add = Controls::button(this, c.name, "&Add", c.bounds);
            break;
        case Role::List:
            made = m_listBox = listBox(this, c.name, c.bounds);
            break;
        case Role::Delete:
            made = m_delete = Controls::button(this, c.name, "&Delete", c.bounds);
            break;
        case Role::MainMenu:
            made = m_mainMenu = Controls::button(this, c.name, "&Main Menu", c.bounds);
            break;
        case Role::Name:
            made = m_name = makeChild<NameEdit>(this, c.name, c.bounds);
            break;
        }
        // Each control is placed after the one made before it, which yields the layout's tab
        // order.
        if (previous)
            setTabOrder(previous, made);
        previous = made;
    }
    // This is made after the loop, since it needs the list box built there.
    m_names = std::make_unique<NameListViews>(list, m_listBox);

    connect(m_mainMenu, &QPushButton::clicked, this, &Screen::mainMenuPressed);
    // The kind is read once, and each button's handler branches on it.
    const bool categories = kind == Kind::Categories;
    on(m_add, &QPushButton::clicked, [this, categories] {
        if (categories)
            Button3Click();
        else
            Button5Click();
    });
    on(m_delete, &QPushButton::clicked, [this, categories] {
        if (categories)
            Button4Click();
        else
            Button6Click();
    });
}

NameListScreen::~NameListScreen() = default;

void NameListScreen::offerIn(QComboBox* selector, FieldBinder& binder)
{
    m_names->offerIn(selector, binder);
}

void NameListScreen::enter()
{
    m_name->setFocus();
}

void NameListScreen::leave()
{
    // The name is cleared on leaving, so the box is empty when the screen is shown again.
    m_name->clear();
}

void NameListScreen::Button3Click()
{
    // Capitalising first means the emptiness check sees the text as it will be added.
    capitalize(m_name);
    if (m_name->text().isEmpty()) {
        desktop().message(text(Messages::Id::CategoryNameEmpty));
        m_name->setFocus();
        return;
    }
    m_names->add(m_name->text());
    // Clearing and refocusing the box readies it for the next name.
    m_name->clear();
    m_name->setFocus();
}

// Unlike a category, an empty addressee still writes the list back (and makes its file).
void NameListScreen::Button5Click()
{
    capitalize(m_name);
    if (m_name->text().isEmpty()) {
        desktop().message(text(Messages::Id::AddresseeNameEmpty));
        m_name->setFocus();
        // rewrite() writes the held names back, creating the file if it is missing.
        m_names->rewrite();
    } else {
        m_names->add(m_name->text());
    }
    m_name->clear();
    m_name->setFocus();
}

void NameListScreen::Button4Click()
{
    // Only the highlighted entry is removed, found again in the file as NameList-style lists do.
    m_names->removeSelected();
}

void NameListScreen::Button6Click()
{
    // The addressee list removes its selected entry the same way.
    m_names->removeSelected();
}
