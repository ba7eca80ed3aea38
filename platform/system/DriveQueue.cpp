#include "platform/system/DriveQueue.h"

#include <QMutex>
#include <QThreadPool>
#include <algorithm>

// What the jobs on threads share with the queue. It outlives the queue as long as a job holds
// it, so a job that returns after the queue is gone has somewhere to say so.
struct DriveQueue::Shared {
    QMutex mutex;
    DriveQueue* owner = nullptr; // null once the queue is gone
};

namespace {
// How long the table of mounts is trusted before it is read again (a stick plugged in).
constexpr int MountsFreshMs = 1000;
// How long the end waits for ordinary work to return before it leaves it behind.
constexpr int EndWaitMs = 100;
} // namespace

DriveQueue::DriveQueue(QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()), m_pool(new QThreadPool)
{
    m_shared->owner = this;
    m_pool->setMaxThreadCount(Threads);
    m_mountsRead.start();
}

DriveQueue::~DriveQueue()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->owner = nullptr;
    }
    // Deleting a pool waits for every job on it, with no end: one hung on a network share would
    // then hold up the program's exit. Such a pool is left to its threads, which end once their
    // jobs return, or with the process.
    if (m_pool->waitForDone(EndWaitMs))
        delete m_pool;
}

quint64 DriveQueue::post(const QByteArray& path, Task task, Turn turn)
{
    const QByteArray drive = driveOf(path);
    Drive& d = m_drives[drive];
    Job job{++m_lastId, std::move(task)};
    if (turn == Turn::First)
        d.jobs.push_front(std::move(job));
    else
        d.jobs.push_back(std::move(job));
    if (!d.busy && d.jobs.size() == 1)
        m_ready.push_back(drive);
    startWhatCan();
    return m_lastId;
}

bool DriveQueue::cancel(quint64 id)
{
    for (auto it = m_drives.begin(); it != m_drives.end(); ++it) {
        std::deque<Job>& jobs = it->jobs;
        const auto job =
            std::find_if(jobs.begin(), jobs.end(), [id](const Job& j) { return j.id == id; });
        if (job == jobs.end())
            continue;
        jobs.erase(job);
        if (jobs.empty() && !it->busy) {
            std::erase(m_ready, it.key());
            m_drives.erase(it);
        }
        return true;
    }
    return false;
}

QByteArray DriveQueue::driveOf(const QByteArray& path)
{
    if (m_mountsRead.hasExpired(MountsFreshMs)) {
        m_mounts.refresh();
        m_mountsRead.restart();
    }
    return m_mounts.driveOf(path);
}

void DriveQueue::startWhatCan()
{
    while (m_running < Threads && !m_ready.empty()) {
        const QByteArray drive = m_ready.front();
        m_ready.pop_front();
        Drive& d = m_drives[drive];
        Job job = std::move(d.jobs.front());
        d.jobs.pop_front();
        d.busy = true;
        start(drive, std::move(job));
    }
}

void DriveQueue::start(const QByteArray& drive, Job job)
{
    ++m_running;
    m_pool->start([shared = m_shared, drive, task = std::move(job.task)] {
        {
            QMutexLocker lock(&shared->mutex);
            if (!shared->owner)
                return;
        }
        std::function<void()> then = task();
        // Posted while the queue cannot go away; should it go before the event is delivered,
        // Qt drops the event with it.
        QMutexLocker lock(&shared->mutex);
        if (DriveQueue* owner = shared->owner)
            QMetaObject::invokeMethod(
                owner, [owner, drive, then] { owner->finished(drive, then); },
                Qt::QueuedConnection);
    });
}

void DriveQueue::finished(const QByteArray& drive, const std::function<void()>& then)
{
    --m_running;
    Drive& d = m_drives[drive];
    d.busy = false;
    if (d.jobs.empty())
        m_drives.remove(drive);
    else
        m_ready.push_back(drive);
    startWhatCan();
    // last: it may show a dialog, whose event loop brings the other answers meanwhile
    if (then)
        then();
}
