#pragma once

#include <QLineEdit>

// The edit box of a name list screen. It remembers what was selected when it lost the focus,
// so that pressing a button can still work on the selected part of the name.
class NameEdit final : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // The selected part (start, length): the live one while focused, else the one it had when
    // the focus left; length 0 when nothing is selected.
    std::pair<int, int> selection() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::pair<int, int> m_left{0, 0};
};
