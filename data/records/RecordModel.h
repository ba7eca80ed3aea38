#pragma once

#include <QAbstractTableModel>

class RecordView;

// The records in view as a table for item views: one column per field, titled by the field's
// display label; the vertical header marks the row it is told is current. Views ask only for the
// rows they show, so nothing is built per record.
class RecordModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordModel)

public:
    explicit RecordModel(RecordView& view, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The row whose header shows the current-record mark; -1 for none (a pending record).
    void markCurrent(int row);

private:
    RecordView& m_view;
    int m_marked = -1; // the row whose header shows the current-record mark
};
