#pragma once

#include "ui/screen/Screen.h"

#include <memory>

class FieldBinder;
class NameEdit;
class NameListModel;
class NameListViews;
class QComboBox;
class QListView;
class QPushButton;

// A screen that keeps one name list: the category screen (FrmInsCat, list "ctg") or the
// addressee screen (FrmIndDest, list "dst"). The twins have the same controls under their own
// names, places and tab order, and differ in what Add does with an empty name.
class NameListScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NameListScreen)

public:
    enum class Kind { Categories, Addressees };

    // The screen keeps `list`, which it shows in its list box.
    NameListScreen(Kind kind, NameListModel& list, const Guard& guard, QWidget* parent);
    ~NameListScreen() override;

    // From now on the list is also offered by `selector` (the insert screen's), shown through
    // `binder`.
    void offerIn(QComboBox* selector, FieldBinder& binder);
    NameListViews& names() { return *m_names; }

    // The name box takes the focus; leaving empties it.
    void enter() override;
    void leave() override;

private:
    // Add: Button3 on the category screen, Button5 on the addressee screen.
    void Button3Click();
    void Button5Click();
    // Delete: Button4 on the category screen, Button6 on the addressee screen.
    void Button4Click();
    void Button6Click();

    std::unique_ptr<NameListViews> m_names;
    QPushButton* m_add;
    QListView* m_listBox;
    QPushButton* m_delete;
    QPushButton* m_mainMenu;
    NameEdit* m_name;
};
