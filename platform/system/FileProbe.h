#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>

class DriveQueue;

// Whether files exist, found out on the drive queue's threads and remembered by path, so that a
// path on an unreachable network share (whose check may not return for minutes) never holds up
// the thread that asks, nor the checks of paths on other drives. Used from one thread, the one it
// lives in. Paths are bytes, as the catalogue keeps them (see LocalPath): a file's name need not
// be text.
class FileProbe final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileProbe)

public:
    enum class State { Unknown, Exists, Missing };

    explicit FileProbe(DriveQueue& drives, QObject* parent = nullptr);

    // What is known of a path, without checking it.
    State state(const QByteArray& absolutePath) const;
    // The same, and a check started when nothing is known yet and none is under way.
    State request(const QByteArray& absolutePath);
    // Takes what was found out about a path by other means (an action looked at it just now).
    void learn(const QByteArray& absolutePath, bool exists);
    // Forgets what was found, so that the next request checks again (a check under way then
    // counts for nothing: it may have looked before the change).
    void forgetAll();

signals:
    // A check has ended, or something was learnt; Unknown when the check was made before the
    // last forgetAll().
    void checked(const QByteArray& absolutePath, FileProbe::State state);

private:
    void finished(const QByteArray& absolutePath, bool found, quint64 round);

    DriveQueue& m_drives;
    QHash<QByteArray, State> m_known;
    QSet<QByteArray> m_underWay; // queued or on a thread
    quint64 m_round = 0;         // forgetAll() calls so far
};
