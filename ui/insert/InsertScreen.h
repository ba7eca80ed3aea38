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
    InsertScreen(RecordCursor& cursor, FieldBinder& binder, const Guard& guard, QWidget* parent);

    // The selector of Categoria (DBComboBox1) or Destinatario (DBComboBox2), which offers the
    // matching name list.
    QComboBox* selector(Field f) const;

    // Shown on the record left pending (one the file refused, or an edit), else on a new one.
    void enter() override;
    // Left through Main Menu: an edit is cancelled, the record left as it was; a new record stays
    // pending until another screen is chosen (see finishPending()).
    void leave() override;
    // The current record becomes the one edited here; false when there is none to edit.
    bool editCurrent();
    // Finishes a record left pending here, before another screen is shown. False when the file
    // refuses it: that is said in the error box, and it stays pending, for this screen to show
    // again.
    bool finishPending();

signals:
    // An edit of a stored record was saved or cancelled.
    void editClosed();
    // An edit was left through Main Menu: the screen it came from is left too.
    void editAbandoned();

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
