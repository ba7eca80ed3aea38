#include "data/ReplaceFile.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

QString replaceFile(const QString& from, const QString& to)
{
    if (QFileInfo(to).isDir())
        return QStringLiteral("A folder is in its place");
    std::error_code ec;
    // rename(2) on POSIX, MoveFileEx with MOVEFILE_REPLACE_EXISTING on Windows: both atomic.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    if (ec)
        return QString::fromLocal8Bit(ec.message());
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
