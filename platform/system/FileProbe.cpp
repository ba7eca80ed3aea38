/*
 * Remembers whether each path exists and starts at most one check per path on the drive queue. The
 * check runs on a worker and returns a closure that updates the probe on its own thread, or does
 * nothing once the probe is destroyed, which the QPointer tells. The round stamped on each check
 * lets forgetAll() void checks already under way.
 */
#include "platform/system/FileProbe.h"

#include "platform/system/DriveQueue.h"
#include "platform/system/LocalPath.h"

#include <QPointer>

FileProbe::FileProbe(DriveQueue& drives, QObject* parent) : QObject(parent), m_drives(drives) {}

FileProbe::State FileProbe::state(const QByteArray& absolutePath) const
{
    return m_known.value(absolutePath, State::Unknown);
}

FileProbe::State FileProbe::request(const QByteArray& absolutePath)
{
    const State known = state(absolutePath);
    if (known != State::Unknown || m_underWay.contains(absolutePath))
        return known;
    m_underWay.insert(absolutePath);
    m_drives.post(absolutePath, [self = QPointer(this), absolutePath, round = m_round] {
        const bool found = LocalPath::exists(absolutePath);
        return [self, absolutePath, found, round] {
            if (self)
                self->finished(absolutePath, found, round);
        };
    });
    return known;
}

void FileProbe::learn(const QByteArray& absolutePath, bool exists)
{
    const State now = exists ? State::Exists : State::Missing;
    m_known.insert(absolutePath, now);
    emit checked(absolutePath, now);
}

void FileProbe::forgetAll()
{
    m_known.clear();
    ++m_round;
}

void FileProbe::finished(const QByteArray& absolutePath, bool found, quint64 round)
{
    m_underWay.remove(absolutePath);
    // A check posted in round 3 that returns after forgetAll() made it 4 is reported as Unknown
    // and not stored, so the next request() posts a fresh check.
    if (round != m_round) {
        emit checked(absolutePath, State::Unknown);
        return;
    }
    learn(absolutePath, found);
}
