#pragma once

#include "platform/system/MountTable.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>

class QThreadPool;

// Work on the file system, done on a few threads of its own, one piece at a time per drive (mount
// point, share): a drive that does not answer (a lost network share, whose every lookup may wait
// for minutes) holds one thread and the work queued for it, and the other drives go on. The
// threads are never more than Threads, however many paths hang. Used from one thread, the one it
// lives in; what a piece of work found comes back there.
class DriveQueue final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriveQueue)

public:
    // Runs on a worker thread: looks at the file system and returns what to do with what it found,
    // which is then run on the queue's thread (unless the queue is gone by then).
    using Task = std::function<std::function<void()>()>;
    // Whether a piece of work waits behind the others of its drive, or goes before those not
    // started (a user waiting for it).
    enum class Turn { Last, First };
    static constexpr int Threads = 4;

    explicit DriveQueue(QObject* parent = nullptr);
    // Does not wait for work that has not returned.
    ~DriveQueue() override;

    // Queues `task` on the drive `path` lies on; returns a number that cancel() takes.
    quint64 post(const QByteArray& path, Task task, Turn turn = Turn::Last);
    // Takes a piece of work out of its queue; false when it has started already (or ended).
    bool cancel(quint64 id);
    // The drive a path lies on, as the queue tells drives apart (told by the table of mounts, the
    // path itself untouched).
    QByteArray driveOf(const QByteArray& path);

private:
    struct Shared;
    struct Job {
        quint64 id;
        Task task;
    };
    struct Drive {
        std::deque<Job> jobs;
        bool busy = false; // a job of this drive is on a thread
    };

    void startWhatCan();
    void start(const QByteArray& drive, Job job);
    void finished(const QByteArray& drive, const std::function<void()>& then);

    std::shared_ptr<Shared> m_shared; // held as well by every job on a thread
    QThreadPool* m_pool;
    MountTable m_mounts;
    QElapsedTimer m_mountsRead;
    QHash<QByteArray, Drive> m_drives;
    std::deque<QByteArray> m_ready; // drives with work waiting and none on a thread, in turn
    int m_running = 0;
    quint64 m_lastId = 0;
};
