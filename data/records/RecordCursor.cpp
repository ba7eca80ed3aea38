#include "data/records/RecordCursor.h"

#include "data/find/RecordView.h"
#include "data/records/RecordRules.h"

#include <algorithm>

RecordCursor::RecordCursor(Catalogue& catalogue, RecordView& view, QObject* parent)
    : QObject(parent), m_catalogue(catalogue), m_view(view)
{
    // after the view, which has the rows in view right when told
    m_catalogue.addWatcher(this);
    m_catalogue.setFinishEdits([this] { finishPending(); });
    m_view.setFinishEdits([this] { finishPending(); });
    connect(&m_view, &RecordView::restarted, this, [this] { moveTo(0); });
}

int RecordCursor::count() const
{
    return m_view.count();
}

RecordCursor::Copy RecordCursor::copyOf(quint32 row) const
{
    const CatalogueRow& r = m_catalogue.rows()[row];
    return Copy{r.category, r.rowId, m_catalogue.values(row)};
}

QString RecordCursor::currentValue(Field f) const
{
    if (m_pending)
        return (*m_pending)[fieldIndex(f)];
    return m_current >= 0 ? m_view.value(m_current, f) : QString();
}

QByteArray RecordCursor::currentUtf8(Field f) const
{
    if (m_pending || m_current < 0)
        return currentValue(f).toUtf8();
    return m_view.utf8Value(m_current, f).toByteArray();
}

void RecordCursor::setCurrentRow(int row)
{
    finishPending();
    moveTo(std::clamp(row, -1, count() - 1));
}

void RecordCursor::moveTo(int row)
{
    m_current = count() == 0 ? -1 : row;
    emit currentChanged();
}

// ---- the pending record ----

void RecordCursor::insert()
{
    finishPending();
    m_pending.emplace();
    m_editing.reset();
    m_pendingWritten = false;
    emit currentChanged();
}

void RecordCursor::post()
{
    if (!m_pending)
        return;
    emit finishing();
    storePending();
    emit currentChanged();
}

void RecordCursor::cancel()
{
    if (!m_pending)
        return;
    m_pending.reset();
    m_editing.reset();
    emit discarded();
    emit currentChanged();
}

void RecordCursor::setPendingValue(Field f, const QString& value)
{
    if (!m_pending)
        return;
    (*m_pending)[fieldIndex(f)] = RecordRules::storedValue(f, value);
    m_pendingWritten = true;
    emit currentChanged();
}

void RecordCursor::finishPending()
{
    if (!m_pending)
        return;
    emit finishing();
    if (m_pendingWritten) {
        storePending();
    } else {
        m_pending.reset();
        m_editing.reset();
    }
}

void RecordCursor::dropPending()
{
    m_pending.reset();
    m_editing.reset();
}

Catalogue::Values RecordCursor::pendingUtf8() const
{
    Catalogue::Values utf;
    for (int i = 0; i < FieldCount; ++i)
        utf[i] = (*m_pending)[i].toUtf8();
    return utf;
}

void RecordCursor::storePending()
{
    if (m_editing) {
        storeEdit();
        return;
    }
    // when the file refuses the record, it stays pending, as typed
    const QScopedValueRollback storing(m_storing, true);
    m_catalogue.add(pendingUtf8());
    m_pending.reset();
}

void RecordCursor::edit()
{
    finishPending();
    if (m_current < 0)
        return;
    Record values;
    for (int i = 0; i < FieldCount; ++i)
        values[i] = m_view.value(m_current, Field(i));
    m_editing = copyOf(m_view.rowIndex(m_current));
    m_pending = std::move(values);
    m_pendingWritten = false;
    emit currentChanged();
}

void RecordCursor::storeEdit()
{
    Catalogue::Values utf = pendingUtf8();
    // A value left as it was goes back as the bytes it was read as: one that is not valid UTF-8
    // (a file's name kept by another program) does not survive the way through text.
    for (int i = 0; i < FieldCount; ++i) {
        const QByteArray& was = m_editing->values[i];
        if (utf[i] != was && (*m_pending)[i] == QString::fromUtf8(was))
            utf[i] = was;
    }
    const std::optional<quint32> at = m_catalogue.indexOfRow(m_editing->category, m_editing->rowId);
    if (!at) { // gone meanwhile: what was typed is kept as a new record
        m_editing.reset();
        storePending();
        return;
    }
    const QScopedValueRollback storing(m_storing, true);
    m_catalogue.replace(*at, utf); // when the file refuses, the record stays pending, as typed
    m_pending.reset();
    m_editing.reset();
}

// ---- moving ----

std::optional<RecordCursor::RecordRef> RecordCursor::currentRecord() const
{
    if (m_pending || m_current < 0)
        return std::nullopt;
    const CatalogueRow& row = m_catalogue.rows()[m_view.rowIndex(m_current)];
    return RecordRef{row.category, row.rowId};
}

bool RecordCursor::makeCurrent(const RecordRef& record)
{
    const std::optional<quint32> ri = m_catalogue.indexOfRow(record.category, record.rowId);
    if (!ri || !m_view.shows(*ri))
        return false;
    const int place = m_view.placeOf(*ri);
    if (place != m_current || m_pending)
        setCurrentRow(place);
    return true;
}

void RecordCursor::first()
{
    finishPending();
    moveTo(0);
}

void RecordCursor::prior()
{
    finishPending();
    moveTo(std::max(m_current - 1, 0));
}

void RecordCursor::next()
{
    finishPending();
    moveTo(std::min(m_current + 1, count() - 1));
}

void RecordCursor::last()
{
    finishPending();
    moveTo(count() - 1);
}

void RecordCursor::deleteCurrent()
{
    if (m_pending) {
        cancel();
        return;
    }
    if (m_current < 0)
        return;
    m_catalogue.remove(m_view.rowIndex(m_current));
    moveTo(std::min(m_current, count() - 1));
}

// ---- following the catalogue ----

// A record put in becomes current when in view. One put in by another hand (a file given to a
// record) moves the current record as the cursor's own Save would, and says so.
void RecordCursor::afterInsert(quint32 row)
{
    m_current = m_view.shows(row) ? m_view.placeOf(row) : std::min(m_current, count() - 1);
    if (!m_storing)
        emit currentChanged();
}

void RecordCursor::beforeChange(Change change)
{
    if (change == Change::Reloaded && m_current >= 0 && m_current < count())
        m_currentBeforeRead = copyOf(m_view.rowIndex(m_current));
}

void RecordCursor::afterChange(Change change)
{
    switch (change) {
    case Change::Replaced:
        moveTo(0);
        break;
    case Change::Reloaded:
        reloaded();
        break;
    case Change::Relinked:
        m_current = std::min(m_current, count() - 1);
        emit currentChanged();
        break;
    case Change::TextMoved:
        break;
    }
}

// The pending record stays as typed (an edit of a record that no longer holds what it held
// becomes a new record); the current record stays current where the file still holds it, else
// the record in view nearest to its place does.
void RecordCursor::reloaded()
{
    if (m_editing) {
        const std::optional<quint32> at =
            m_catalogue.indexOfSame(m_editing->category, m_editing->rowId, m_editing->values);
        if (at)
            m_editing = copyOf(*at);
        else
            m_editing.reset();
    }
    int place = 0;
    if (const std::optional<Copy> current = std::exchange(m_currentBeforeRead, std::nullopt)) {
        const std::optional<quint32> at =
            m_catalogue.indexOfSame(current->category, current->rowId, current->values);
        place = m_view.placeOf(
            at ? *at : quint32(m_catalogue.placeInOrder(current->category, current->rowId)));
    }
    moveTo(std::min(place, count() - 1));
}
