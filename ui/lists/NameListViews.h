#pragma once

#include <QStringListModel>

class FieldBinder;
class NameListModel;
class QComboBox;
class QListView;

// The two controls that show one name list: the list box of its screen, where names are added
// and removed, and the insert screen's selector that offers them. Each shows the list's model
// once it has been filled from the file; a control that could not be filled shows what it had
// (nothing, or the selector's blank entry). After every stored change both show the list again,
// the list box from its top with nothing selected; when the file refuses a change, the list box
// shows the change as made and the selector what the file still holds.
class NameListViews final {
    Q_DISABLE_COPY_MOVE(NameListViews)

public:
    NameListViews(NameListModel& model, QListView* listBox);

    // From now on the list is also offered by `selector`, shown through `binder`.
    void offerIn(QComboBox* selector, FieldBinder& binder);

    // Fill a control from the file; AppError when the file cannot be read, the control then
    // keeps what it had.
    void fillSelector();
    void fillListBox();

    // Adds a name.
    void add(const QString& name);
    // Removes the name selected in the list box (if any).
    void removeSelected();
    // Writes the names the file holds back to it, in order.
    void rewrite();

private:
    void change(const QStringList& names);
    void showInListBox();
    void showInSelector();

    NameListModel& m_model;
    QListView* m_listBox;
    QComboBox* m_selector = nullptr;
    FieldBinder* m_binder = nullptr;
    QStringListModel m_unfilled; // what the list box shows when it does not show the list
};
