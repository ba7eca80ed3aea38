#include "data/records/RecordStore.h"

RecordStore::RecordStore(QObject* parent)
    : QObject(parent), m_view(m_catalogue), m_cursor(m_catalogue, m_view)
{
    connect(&m_cursor, &RecordCursor::finishing, this, &RecordStore::finishing);
    connect(&m_cursor, &RecordCursor::currentChanged, this, &RecordStore::currentChanged);
    connect(&m_cursor, &RecordCursor::discarded, this, &RecordStore::discarded);
    connect(&m_view, &RecordView::displayLabelChanged, this, &RecordStore::displayLabelChanged);
    connect(&m_view, &RecordView::aboutToReset, this, &RecordStore::aboutToReset);
    connect(&m_view, &RecordView::wasReset, this, &RecordStore::wasReset);
    connect(&m_view, &RecordView::aboutToInsertRow, this, &RecordStore::aboutToInsertRow);
    connect(&m_view, &RecordView::rowInserted, this, &RecordStore::rowInserted);
    connect(&m_view, &RecordView::aboutToRemoveRow, this, &RecordStore::aboutToRemoveRow);
    connect(&m_view, &RecordView::rowRemoved, this, &RecordStore::rowRemoved);
    connect(&m_view, &RecordView::rowsChanged, this, &RecordStore::rowsChanged);
    connect(&m_view, &RecordView::findFinished, this, &RecordStore::findFinished);
}

void RecordStore::close()
{
    m_cursor.dropPending();
    m_catalogue.close();
}

void RecordStore::setFile(int row, const QString& path)
{
    if (row < 0 || row >= count())
        return;
    const CatalogueRow& r = m_catalogue.rows()[m_view.rowIndex(row)];
    m_catalogue.setFile({r.category, r.rowId}, path);
}
