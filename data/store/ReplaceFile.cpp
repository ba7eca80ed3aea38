#include "data/store/ReplaceFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace {

// Forces what was written to the file onto the disk; false when the system says it could not.
bool syncToDisk(int handle)
{
#ifdef Q_OS_UNIX
    return ::fsync(handle) == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(handle) == 0;
#else
    Q_UNUSED(handle);
    return true;
#endif
}

} // namespace

Messages::Bilingual replaceFile(const QString& from, const QString& to)
{
    if (QFileInfo(to).isDir())
        return Messages::both(Messages::Id::FolderInItsPlace);
    std::error_code ec;
    // rename(2) on POSIX, MoveFileEx with MOVEFILE_REPLACE_EXISTING on Windows: both atomic.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    if (ec)
        return Messages::asIs(QString::fromLocal8Bit(ec.message()));
#ifdef Q_OS_UNIX
    // The rename is only durable once the folder's entry is on disk.
    const QByteArray dir = QFile::encodeName(QFileInfo(to).absolutePath());
    if (const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
    return {};
}

WholeFile::WholeFile(const QString& path) : m_file(path) {}

bool WholeFile::open()
{
    // Unbuffered: a write that does not fit fails there, not in a flush nobody checks.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || fail();
}

bool WholeFile::write(QByteArrayView bytes)
{
    if (!m_error.isEmpty())
        return false;
    // A write the disk takes in part is written on from there, so that the failure comes with
    // the system's reason.
    while (!bytes.isEmpty()) {
        const qint64 written = m_file.write(bytes.data(), bytes.size());
        if (written <= 0 || m_file.error() != QFileDevice::NoError)
            return fail();
        bytes = bytes.sliced(written);
    }
    return true;
}

bool WholeFile::commit()
{
    if (!m_error.isEmpty())
        return false;
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return fail();
    if (!syncToDisk(m_file.handle())) {
        const QString reason = QString::fromLocal8Bit(std::generic_category().message(errno));
        m_file.cancelWriting();
        m_file.commit(); // lets go of the temporary file
        m_error = reason;
        return false;
    }
    return m_file.commit() || fail();
}

void WholeFile::cancel()
{
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit(); // lets go of the temporary file
    }
}

bool WholeFile::fail()
{
    if (m_error.isEmpty())
        m_error = m_file.errorString();
    cancel();
    return false;
}
