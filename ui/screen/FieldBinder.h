#pragma once

#include "data/Fields.h"

#include <QObject>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class RecordCursor;

// Ties editing controls to fields of the cursor's record. Controls show the
// current record; a value the user changed (or the program put in with setProgramText) is
// written into the pending record when the control loses the focus, or when the record is
// stored or finished. Focus that only passes through a control writes nothing.
class FieldBinder final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FieldBinder)

public:
    explicit FieldBinder(RecordCursor& cursor, QObject* parent = nullptr);

    void bind(QLineEdit* edit, Field f);
    void bind(QPlainTextEdit* memo, Field f);
    // A choose-only selector: shows the current value only when it matches one of its items
    // without regard to case and to the item's trailing blanks, and then as the item's own text.
    void bind(QComboBox* selector, Field f);

    void setProgramText(QLineEdit* edit, const QString& text);
    // Shows the current record again in every control without an unwritten change.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QWidget* widget;
        Field field;
        bool modified = false;
    };

    Binding* find(QObject* widget);
    void add(QWidget* widget, Field f);
    void show(const Binding& b);
    void write(Binding& b);
    void writeAll();
    static QString shownText(const Binding& b);

    RecordCursor& m_cursor;
    std::vector<Binding> m_bindings;
    bool m_showing = false;
};
