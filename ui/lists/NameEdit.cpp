/*
 * A line edit that stores its selection as it loses focus, so a button clicked next can still read
 * it. Gaining focus resets the stored selection to (0, 0).
 */
#include "ui/lists/NameEdit.h"

std::pair<int, int> NameEdit::selection() const
{
    if (hasFocus())
        return {selectionStart(), int(selectedText().size())};
    return m_left;
}

void NameEdit::focusInEvent(QFocusEvent* event)
{
    m_left = {0, 0};
    QLineEdit::focusInEvent(event);
}

void NameEdit::focusOutEvent(QFocusEvent* event)
{
    m_left = {selectionStart(), int(selectedText().size())};
    QLineEdit::focusOutEvent(event);
}
