#include "data/records/RecordModel.h"

#include "data/records/RecordStore.h"

RecordModel::RecordModel(RecordStore& store, QObject* parent)
    : QAbstractTableModel(parent), m_store(store)
{
    connect(&store, &RecordStore::aboutToReset, this, [this] { beginResetModel(); });
    connect(&store, &RecordStore::wasReset, this, [this] {
        m_marked = -1;
        endResetModel();
    });
    connect(&store, &RecordStore::aboutToInsertRow, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(&store, &RecordStore::rowInserted, this, [this] { endInsertRows(); });
    connect(&store, &RecordStore::aboutToRemoveRow, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(&store, &RecordStore::rowRemoved, this, [this] {
        m_marked = -1;
        endRemoveRows();
    });
    connect(&store, &RecordStore::rowsChanged, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, FieldCount - 1));
    });
    connect(&store, &RecordStore::currentChanged, this, &RecordModel::currentMoved);
    connect(&store, &RecordStore::displayLabelChanged, this, [this](Field f) {
        emit headerDataChanged(Qt::Horizontal, fieldIndex(f), fieldIndex(f));
    });
}

int RecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_store.count();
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
    return m_store.valueStart(index.row(), Field(index.column()), CellChars);
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < FieldCount ? m_store.displayLabel(Field(section))
                                                    : QVariant();
    return section == m_store.currentRow() && !m_store.isPending() ? QStringLiteral("\u25B6")
                                                                   : QString();
}

void RecordModel::currentMoved()
{
    const int now = m_store.isPending() ? -1 : m_store.currentRow();
    if (now == m_marked)
        return;
    const int before = std::exchange(m_marked, now);
    for (int row : {before, now})
        if (row >= 0 && row < rowCount())
            emit headerDataChanged(Qt::Vertical, row, row);
}
