#include "platform/FileProbe.h"

#include "platform/LocalPath.h"

#include <QMutex>
#include <QThreadPool>
#include <QTimer>

// What the checks under way share with the probe. It outlives the probe as long as a check
// holds it, so a check that returns after the probe is gone has somewhere to say so.
struct FileProbe::Shared {
    QMutex mutex;
    FileProbe* owner = nullptr; // null once the probe is gone
    Check check;
};

namespace {
// A few checks at once: one hung path leaves the others free for the rest of the screen.
constexpr int Workers = 4;
// A check still under way after this long (a local disk answers in far less) is taken for
// hung: the others get a worker more.
constexpr int SlowMs = 1000;
// How long the end waits for ordinary checks to return before it leaves them behind.
constexpr int EndWaitMs = 100;
} // namespace

FileProbe::FileProbe(QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()), m_pool(new QThreadPool)
{
    m_shared->owner = this;
    m_shared->check = &FileProbe::existsOnDisk;
    m_pool->setMaxThreadCount(Workers);
}

FileProbe::~FileProbe()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->owner = nullptr;
    }
    m_pool->clear();
    // Deleting a pool waits for every check in it, with no end: a check hung on a network
    // share would then hold up the program's exit. Such a pool is left to its threads, which
    // end once their checks return, or with the process.
    if (m_pool->waitForDone(EndWaitMs))
        delete m_pool;
}

FileProbe::State FileProbe::state(const QByteArray& absolutePath) const
{
    return m_known.value(absolutePath, State::Unknown);
}

FileProbe::State FileProbe::request(const QByteArray& absolutePath)
{
    const State known = state(absolutePath);
    if (known == State::Unknown && !m_underWay.contains(absolutePath))
        start(absolutePath);
    return known;
}

void FileProbe::forget(const QByteArray& absolutePath)
{
    m_known.remove(absolutePath);
    if (m_underWay.contains(absolutePath))
        m_forgottenUnderWay.insert(absolutePath);
}

void FileProbe::forgetAll()
{
    m_known.clear();
    m_forgottenUnderWay = m_underWay;
}

void FileProbe::setCheck(Check check)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->check = std::move(check);
}

bool FileProbe::existsOnDisk(const QByteArray& absolutePath)
{
    return LocalPath::exists(absolutePath);
}

void FileProbe::start(const QByteArray& absolutePath)
{
    m_underWay.insert(absolutePath);
    QTimer::singleShot(SlowMs, this, [this, absolutePath] {
        if (m_underWay.contains(absolutePath) && !m_slow.contains(absolutePath)) {
            m_slow.insert(absolutePath);
            m_pool->setMaxThreadCount(m_pool->maxThreadCount() + 1);
        }
    });
    m_pool->start([shared = m_shared, absolutePath] {
        Check check;
        {
            QMutexLocker lock(&shared->mutex);
            if (!shared->owner)
                return;
            check = shared->check;
        }
        const bool found = check(absolutePath);
        // Posted while the probe cannot go away; should it go before the event is delivered,
        // Qt drops the event with it.
        QMutexLocker lock(&shared->mutex);
        if (FileProbe* owner = shared->owner)
            QMetaObject::invokeMethod(
                owner, [owner, absolutePath, found] { owner->finished(absolutePath, found); },
                Qt::QueuedConnection);
    });
}

void FileProbe::finished(const QByteArray& absolutePath, bool found)
{
    m_underWay.remove(absolutePath);
    if (m_slow.remove(absolutePath))
        m_pool->setMaxThreadCount(m_pool->maxThreadCount() - 1);
    if (m_forgottenUnderWay.remove(absolutePath)) {
        emit checked(absolutePath, State::Unknown);
        return;
    }
    const State now = found ? State::Exists : State::Missing;
    m_known.insert(absolutePath, now);
    emit checked(absolutePath, now);
}
