#pragma once

#include "i18n/Messages.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

class Guard;
class Desktop;
class DriveQueue;
class QWidget;

// An action that needs the file system's answer about a record's file or folder (whether it is
// there, the nearest folder that is, how many files a folder holds): the question goes to the
// drive queue, the window goes on taking keys and drawing meanwhile, and the action goes on when
// the answer comes. A drive that gives no sign of life for a few seconds is named in the
// application's error box, once, and the action is dropped: an answer that comes later does
// nothing. One action waits at a time: a new one, or the screen being left, drops the one waiting.
class DriveWait final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriveWait)

public:
    // Called by work that goes on (a count over many files): a sign of life, which starts the
    // wait again.
    using Alive = std::function<void()>;
    // Runs on a worker thread; returns what to do with what it found, run here, guarded (it may
    // throw AppError).
    using Work = std::function<std::function<void()>(const Alive& alive)>;
    using Text = std::function<QString(Messages::Id)>;
    // How long a drive may give no sign of life.
    static constexpr int DeadlineMs = 3000;

    // `screen` shows the busy cursor while an action waits; leaving it drops the action.
    // Answers run guarded by `guard`.
    DriveWait(DriveQueue& drives, const Guard& guard, Text text, QWidget* screen);

    // Drops the action waiting, if any, and asks `work` on the drive `path` lies on, before the
    // checks waiting there.
    void ask(const QByteArray& path, Work work);
    // Drops the action waiting: its answer will do nothing.
    void drop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answered(quint64 ticket, const std::function<void()>& then);
    void deadlinePassed();
    void stopWaiting();

    QPointer<DriveQueue> m_drives; // may go first when the screen goes
    const Guard& m_guard;
    Desktop& m_desktop;
    Text m_text;
    QWidget* m_screen;
    QTimer m_deadline;
    bool m_waiting = false;
    quint64 m_ticket = 0; // the action waiting, or the last one
    quint64 m_job = 0;    // its work in the drive queue
    QByteArray m_path;
    std::shared_ptr<std::atomic<int>> m_signs; // signs of life of its work
    int m_signsSeen = 0;
};
