#include "platform/LocalPath.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace LocalPath {

#ifdef Q_OS_UNIX

namespace {

// The file a path names, followed through links; false when there is none (a byte 0 ends a
// name for the system, so a path holding one names no file).
bool statOf(QByteArrayView path, struct stat& status)
{
    if (path.isEmpty() || path.contains('\0'))
        return false;
    return ::stat(path.toByteArray().constData(), &status) == 0;
}

// The folder a path lies in, as QFileInfo::path() gives it: "/a/b" → "/a", "/a" → "/", "a" → ".".
QByteArray parentOf(QByteArrayView path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.first(slash).toByteArray();
}

} // namespace

bool exists(QByteArrayView path)
{
    struct stat status;
    return statOf(path, status);
}

bool isFolder(QByteArrayView path)
{
    struct stat status;
    return statOf(path, status) && S_ISDIR(status.st_mode);
}

QByteArray nearestFolder(QByteArrayView path)
{
    QByteArray folder = parentOf(path);
    while (!isFolder(folder)) {
        QByteArray up = parentOf(folder);
        if (up == folder)
            return {};
        folder = std::move(up);
    }
    return folder;
}

QUrl fileUrl(QByteArrayView path)
{
    QByteArray absolute = path.toByteArray();
    if (!absolute.startsWith('/'))
        absolute.prepend(QDir::currentPath().toUtf8() + '/');
    // Every byte but the unreserved ones and the separators percent-encoded: the address then
    // names those bytes, whatever they are, and the opener decodes it back to them.
    return QUrl::fromEncoded("file://" + absolute.toPercentEncoding("/"), QUrl::StrictMode);
}

#else // names are text here: Qt's own functions hold them

bool exists(QByteArrayView path)
{
    return !path.isEmpty() && QFileInfo::exists(QString::fromUtf8(path));
}

bool isFolder(QByteArrayView path)
{
    return !path.isEmpty() && QFileInfo(QString::fromUtf8(path)).isDir();
}

QByteArray nearestFolder(QByteArrayView path)
{
    QString folder = QFileInfo(QString::fromUtf8(path)).path();
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        if (up == folder)
            return {};
        folder = up;
    }
    return folder.toUtf8();
}

QUrl fileUrl(QByteArrayView path)
{
    return QUrl::fromLocalFile(QFileInfo(QString::fromUtf8(path)).absoluteFilePath());
}

#endif

bool isText(QByteArrayView path)
{
    return path.isValidUtf8();
}

bool canBeKept(const QString& chosen)
{
    return !chosen.contains(QChar::ReplacementCharacter) || exists(chosen.toUtf8());
}

} // namespace LocalPath
