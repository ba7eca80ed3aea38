#pragma once

#include "data/Fields.h"
#include "ui/main/Screen.h"

class CaptionLabel;
class FieldBinder;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecordStore;

// The insert screen (FrmIns): the record store's pending record in bound controls, a file to
// choose for it, and Save and Cancel.
class InsertScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InsertScreen)

public:
    InsertScreen(RecordStore& store, FieldBinder& binder, Desktop& desktop, Language english,
                 QWidget* parent);

    // The selector of Categoria (DBComboBox1) or Destinatario (DBComboBox2), which offers the
    // matching name list.
    QComboBox* selector(Field f) const;
    void focusCategory();

private:
    void Label15Click();
    void Button7Click();
    void Button2Click();

    RecordStore& m_store;
    FieldBinder& m_binder;
    QString m_lastFile; // where the file dialog starts next

    QComboBox* DBComboBox1;
    QComboBox* DBComboBox2;
    QLineEdit* DBEdit3;
    QPlainTextEdit* DBMemo1;
    QPushButton* Button7;
    QPushButton* Button14;
    QPushButton* Button2;
    QLineEdit* DBEdit5;
    CaptionLabel* Label15;
};
