/*
 * An application-modal top-level widget that lets a caller wait for a result the way a dialog
 * does. exec() runs a local QEventLoop and keeps its address in m_loop. accept() and reject()
 * store m_result through finish() and then hide the window. The setVisible override ends the loop
 * with m_result whenever the window becomes hidden, so every way of hiding the window ends exec().
 */
#include "ui/info/InfoWindow.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

InfoWindow::InfoWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint)
{
    setWindowModality(Qt::ApplicationModal);
}

InfoWindow::~InfoWindow()
{
    // If the window is destroyed while exec() waits, the loop ends with Rejected. The QPointer in
    // exec() then keeps it from touching m_loop.
    if (m_loop)
        m_loop->exit(Rejected);
}

int InfoWindow::exec()
{
    // A second loop would overwrite m_loop, so a nested call is refused.
    if (m_loop) {
        qWarning("InfoWindow::exec: %s is already running", qPrintable(objectName()));
        return Rejected;
    }
    // Resetting here means a result left over from a previous showing is not returned again.
    m_result = Rejected;
    show();
    // If show() left the window hidden, no setVisible(false) would ever come to end the loop.
    if (!isVisible())
        return Rejected;
    QEventLoop loop;
    m_loop = &loop;
    // The pointer becomes null if the destructor runs during the loop. Clearing m_loop then would
    // write into a destroyed object.
    const QPointer<InfoWindow> alive(this);
    const int result = loop.exec(QEventLoop::DialogExec);
    if (alive)
        m_loop = nullptr;
    return result;
}

void InfoWindow::accept()
{
    finish(Accepted);
}

void InfoWindow::reject()
{
    finish(Rejected);
}

void InfoWindow::finish(Result result)
{
    // m_result is set before hide() because hide() reaches setVisible(false), which exits with it.
    m_result = result;
    hide();
}

void InfoWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (!visible && m_loop)
        m_loop->exit(m_result);
}

void InfoWindow::closeEvent(QCloseEvent* event)
{
    m_result = Rejected;
    event->accept();
}

void InfoWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel)) {
        reject();
        return;
    }
    // Return or Enter without modifiers matches, and so does keypad Enter, which carries
    // KeypadModifier. Shift+Return matches neither clause.
    const bool enter = (event->modifiers() == Qt::NoModifier &&
                        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (enter) {
        if (QPushButton* button = defaultButton()) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

QPushButton* InfoWindow::defaultButton() const
{
    // findChildren searches recursively, and the first match in its order wins.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        if (button->isDefault() && button->isVisible() && button->isEnabled())
            return button;
    return nullptr;
}
