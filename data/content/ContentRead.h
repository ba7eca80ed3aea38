#pragma once

#include "data/content/ContentIndex.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// A catalogued file looked at and read for its text, on a thread that may wait on its drive.
// Paths are bytes, as LocalPath takes them.
namespace ContentRead {

enum class Outcome {
    Read,       // bytes holds the file (empty when it is larger than ContentText::MaxBytes)
    Unchanged,  // it has the stamp it had when last read
    Missing,    // nothing is there
    Unreadable, // there, but not a file that can be read (no permission, a folder, a device)
    Cancelled,  // reserve() said no
};

struct File {
    explicit File(Outcome o = Outcome::Missing, ContentIndex::Stamp s = {}) : outcome(o), stamp(s)
    {
    }

    Outcome outcome;
    ContentIndex::Stamp stamp;
    QByteArray bytes;
};

// Asked for room for `bytes` before they are read; false when the read is no longer wanted.
using Reserve = std::function<bool(qint64 bytes)>;
// Told each time the drive has answered (a part of the file read).
using Answered = std::function<void()>;

// Looks at the file and, unless its stamp is `known`, reads it; reserve() is asked once, before
// the bytes are read, and the room it gives is the caller's to keep count of and give back.
File read(const QByteArray& localPath, const ContentIndex::Stamp& known, const Reserve& reserve,
          const Answered& answered);

// The bytes read and not yet done with, kept under a bound (a single file larger than it still
// goes alone). From any thread.
class Budget final {
public:
    explicit Budget(qint64 bound) : m_bound(bound) {}
    // Waits for room for `n` bytes; false, holding nothing, once cancelled.
    bool reserve(qint64 n);
    void release(qint64 n);
    // Every reserve() then returns false at once, those waiting too.
    void cancel();

private:
    std::mutex m_mutex;
    std::condition_variable m_freed;
    const qint64 m_bound;
    qint64 m_held = 0;
    bool m_cancelled = false;
};

// Whether a drive still answers, told by the work on it as it goes.
struct Alive {
    std::atomic<qint64> lastSign = 0;  // 0 until the work has begun
    std::atomic<bool> waiting = false; // on something else than the drive
    static qint64 nowMs();
    void sign() { lastSign = nowMs(); }
};

} // namespace ContentRead
