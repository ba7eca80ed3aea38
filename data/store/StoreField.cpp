#include "data/store/StoreField.h"

#include "data/records/RecordStore.h"

StoreField::StoreField(RecordStore& store, Field field)
    : QObject(&store), m_store(store), m_field(field)
{
    setObjectName(store.objectName() + QLatin1String(fieldInfo(field).name));
}

QString StoreField::displayLabel() const
{
    return m_store.displayLabel(m_field);
}

void StoreField::setDisplayLabel(const QString& label)
{
    m_store.setDisplayLabel(m_field, label);
}
