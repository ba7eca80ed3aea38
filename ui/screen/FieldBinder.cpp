#include "ui/screen/FieldBinder.h"

#include "data/records/RecordCursor.h"
#include "data/records/RecordRules.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// An item of a selector as a record would keep it: a value loses its trailing blanks when it is
// stored, so an item with them ("Mare  ") still stands for the value ("Mare").
QStringView withoutTrailingBlanks(QStringView item)
{
    while (item.endsWith(u' '))
        item.chop(1);
    return item;
}

} // namespace

FieldBinder::FieldBinder(RecordCursor& cursor, QObject* parent) : QObject(parent), m_cursor(cursor)
{
    connect(&cursor, &RecordCursor::currentChanged, this, &FieldBinder::refresh);
    connect(&cursor, &RecordCursor::finishing, this, &FieldBinder::writeAll);
    connect(&cursor, &RecordCursor::discarded, this, [this] {
        for (Binding& b : m_bindings)
            b.modified = false;
    });
}

void FieldBinder::add(QWidget* widget, Field f)
{
    m_bindings.push_back({widget, f});
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, [this, widget] {
        std::erase_if(m_bindings, [widget](const Binding& b) { return b.widget == widget; });
    });
    show(m_bindings.back());
}

void FieldBinder::bind(QLineEdit* edit, Field f)
{
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { find(edit)->modified = true; });
    add(edit, f);
}

void FieldBinder::bind(QPlainTextEdit* memo, Field f)
{
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
        if (!m_showing)
            find(memo)->modified = true;
    });
    add(memo, f);
}

void FieldBinder::bind(QComboBox* selector, Field f)
{
    connect(selector, &QComboBox::activated, this,
            [this, selector] { find(selector)->modified = true; });
    add(selector, f);
}

void FieldBinder::setProgramText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    find(edit)->modified = true;
}

FieldBinder::Binding* FieldBinder::find(QObject* widget)
{
    for (Binding& b : m_bindings)
        if (b.widget == widget)
            return &b;
    return nullptr;
}

void FieldBinder::refresh()
{
    for (const Binding& b : m_bindings)
        if (!b.modified)
            show(b);
}

void FieldBinder::show(const Binding& b)
{
    const QString value = m_cursor.currentValue(b.field);
    m_showing = true;
    if (auto* edit = qobject_cast<QLineEdit*>(b.widget)) {
        if (edit->text() != value)
            edit->setText(value);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(b.widget)) {
        // Laying out a foreign file's note of megabytes would stall the screen at each move. A
        // stored record's note is shown up to a note's length (the record keeps all of it); a
        // pending record's, which the memo may write back, is shown whole.
        const QString shown = m_cursor.isPending() ? value : value.left(NoteMaxChars);
        if (memo->toPlainText() != shown)
            memo->setPlainText(shown);
    } else if (auto* selector = qobject_cast<QComboBox*>(b.widget)) {
        int match = -1;
        if (m_cursor.hasCurrent())
            for (int i = 0; i < selector->count() && match < 0; ++i)
                if (withoutTrailingBlanks(selector->itemText(i))
                        .compare(value, Qt::CaseInsensitive) == 0)
                    match = i;
        selector->setCurrentIndex(match);
    }
    m_showing = false;
}

QString FieldBinder::shownText(const Binding& b)
{
    if (auto* edit = qobject_cast<QLineEdit*>(b.widget))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(b.widget))
        return memo->toPlainText();
    if (auto* selector = qobject_cast<QComboBox*>(b.widget))
        return selector->currentText();
    return {};
}

void FieldBinder::write(Binding& b)
{
    if (!b.modified)
        return;
    b.modified = false;
    if (m_cursor.isPending())
        m_cursor.setPendingValue(b.field, shownText(b));
    else
        show(b);
}

void FieldBinder::writeAll()
{
    // setPendingValue refreshes the controls; collect first so none is shown over meanwhile
    std::vector<Binding*> changed;
    for (Binding& b : m_bindings)
        if (b.modified)
            changed.push_back(&b);
    for (Binding* b : changed)
        write(*b);
}

bool FieldBinder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        if (Binding* b = find(watched))
            write(*b);
    return QObject::eventFilter(watched, event);
}
