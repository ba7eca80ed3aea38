#include "data/content/ContentIndexer.h"

#include "data/content/ContentRead.h"
#include "data/content/ContentText.h"
#include "data/content/ContentWriter.h"
#include "platform/system/DriveQueue.h"

#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>

using Outcome = ContentRead::Outcome;
using Stamp = ContentIndex::Stamp;

namespace {

// The bytes read and not yet turned into text, at most (or one file, should it be larger).
constexpr qint64 BytesInFlight = qint64(64) << 20;
constexpr int WatchMs = 200;
constexpr int ProgressMs = 100;

// Taking the text out of what was read is work for the processors, not the drives: on threads
// of its own, as many as there are cores, for the whole program's life (a run's end never waits
// for them).
QThreadPool& extractionPool()
{
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(QThread::idealThreadCount());
        return p;
    }();
    return *pool;
}

} // namespace

// What a run shares with its work on other threads; it outlives the indexer as long as any of
// that work holds it.
struct ContentIndexer::Shared {
    QMutex mutex;
    ContentIndexer* owner = nullptr; // null once the run is over for the indexer
    std::atomic<bool> cancelled = false;

    ContentRead::Budget bytes{BytesInFlight};

    // On the indexer's thread only: the drive queue's work not returned yet, and whether the
    // run is over (the last piece of work to return then lets the queue go).
    int outstanding = 0;
    bool over = false;

    // Runs `step` on the indexer's thread, unless the run is over for it by then.
    static void post(const std::shared_ptr<Shared>& self, std::function<void(ContentIndexer&)> step)
    {
        QMutexLocker lock(&self->mutex);
        if (ContentIndexer* o = self->owner)
            QMetaObject::invokeMethod(
                o,
                [o, self, step = std::move(step)] {
                    if (self->owner == o)
                        step(*o);
                },
                Qt::QueuedConnection);
    }
    void cancel()
    {
        cancelled = true;
        bytes.cancel();
    }
};

struct ContentIndexer::Drive {
    std::deque<int> files;
    std::shared_ptr<ContentRead::Alive> alive; // of the file being looked at; null when none is
    bool hung = false;
};

struct ContentIndexer::Run {
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    QList<Entry> files;
    QHash<QString, Stamp> stamps;
    QHash<QByteArray, Drive> drives;
    DriveQueue* queue = new DriveQueue; // let go of by the last work to return (see Shared)
    std::shared_ptr<ContentWriter> writer;
    Summary summary;
    bool opened = false;
    bool closing = false;
    int extracting = 0; // handed to the pool, not yet written
    int written = 0;
    std::optional<Messages::Bilingual> failure;
    QElapsedTimer sinceProgress;

    // The files whose outcome is known: those read once their text is written.
    int done() const
    {
        return summary.unchanged + summary.missing + summary.unreadable + summary.notAnswering +
               written;
    }
};

ContentIndexer::ContentIndexer(QObject* parent) : QObject(parent), m_watch(new QTimer(this))
{
    qRegisterMetaType<ContentIndexer::Summary>();
    m_watch->setInterval(WatchMs);
    connect(m_watch, &QTimer::timeout, this, &ContentIndexer::checkDrives);
}

ContentIndexer::~ContentIndexer()
{
    if (m_run)
        endRun();
}

void ContentIndexer::start(const QString& indexFile, QList<Entry> files)
{
    if (m_run)
        return;
    m_run = std::make_unique<Run>();
    m_run->shared->owner = this;
    QSet<QString> keys;
    for (Entry& e : files) {
        keys.insert(e.key);
        if (ContentText::kindOf(e.key) != ContentText::Kind::None)
            m_run->files.append(std::move(e));
    }
    const std::shared_ptr<Shared> shared = m_run->shared;
    ContentWriter::Reports reports;
    reports.opened = [shared](QHash<QString, Stamp> stamps, int removed) {
        Shared::post(shared, [stamps = std::move(stamps), removed](ContentIndexer& o) {
            o.opened(stamps, removed);
        });
    };
    reports.written = [shared](int n) {
        Shared::post(shared, [n](ContentIndexer& o) { o.written(n); });
    };
    reports.failed = [shared](const Messages::Bilingual& reason) {
        shared->cancel();
        Shared::post(shared, [reason](ContentIndexer& o) {
            o.m_run->failure = reason;
            o.cancel();
        });
    };
    reports.ended = [shared] { Shared::post(shared, [](ContentIndexer& o) { o.writerEnded(); }); };
    m_run->writer = std::make_shared<ContentWriter>(indexFile, std::move(keys), std::move(reports));
    m_run->sinceProgress.start();
    emit progress(0, int(m_run->files.size()));
}

void ContentIndexer::cancel()
{
    if (!m_run || m_run->summary.cancelled)
        return;
    m_run->summary.cancelled = true;
    m_run->shared->cancel();
    m_run->writer->stop();
    // Still opening the index (a large one is checked first): nothing was looked at, and the
    // writer ends on its own once it has opened it.
    if (!m_run->opened && !m_run->failure) {
        const std::unique_ptr<Run> run = endRun();
        emit finished(run->summary);
    }
}

void ContentIndexer::opened(const QHash<QString, Stamp>& stamps, int removed)
{
    Run& run = *m_run;
    run.opened = true;
    run.stamps = stamps;
    run.summary.removed = removed;
    if (run.summary.cancelled)
        return;
    for (int i = 0; i < run.files.size(); ++i) {
        const QByteArray drive = run.queue->driveOf(run.files[i].localPath);
        run.drives[drive].files.push_back(i);
    }
    for (const QByteArray& drive : run.drives.keys())
        postNext(drive);
    m_watch->start();
    tryToEnd();
}

void ContentIndexer::postNext(const QByteArray& driveName)
{
    Run& run = *m_run;
    Drive& drive = run.drives[driveName];
    if (run.summary.cancelled || drive.hung || drive.files.empty())
        return;
    const int file = drive.files.front();
    drive.files.pop_front();
    drive.alive = std::make_shared<ContentRead::Alive>();
    const Entry& entry = run.files[file];
    const Stamp known = run.stamps.value(entry.key);
    ++run.shared->outstanding;
    auto task = [shared = run.shared, queue = run.queue, alive = drive.alive, hold = m_hold,
                 path = entry.localPath, known, driveName, file]() -> std::function<void()> {
        ContentRead::File found(Outcome::Cancelled);
        qint64 reserved = 0;
        if (!shared->cancelled) {
            alive->waiting = true;
            if (hold)
                hold(path);
            alive->waiting = false;
            alive->sign();
            const auto reserve = [&](qint64 n) {
                alive->waiting = true;
                const bool room = shared->bytes.reserve(n);
                alive->waiting = false;
                alive->sign();
                reserved = room ? n : 0;
                return room;
            };
            found = ContentRead::read(path, known, reserve, [&] { alive->sign(); });
        }
        return [=] {
            --shared->outstanding;
            if (shared->over) {
                shared->bytes.release(reserved);
                if (shared->outstanding == 0)
                    queue->deleteLater();
                return;
            }
            shared->owner->looked(driveName, file, int(found.outcome), found.stamp, found.bytes,
                                  reserved);
        };
    };
    run.queue->post(entry.localPath, std::move(task));
}

void ContentIndexer::looked(const QByteArray& driveName, int file, int outcome, Stamp stamp,
                            QByteArray bytes, qint64 reserved)
{
    Run& run = *m_run;
    Drive& drive = run.drives[driveName];
    const bool late = drive.hung; // counted already as not answering
    drive.alive.reset();
    if (late || run.summary.cancelled) {
        run.shared->bytes.release(reserved);
    } else {
        switch (Outcome(outcome)) {
        case Outcome::Read:
            extract(file, stamp, std::move(bytes), reserved);
            break;
        case Outcome::Unchanged:
            ++run.summary.unchanged;
            break;
        case Outcome::Missing:
            ++run.summary.missing;
            break;
        case Outcome::Unreadable:
            ++run.summary.unreadable;
            run.shared->bytes.release(reserved);
            break;
        case Outcome::Cancelled:
            break;
        }
    }
    postNext(driveName);
    reportProgress(false);
    tryToEnd();
}

void ContentIndexer::extract(int file, Stamp stamp, QByteArray bytes, qint64 reserved)
{
    Run& run = *m_run;
    ++run.summary.read;
    ++run.extracting;
    const QString key = run.files[file].key;
    extractionPool().start([shared = run.shared, writer = run.writer, key, stamp,
                            bytes = std::move(bytes), reserved]() mutable {
        if (shared->cancelled) {
            shared->bytes.release(reserved);
            return;
        }
        const QString text = ContentText::extract(bytes, ContentText::kindOf(key));
        bytes = QByteArray();
        shared->bytes.release(reserved);
        writer->add({key, stamp, text});
    });
}

void ContentIndexer::written(int count)
{
    m_run->written += count;
    reportProgress(false);
    tryToEnd();
}

// A drive whose file has not answered for longer than the patience: its files are left for
// another run, and this one goes on without waiting for it.
void ContentIndexer::checkDrives()
{
    Run& run = *m_run;
    const qint64 now = ContentRead::Alive::nowMs();
    bool changed = false;
    int held = 0; // the queue's threads held by drives given up on
    for (Drive& drive : run.drives) {
        const std::shared_ptr<ContentRead::Alive> alive = drive.alive;
        held += drive.hung && alive ? 1 : 0;
        if (drive.hung || !alive || alive->waiting || alive->lastSign == 0 ||
            now - alive->lastSign < m_patienceMs)
            continue;
        giveUp(drive);
        held += 1;
        changed = true;
    }
    // With every thread of the queue held that way, the work of the other drives cannot start.
    if (held >= DriveQueue::Threads)
        for (Drive& drive : run.drives)
            if (!drive.hung && (drive.alive || !drive.files.empty())) {
                giveUp(drive);
                changed = true;
            }
    if (changed) {
        reportProgress(false);
        tryToEnd();
    }
}

void ContentIndexer::giveUp(Drive& drive)
{
    drive.hung = true;
    m_run->summary.notAnswering += (drive.alive ? 1 : 0) + int(drive.files.size());
    drive.files.clear();
}

// Once every file has been looked at (or its drive given up on) and every text read written, the
// writer is told to end; cancelled, it was told already.
void ContentIndexer::tryToEnd()
{
    Run& run = *m_run;
    if (!run.opened || run.closing || run.summary.cancelled)
        return;
    for (const Drive& drive : std::as_const(run.drives))
        if (!drive.hung && (drive.alive || !drive.files.empty()))
            return;
    if (run.written < run.extracting)
        return;
    run.closing = true;
    m_watch->stop();
    run.writer->close();
}

// The run is over for the indexer: what is still on other threads drops its work when it returns,
// and the last of it lets the drive queue go.
std::unique_ptr<ContentIndexer::Run> ContentIndexer::endRun()
{
    std::unique_ptr<Run> run = std::move(m_run);
    m_watch->stop();
    run->writer->stop();
    {
        QMutexLocker lock(&run->shared->mutex);
        run->shared->owner = nullptr;
    }
    run->shared->over = true;
    run->shared->cancel(); // what is still on a thread drops its work
    if (run->shared->outstanding == 0)
        delete run->queue;
    return run;
}

void ContentIndexer::writerEnded()
{
    const std::unique_ptr<Run> run = endRun();
    if (run->failure) {
        emit failed(*run->failure);
        return;
    }
    emit progress(run->done(), int(run->files.size()));
    emit finished(run->summary);
}

void ContentIndexer::reportProgress(bool now)
{
    Run& run = *m_run;
    if (!now && !run.sinceProgress.hasExpired(ProgressMs))
        return;
    run.sinceProgress.restart();
    emit progress(run.done(), int(run.files.size()));
}
