/*
 * Names itself after the view plus the field, and reads and writes its label through the view.
 */
#include "data/store/StoreField.h"

#include "data/find/RecordView.h"

StoreField::StoreField(RecordView& view, Field field) : QObject(&view), m_view(view), m_field(field)
{
    setObjectName(view.objectName() + QLatin1String(fieldInfo(field).name));
}

QString StoreField::displayLabel() const
{
    return m_view.displayLabel(m_field);
}

void StoreField::setDisplayLabel(const QString& label)
{
    m_view.setDisplayLabel(m_field, label);
}
