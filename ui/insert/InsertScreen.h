#pragma once

#include "data/Fields.h"
#include "ui/screen/Screen.h"

#include <optional>

class CaptionLabel;
class QMimeData;
class FieldBinder;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecordCursor;

// The insert screen (FrmIns): the cursor's pending record in bound controls, a file to
// choose for it, and Save and Cancel.
class InsertScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InsertScreen)

public:
    InsertScreen(RecordCursor& cursor, FieldBinder& binder, Desktop& desktop, Language english,
                 QWidget* parent);

    // The selector of Categoria (DBComboBox1) or Destinatario (DBComboBox2), which offers the
    // matching name list.
    QComboBox* selector(Field f) const;
    void focusCategory();

signals:
    // An edit of a stored record was saved or cancelled.
    void editClosed();

protected:
    // A file dropped from the file manager is chosen as if in the file dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Label15Click();
    struct Refusal {
        QWidget* focus;
        Messages::Id message;
    };
    std::optional<Refusal> refusal() const;
    void Button7Click();
    void Button2Click();
    void chooseFile(const QString& path);
    void refuseName(const QString& path);
    void dropped(const QMimeData* data);

    RecordCursor& m_cursor;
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
