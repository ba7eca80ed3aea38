#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class QThreadPool;

// Whether files exist, found out on worker threads of its own and remembered by path, so that a
// path on an unreachable network share (whose check may not return for minutes) never holds up
// the thread that asks: it only ever holds one worker, and a check that takes long gets a worker
// added in its place, so hung checks never hold up the others. Used from one thread, the one it
// lives in.
class FileProbe final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileProbe)

public:
    enum class State { Unknown, Exists, Missing };
    // Tells whether a file or folder is there; called on a worker thread.
    using Check = std::function<bool(const QString& absolutePath)>;

    explicit FileProbe(QObject* parent = nullptr);
    // Does not wait for a check that has not returned.
    ~FileProbe() override;

    // What is known of a path, without checking it.
    State state(const QString& absolutePath) const;
    // The same, and a check started when nothing is known yet and none is under way.
    State request(const QString& absolutePath);
    // Forgets what was found, so that the next request checks again (a check under way then
    // counts for nothing: it may have looked before the change).
    void forget(const QString& absolutePath);
    void forgetAll();

    // Replaces the check (a test simulates a slow or hung one); the default is existsOnDisk.
    void setCheck(Check check);
    // A file or a folder counts; a file under a folder that may not be searched is not found.
    static bool existsOnDisk(const QString& absolutePath);

signals:
    // A check has ended; Unknown when its result was forgotten meanwhile.
    void checked(const QString& absolutePath, FileProbe::State state);

private:
    struct Shared;
    void start(const QString& absolutePath);
    void finished(const QString& absolutePath, bool found);

    std::shared_ptr<Shared> m_shared; // held as well by every check under way
    QThreadPool* m_pool;
    QHash<QString, State> m_known;
    QSet<QString> m_underWay;
    QSet<QString> m_forgottenUnderWay;
    QSet<QString> m_slow; // checks under way for long, each with a worker added for it
};
