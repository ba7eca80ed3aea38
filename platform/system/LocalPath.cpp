#include "platform/system/LocalPath.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <vector>
#else
#include <QDirIterator>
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

namespace {

struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, CloseDir>;

// A folder opened for reading its names. Where the system allows it (the folder's owner), its
// access time is left as it was: looking for files then writes nothing to the drive, where
// reading thousands of folders would otherwise have each one's time written at the next sync.
int openFolder(const char* path)
{
    constexpr int Flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
#ifdef O_NOATIME
    if (const int fd = ::open(path, Flags | O_NOATIME); fd >= 0 || errno != EPERM)
        return fd;
#endif
    return ::open(path, Flags); // another's folder
}

Dir openDir(QByteArrayView folder)
{
    if (folder.isEmpty() || folder.contains('\0'))
        return Dir();
    const int fd = openFolder(folder.toByteArray().constData());
    if (fd < 0)
        return Dir();
    DIR* dir = ::fdopendir(fd);
    if (!dir)
        ::close(fd);
    return Dir(dir);
}

bool isDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// What an entry of an open folder is, without following a link; DT_UNKNOWN where the file system
// does not say, and the entry is asked about.
unsigned char typeOf(DIR* dir, const dirent* entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type;
    struct stat status;
    if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    return S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
}

// Whether what a link in an open folder points to is there, and whether it is a folder.
bool linkTarget(DIR* dir, const char* name, bool& folder)
{
    struct stat status;
    if (::fstatat(::dirfd(dir), name, &status, 0) != 0)
        return false;
    folder = S_ISDIR(status.st_mode);
    return true;
}

} // namespace

bool entries(QByteArrayView folder, const NameVisitor& name)
{
    const Dir dir = openDir(folder);
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir.get())) {
        bool isFolder = false;
        if (isDot(entry->d_name) ||
            (typeOf(dir.get(), entry) == DT_LNK && !linkTarget(dir.get(), entry->d_name, isFolder)))
            continue;
        name(QByteArrayView(entry->d_name));
    }
    return true;
}

QString walkFiles(QByteArrayView folder, const FileVisitor& file)
{
    QByteArray root = folder.toByteArray();
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    if (!openDir(root)) // its reason, before anything is walked
        return QString::fromLocal8Bit(std::strerror(errno));
    std::vector<QByteArray> folders{root};
    QByteArray path;
    while (!folders.empty()) {
        const QByteArray current = std::move(folders.back());
        folders.pop_back();
        const Dir dir = openDir(current);
        if (!dir)
            continue;
        path = current;
        if (!path.endsWith('/'))
            path += '/';
        const qsizetype nameAt = path.size();
        while (const dirent* entry = ::readdir(dir.get())) {
            if (isDot(entry->d_name))
                continue;
            path.truncate(nameAt);
            path += entry->d_name;
            bool isFolder = false;
            switch (typeOf(dir.get(), entry)) {
            case DT_DIR:
                folders.push_back(path);
                continue;
            case DT_LNK: // a link to a file is the file; one to a folder is not followed
                if (!linkTarget(dir.get(), entry->d_name, isFolder) || isFolder)
                    continue;
                break;
            default:
                break;
            }
            if (!file(path, nameAt))
                return {};
        }
    }
    return {};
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

bool entries(QByteArrayView folder, const NameVisitor& name)
{
    const QDir dir(QString::fromUtf8(folder));
    if (folder.isEmpty() || !dir.exists())
        return false;
    for (const QString& entry :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        name(entry.toUtf8());
    return true;
}

QString walkFiles(QByteArrayView folder, const FileVisitor& file)
{
    const QString root = QString::fromUtf8(folder);
    if (!QFileInfo(root).isDir())
        return QStringLiteral("It is not a folder that can be read");
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = it.next().toUtf8();
        if (!file(path, path.size() - it.fileName().toUtf8().size()))
            break;
    }
    return {};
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
