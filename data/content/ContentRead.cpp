/*
 * Reads a catalogued file's bytes so its text can be extracted, on Unix through a non-blocking
 * open and fstat, elsewhere through QFileInfo and QFile. Both paths stamp the file with its size
 * and its modification time in milliseconds, then hand it to readStamped. readStamped skips the
 * read when the stamp is known, leaves the bytes empty when the file is too large, and otherwise
 * asks for room before readWhole fills the bytes in 1 MiB parts, telling alive after each part.
 * Budget bounds the bytes held across threads with a mutex and a condition variable.
 */
#include "data/content/ContentRead.h"

#include "data/content/ContentText.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ContentRead {

namespace {

// At 1 MiB per read, alive() is told at least once per MiB that arrives.
constexpr qint64 Chunk = qint64(1) << 20;

// Reads what is left of a file, part by part, up to `size` bytes; false on a read error.
template <class ReadPart>
bool readWhole(qint64 size, QByteArray& bytes, const Answered& alive, ReadPart readPart)
{
    // The buffer is sized from the stamp, then cut to what arrived, so a file that grew since the
    // stamp gives only the stamped size.
    bytes.resize(size);
    qint64 done = 0;
    while (done < size) {
        const qint64 got = readPart(bytes.data() + done, std::min(Chunk, size - done));
        if (got < 0)
            return false;
        if (got == 0)
            break; // it was made shorter meanwhile
        done += got;
        alive();
    }
    bytes.truncate(done);
    return true;
}

File readStamped(File file, const ContentIndex::Stamp& known, const Reserve& reserve,
                 const std::function<bool(QByteArray&)>& readAll)
{
    // A matching stamp means the index already holds this content, so nothing is reserved or read.
    if (file.stamp == known) {
        file.outcome = Outcome::Unchanged;
        return file;
    }
    file.outcome = Outcome::Read;
    // An oversized file is reported as Read with empty bytes, and no room is reserved for it.
    if (file.stamp.size > ContentText::MaxBytes)
        return file;
    if (!reserve(file.stamp.size))
        file.outcome = Outcome::Cancelled;
    else if (!readAll(file.bytes))
        file = File(Outcome::Unreadable, file.stamp);
    return file;
}

} // namespace

#ifdef Q_OS_UNIX

File read(const QByteArray& localPath, const ContentIndex::Stamp& known, const Reserve& reserve,
          const Answered& alive)
{
    // A path holding a NUL byte would be cut short as a C string, so it is reported as missing.
    if (localPath.isEmpty() || localPath.contains('\0'))
        return File();
    // Not waiting for a writer, should it be a pipe.
    const int fd = ::open(localPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return File(errno == ENOENT || errno == ENOTDIR ? Outcome::Missing : Outcome::Unreadable);
    alive();
    struct stat status;
    File file;
    // fstat on the open descriptor makes the stamp describe the very file being read, even if the
    // path is replaced after open.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return File(Outcome::Unreadable);
    }
    // Example: tv_sec 1000 and tv_nsec 123456789 give 1000 * 1000 + 123 = 1000123 ms.
    file.stamp = {qint64(status.st_size),
                  qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000};
    file = readStamped(file, known, reserve, [&](QByteArray& bytes) {
        return readWhole(file.stamp.size, bytes, alive, [fd](char* to, qint64 n) {
            qint64 got;
            // A read interrupted by a signal is tried again instead of being taken as an error.
            do
                got = ::read(fd, to, size_t(n));
            while (got < 0 && errno == EINTR);
            return got;
        });
    });
    ::close(fd);
    return file;
}

#else

File read(const QByteArray& localPath, const ContentIndex::Stamp& known, const Reserve& reserve,
          const Answered& alive)
{
    const QString path = QString::fromUtf8(localPath);
    const QFileInfo info(path);
    if (!info.exists())
        return File();
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        return File(Outcome::Unreadable);
    alive();
    File file;
    file.stamp = {info.size(), info.lastModified().toMSecsSinceEpoch()};
    return readStamped(file, known, reserve, [&](QByteArray& bytes) {
        return readWhole(file.stamp.size, bytes, alive,
                         [&f](char* to, qint64 n) { return f.read(to, n); });
    });
}

#endif

bool Budget::reserve(qint64 n)
{
    std::unique_lock lock(m_mutex);
    // A read waits while others hold room, unless it fits. With a bound of 100, held 60 and n 50,
    // it waits; with held 0, even n 150 goes ahead.
    m_freed.wait(lock, [&] { return m_cancelled || m_held == 0 || m_held + n <= m_bound; });
    if (m_cancelled)
        return false;
    m_held += n;
    return true;
}

void Budget::release(qint64 n)
{
    {
        std::lock_guard lock(m_mutex);
        // notify_all, since the room freed may fit more than one waiter.
        m_held -= n;
    }
    m_freed.notify_all();
}

void Budget::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the lock, so a waiter woken after this sees it in its predicate.
        m_cancelled = true;
    }
    m_freed.notify_all();
}

qint64 Alive::nowMs()
{
    using namespace std::chrono;
    // The steady clock does not jump when the wall clock is changed; only differences between its
    // values mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace ContentRead
