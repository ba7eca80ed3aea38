/*
 * Builds a row of five tool buttons that step the record cursor, and keeps their enabled state in
 * step with the cursor's current row. Each step runs through the Runner the window gives, so the
 * window can guard it. Home, Left, Right and End click the matching button, so a key and a click
 * take the same path and obey the same enabled state.
 */
#include "ui/view/RecordNavigator.h"

#include "data/records/RecordCursor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

RecordNavigator::RecordNavigator(RecordCursor& cursor, Runner run, QWidget* parent)
    : QWidget(parent), m_cursor(cursor), m_run(std::move(run))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each button expands to share the row, and takes no focus so the focus stays on the
    // navigator. Each calls its cursor step through a pointer to member.
    const auto button = [&](const char* name, const QString& glyph, const QString& tip,
                            void (RecordCursor::*step)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(glyph);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, step] { m_run([this, step] { (m_cursor.*step)(); }); });
        return b;
    };
    m_first =
        button("First", QStringLiteral("|\u25C0"), QStringLiteral("First"), &RecordCursor::first);
    m_prior =
        button("Prior", QStringLiteral("\u25C0"), QStringLiteral("Prior"), &RecordCursor::prior);
    m_next = button("Next", QStringLiteral("\u25B6"), QStringLiteral("Next"), &RecordCursor::next);
    m_last = button("Last", QStringLiteral("\u25B6|"), QStringLiteral("Last"), &RecordCursor::last);
    m_delete = button("Delete", QStringLiteral("\u2212"), QStringLiteral("Delete"),
                      &RecordCursor::deleteCurrent);
    // Tab focus is how the navigator's own keys reach keyPressEvent, since its buttons never take
    // the focus.
    setFocusPolicy(Qt::TabFocus);
    connect(&cursor, &RecordCursor::currentChanged, this, &RecordNavigator::updateButtons);
    updateButtons();
}

void RecordNavigator::updateButtons()
{
    // A negative row means there is no current record. Example: row 0 of 5 disables First and
    // Prior and enables Next, Last and Delete; row 4 of 5 enables First, Prior and Delete and
    // disables Next and Last.
    const int row = m_cursor.currentRow();
    const int count = m_cursor.count();
    m_first->setEnabled(row > 0);
    m_prior->setEnabled(row > 0);
    // With no records, the row is negative and all five buttons are disabled.
    m_next->setEnabled(row >= 0 && row < count - 1);
    m_last->setEnabled(row >= 0 && row < count - 1);
    m_delete->setEnabled(row >= 0);
}

void RecordNavigator::keyPressEvent(QKeyEvent* event)
{
    QToolButton* button = nullptr;
    // The keypad flag is masked out, so the keypad's arrows, Home and End count too; any other
    // modifier sends the key on.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Home:
            button = m_first;
            break;
        case Qt::Key_Left:
            button = m_prior;
            break;
        case Qt::Key_Right:
            button = m_next;
            break;
        case Qt::Key_End:
            button = m_last;
            break;
        default:
            break;
        }
    }
    if (button)
        button->click(); // a disabled button, as at either end, does nothing
    else
        QWidget::keyPressEvent(event);
}
