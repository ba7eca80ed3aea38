#include "ui/lists/NameListViews.h"

#include "data/AppError.h"
#include "data/lists/NameListModel.h"
#include "ui/screen/FieldBinder.h"

#include <QComboBox>
#include <QListView>

NameListViews::NameListViews(NameListModel& model, QListView* listBox)
    : m_model(model), m_listBox(listBox)
{
    m_listBox->setModel(&m_unfilled);
    // a change stored from elsewhere (records brought in with new names) shows in both controls
    QObject::connect(&m_model, &NameListModel::stored, m_listBox, [this] {
        showInListBox();
        showInSelector();
    });
}

void NameListViews::offerIn(QComboBox* selector, FieldBinder& binder)
{
    m_selector = selector;
    m_binder = &binder;
}

void NameListViews::showInListBox()
{
    if (m_listBox->model() != &m_model)
        m_listBox->setModel(&m_model);
    m_listBox->setCurrentIndex({});
    m_listBox->clearSelection();
    m_listBox->scrollToTop();
}

// The selector's current item follows the record again: a new model, or new rows in it, made the
// box pick another one.
void NameListViews::showInSelector()
{
    if (!m_selector)
        return;
    if (m_selector->model() != &m_model)
        m_selector->setModel(&m_model);
    m_binder->refresh();
}

void NameListViews::fillSelector()
{
    m_model.load();
    showInSelector();
}

void NameListViews::fillListBox()
{
    m_model.load();
    showInListBox();
    // the rows were read again, under the selector too when it shows them
    if (m_selector && m_selector->model() == &m_model)
        m_binder->refresh();
}

void NameListViews::change(const QStringList& names)
{
    try {
        m_model.store(names); // both controls show the list again when it is stored
    } catch (const AppError&) {
        m_unfilled.setStringList(names);
        if (m_listBox->model() != &m_unfilled)
            m_listBox->setModel(&m_unfilled);
        throw;
    }
}

void NameListViews::add(const QString& name)
{
    change(m_model.withName(name));
}

void NameListViews::removeSelected()
{
    const QModelIndex current = m_listBox->currentIndex();
    if (!current.isValid() || !m_listBox->selectionModel()->isSelected(current)) {
        rewrite();
        return;
    }
    // which of the names equal to the selected one (names may repeat)
    const QString selected = current.data().toString();
    int sameBefore = 0;
    for (int row = 0; row < current.row(); ++row)
        sameBefore += m_listBox->model()->index(row, 0).data().toString() == selected ? 1 : 0;
    change(m_model.without(selected, sameBefore));
}

void NameListViews::rewrite()
{
    change(m_model.held());
}
