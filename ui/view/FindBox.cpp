/*
 * Builds the view screen's find box and keeps it in step with the record view. Each edit, and
 * Escape after emptying the box, hands the text to RecordView through find(). showState() then
 * paints the text red and sets a "nothing contains" tooltip when a finished find left no records.
 * The view's findFinished signal also calls showState(), so a find that ends after the edit still
 * updates the box.
 */
#include "ui/view/FindBox.h"

#include "data/find/RecordView.h"
#include "i18n/Messages.h"
#include "ui/common/Widgets.h"
#include "ui/screen/Controls.h"
#include "ui/screen/Guard.h"

#include <QLineEdit>
#include <QShortcut>

FindBox::FindBox(QWidget* screen, QWidget* previous, RecordView& view, const Guard& guard)
    : QObject(screen), m_screen(screen), m_view(view), m_guard(guard)
{
    Controls::label(screen, "FindLabel", "Find", {480, 413});
    m_box = makeChild<QLineEdit>(screen, "FindBox", QRect(480, 430, 190, 21));
    m_box->setClearButtonEnabled(true);
    QWidget::setTabOrder(previous, m_box);
    // textEdited fires only on the user's own typing, not on clear() or setText(), so end()
    // emptying the box does not start a find of its own.
    connectGuarded(m_box, &QLineEdit::textEdited, this, m_guard, [this] { find(); });
    auto* escape =
        new QShortcut(QKeySequence(Qt::Key_Escape), m_box, nullptr, nullptr, Qt::WidgetShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        m_box->clear();
        m_guard.run([this] { find(); });
    });
    auto* focus =
        new QShortcut(QKeySequence::Find, screen, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(focus, &QShortcut::activated, this, [this] {
        m_box->setFocus(Qt::ShortcutFocusReason);
        m_box->selectAll();
    });
    connect(&m_view, &RecordView::findFinished, this, &FindBox::showState);
}

void FindBox::find()
{
    // A find ends a letter search: the view switches its filter off.
    m_view.setFindText(m_box->text());
    showState();
}

void FindBox::end()
{
    m_box->clear();
    // The view is told only when a find or find text exists, so an idle view is not set again.
    if (m_view.finding() || !m_view.findText().isEmpty())
        m_view.setFindText(QString());
    showState();
}

void FindBox::showState()
{
    // "Nothing" needs the find to have stopped running: while it runs, a count of 0 only means no
    // record has come yet.
    const bool nothing = m_view.finding() && !m_view.findRunning() && m_view.count() == 0;
    const bool english = m_guard.english();
    QPalette palette = m_box->palette();
    palette.setColor(QPalette::Text,
                     nothing ? QColor(Qt::red) : m_screen->palette().color(QPalette::Text));
    m_box->setPalette(palette);
    QString tip = nothing
                      ? Messages::text(Messages::Id::NothingContains, english).arg(m_box->text())
                      : Messages::text(Messages::Id::FindHint, english);
    // The count of records found by their content is added only once the find has stopped, and
    // only when it is at least one.
    if (const int byText = m_view.foundByContent(); byText > 0 && !m_view.findRunning())
        tip += '\n' + Messages::counted(Messages::Id::FoundByContent, byText, english);
    m_box->setToolTip(tip);
}
