/*
 * Keeps at most one action waiting on a drive, known by a ticket number. The ask function posts
 * the work to the drive queue. The closure the work returns comes back wrapped, and answered runs
 * it only if its ticket is still the current one. The deadline timer compares a counter of signs
 * of life with the last value it saw. Calling stopWaiting advances the ticket, so any answer still
 * to come is ignored.
 */
#include "ui/view/DriveWait.h"

#include "data/AppError.h"
#include "platform/system/DriveQueue.h"
#include "ui/screen/Guard.h"

#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QWidget>

DriveWait::DriveWait(DriveQueue& drives, const Guard& guard, Text text, QWidget* screen)
    : QObject(screen), m_drives(&drives), m_guard(guard), m_desktop(guard.desktop()),
      m_text(std::move(text)), m_screen(screen)
{
    setObjectName(QStringLiteral("DriveWait"));
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(DeadlineMs);
    connect(&m_deadline, &QTimer::timeout, this, &DriveWait::deadlinePassed);
    screen->installEventFilter(this);
}

void DriveWait::ask(const QByteArray& path, Work work)
{
    drop();
    // The ticket advances even when the drive queue is gone; in that case nothing waits.
    const quint64 ticket = ++m_ticket;
    // The counter is shared with the worker thread, which adds to it while this thread reads it at
    // each deadline, so it must be atomic.
    auto signs = std::make_shared<std::atomic<int>>(0);
    if (!m_drives)
        return;
    m_job = m_drives->post(
        path,
        [self = QPointer(this), ticket, signs, work = std::move(work)] {
            const std::function<void()> then =
                work([signs] { signs->fetch_add(1, std::memory_order_relaxed); });
            return [self, ticket, then] {
                if (self)
                    self->answered(ticket, then);
            };
        },
        DriveQueue::Turn::First);
    m_waiting = true;
    m_path = path;
    m_signs = std::move(signs);
    m_signsSeen = 0;
    m_deadline.start();
    m_screen->setCursor(Qt::BusyCursor);
}

void DriveWait::drop()
{
    if (!m_waiting)
        return;
    if (m_drives)
        m_drives->cancel(m_job);
    stopWaiting();
}

bool DriveWait::eventFilter(QObject* watched, QEvent* event)
{
    // the screen left for another (not the window minimised)
    if (watched == m_screen && event->type() == QEvent::Hide && !event->spontaneous())
        drop();
    return QObject::eventFilter(watched, event);
}

void DriveWait::answered(quint64 ticket, const std::function<void()>& then)
{
    if (!m_waiting || ticket != m_ticket)
        return; // dropped: the user was told, or asked for something else
    stopWaiting();
    m_guard.run(then);
}

void DriveWait::deadlinePassed()
{
    // A changed count gives the work another full DeadlineMs. For example, a count of 5 at 3000 ms
    // restarts the timer; if it is still 5 at 6000 ms, the drive is named.
    const int signs = m_signs->load(std::memory_order_relaxed);
    if (signs != m_signsSeen) {
        m_signsSeen = signs;
        m_deadline.start();
        return;
    }
    // The path is shown with the platform's separators in the message.
    const QString path = QDir::toNativeSeparators(QString::fromUtf8(m_path));
    drop();
    m_desktop.applicationError(errorBoxText(m_text(Messages::Id::DriveNotAnswering).arg(path)));
}

void DriveWait::stopWaiting()
{
    m_waiting = false;
    ++m_ticket; // an answer still to come is for an action that no longer waits
    m_deadline.stop();
    m_screen->unsetCursor();
}
