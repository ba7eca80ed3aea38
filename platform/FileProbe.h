#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

class QThreadPool;

// Whether files exist, found out on worker threads of its own and remembered by path, so that a
// path on an unreachable network share (whose check may not return for minutes) never holds up
// the thread that asks: it only ever holds one worker, and a check that takes long gets a worker
// added in its place, so hung checks never hold up the others. Used from one thread, the one it
// lives in. Paths are bytes, as the catalogue keeps them (see LocalPath): a file's name need not
// be text.
class FileProbe final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileProbe)

public:
    enum class State { Unknown, Exists, Missing };
    // Tells whether a file or folder is there; called on a worker thread.
    using Check = std::function<bool(const QByteArray& absolutePath)>;

    explicit FileProbe(QObject* parent = nullptr);
    // Does not wait for a check that has not returned.
    ~FileProbe() override;

    // What is known of a path, without checking it.
    State state(const QByteArray& absolutePath) const;
    // The same, and a check started when nothing is known yet and none is under way.
    State request(const QByteArray& absolutePath);
    // Forgets what was found, so that the next request checks again (a check under way then
    // counts for nothing: it may have looked before the change).
    void forget(const QByteArray& absolutePath);
    void forgetAll();

    // Replaces the check (a test simulates a slow or hung one); the default is existsOnDisk.
    void setCheck(Check check);
    // A file or a folder counts; a file under a folder that may not be searched is not found.
    static bool existsOnDisk(const QByteArray& absolutePath);

signals:
    // A check has ended; Unknown when its result was forgotten meanwhile.
    void checked(const QByteArray& absolutePath, FileProbe::State state);

private:
    struct Shared;
    void start(const QByteArray& absolutePath);
    void finished(const QByteArray& absolutePath, bool found);

    std::shared_ptr<Shared> m_shared; // held as well by every check under way
    QThreadPool* m_pool;
    QHash<QByteArray, State> m_known;
    QSet<QByteArray> m_underWay;
    QSet<QByteArray> m_forgottenUnderWay;
    QSet<QByteArray> m_slow; // checks under way for long, each with a worker added for it
};
