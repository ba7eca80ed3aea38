/*
 * Relays the view's signals into Qt's model protocol. Each about-to signal opens the matching
 * begin call and the signal after it closes that call, so the view must emit them in pairs. Cell
 * text is fetched from the view only when asked, limited to a fixed length. The vertical header
 * shows a mark on the one row last passed to markCurrent.
 */
#include "data/records/RecordModel.h"

#include "data/find/RecordView.h"

RecordModel::RecordModel(RecordView& view, QObject* parent)
    : QAbstractTableModel(parent), m_view(view)
{
    connect(&view, &RecordView::aboutToReset, this, [this] { beginResetModel(); });
    connect(&view, &RecordView::wasReset, this, [this] {
        // After a reset the marked row may hold another record or lie past the end, so the mark is
        // cleared until markCurrent sets it again.
        m_marked = -1;
        endResetModel();
    });
    connect(&view, &RecordView::aboutToInsertRow, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(&view, &RecordView::rowInserted, this, [this] { endInsertRows(); });
    connect(&view, &RecordView::aboutToRemoveRow, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(&view, &RecordView::rowRemoved, this, [this] {
        // A removal shifts the rows below it, so the old mark would point at the wrong record.
        m_marked = -1;
        endRemoveRows();
    });
    connect(&view, &RecordView::rowsChanged, this, [this] {
        // With no rows, index(rowCount() - 1, ...) would be an invalid index, so nothing is
        // emitted.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, FieldCount - 1));
    });
    connect(&view, &RecordView::displayLabelChanged, this, [this](Field f) {
        emit headerDataChanged(Qt::Horizontal, fieldIndex(f), fieldIndex(f));
    });
}

int RecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_view.count();
}

int RecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FieldCount;
}

QVariant RecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // A cell shows one line of a column a few dozen characters wide: laying out the whole of a
    // note of megabytes (a foreign file may hold one) would stall every repaint.
    constexpr int CellChars = 300;
    return m_view.valueStart(index.row(), Field(index.column()), CellChars);
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < FieldCount ? m_view.displayLabel(Field(section))
                                                    : QVariant();
    // Only the marked row gets a header label. An m_marked of -1 matches no section.
    return section == m_marked ? QStringLiteral("\u25B6") : QString();
}

void RecordModel::markCurrent(int now)
{
    if (now == m_marked)
        return;
    const int before = std::exchange(m_marked, now);
    // Both the old and the new row are refreshed, so the mark leaves one and appears on the other.
    // Rows that are -1 or out of range are skipped: before -1, now 3 updates only row 3.
    for (int row : {before, now})
        if (row >= 0 && row < rowCount())
            emit headerDataChanged(Qt::Vertical, row, row);
}
