/*
 * Closing drops the cursor's pending record before the catalogue lets go of its file.
 */
#include "data/records/RecordStore.h"

RecordStore::RecordStore(QObject* parent)
    : QObject(parent), m_view(m_catalogue, this), m_cursor(m_catalogue, m_view)
{
}

void RecordStore::close()
{
    m_cursor.dropPending();
    m_catalogue.close();
}
