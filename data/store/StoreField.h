#pragma once

#include "data/Fields.h"

#include <QObject>

class RecordView;

// One field of the catalogue as an object of its own, named as the main window knows it
// (ClientDataSet1Categoria, …): its display label is the title of its grid column.
class StoreField final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreField)
    Q_PROPERTY(QString displayLabel READ displayLabel WRITE setDisplayLabel)

public:
    StoreField(RecordView& view, Field field); // a child of the view

    QString displayLabel() const;
    void setDisplayLabel(const QString& label);

private:
    RecordView& m_view;
    Field m_field;
};
