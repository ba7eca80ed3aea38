#pragma once

#include "data/content/ContentIndex.h"
#include "i18n/Messages.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

class ContentWriter;
class DriveQueue;
class QTimer;

// Fills the index of the catalogued files' text in the background: the files are looked at and
// read on a drive queue of its own (a drive that does not answer holds up only its own files),
// their text is taken out on a pool of threads, and it is written to the index on one thread of
// its own. A file is read again only when its size or modified time changed; a file not there
// keeps its text, so that a stick not plugged in can still be found; paths no longer catalogued
// leave the index when a run starts. The catalogue itself is never touched.
// Used from one thread, the one it lives in, which it never holds up.
class ContentIndexer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentIndexer)

public:
    struct Entry {
        QString key;          // the record's File, as the catalogue keeps it
        QByteArray localPath; // absolute, the bytes the system takes (see LocalPath)
    };
    struct Summary {
        int read = 0;         // read for their text (again)
        int unchanged = 0;    // as when last read
        int missing = 0;      // not there; their text stays
        int unreadable = 0;   // there but not readable
        int notAnswering = 0; // on a drive that stopped answering; their text stays
        int removed = 0;      // paths no longer catalogued, gone from the index
        bool cancelled = false;
    };
    // How long a drive may take to answer, while a file of it is looked at or read, before its
    // files are left for another run.
    static constexpr int PatienceMs = 5000;

    explicit ContentIndexer(QObject* parent = nullptr);
    // Does not wait: a run under way is stopped and left to end on its threads.
    ~ContentIndexer() override;

    // Starts a run over `files`, each path once; only files whose kind has text are read. Not
    // while a run is under way (cancel it and wait for finished()).
    void start(const QString& indexFile, QList<Entry> files);
    // Ends the run soon: what was written stays, each file whole; finished() follows.
    void cancel();
    bool isRunning() const { return bool(m_run); }

    // For the tests: how long a drive may take (instead of PatienceMs), and a step each look at a
    // file takes first, on the drive's thread, to hold a run where a test wants it.
    void setPatience(int ms) { m_patienceMs = ms; }
    void setHold(std::function<void(const QByteArray& localPath)> hold)
    {
        m_hold = std::move(hold);
    }

signals:
    void progress(int done, int total);
    void finished(const ContentIndexer::Summary& summary);
    // The index cannot be written: the reason names the file. The run has ended.
    void failed(const Messages::Bilingual& reason);

private:
    struct Shared;
    struct Drive;
    struct Run;

    void opened(const QHash<QString, ContentIndex::Stamp>& stamps, int removed);
    void postNext(const QByteArray& drive);
    void looked(const QByteArray& drive, int file, int outcome, ContentIndex::Stamp stamp,
                QByteArray bytes, qint64 reserved);
    void extract(int file, ContentIndex::Stamp stamp, QByteArray bytes, qint64 reserved);
    void written(int count);
    void checkDrives();
    void giveUp(Drive& drive);
    void tryToEnd();
    void writerEnded();
    std::unique_ptr<Run> endRun();
    void reportProgress(bool now);

    std::shared_ptr<Shared> m_shared; // held as well by the work on other threads
    std::unique_ptr<Run> m_run;
    QTimer* m_watch;
    int m_patienceMs = PatienceMs;
    std::function<void(const QByteArray&)> m_hold;
};

Q_DECLARE_METATYPE(ContentIndexer::Summary)
