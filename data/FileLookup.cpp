/*
 * Tells whether file paths exist while reading each folder at most once. exists() splits a path
 * into folder and name and asks folder(), which lists the folder and caches its names in
 * m_folders. folderThere() caches, in m_there, whether a folder and every folder above it are
 * folders, so a missing ancestor answers for everything below it without asking the disk. Cached
 * answers are never refreshed while the object lives.
 */
#include "data/FileLookup.h"

#include "data/RecordFiles.h"
#include "platform/LocalPath.h"

namespace {

// The folder above a folder's path; the path itself for a root or a path without a separator.
std::string_view parentOf(std::string_view path)
{
    // With the name starting at 3 in "/a/b", the parent is "/a"; "/a" gives the root "/", and "/"
    // itself stays "/".
    const qsizetype at = nameStart(QByteArrayView(path.data(), qsizetype(path.size())));
    if (at == 0 || size_t(at) == path.size())
        return path;
    return path.substr(0, at == 1 ? 1 : size_t(at) - 1);
}

} // namespace

FileLookup::FileLookup() = default;
FileLookup::~FileLookup() = default;

bool FileLookup::exists(QByteArrayView path)
{
    const qsizetype at = nameStart(path);
    const QByteArrayView name = path.sliced(at);
    // a path without a folder, or ending in a separator, ".", "..": asked as it is
    if (at == 0 || name.isEmpty() || name == "." || name == "..")
        return LocalPath::exists(path);
    // A file right under the root gets "/" as its folder, not an empty path.
    const QByteArrayView folderPath = at == 1 ? path.first(1) : path.first(at - 1);
    const Folder& f = folder(std::string_view(folderPath.data(), size_t(folderPath.size())));
    switch (f.state) {
    case Folder::State::Missing:
        return false;
    case Folder::State::Unlisted:
        // A folder that exists but cannot be listed is asked about file by file.
        return LocalPath::exists(path);
    case Folder::State::Listed:
        break;
    }
    return f.names.contains(std::string_view(name.data(), size_t(name.size())));
}

const FileLookup::Folder& FileLookup::folder(std::string_view path)
{
    if (const auto it = m_folders.find(path); it != m_folders.end())
        return it->second;
    Folder f;
    // A folder whose parent is missing is neither listed nor asked about.
    if (!folderThere(parentOf(path))) {
        // its parent is not there: neither is it
    } else if (std::optional<QByteArrayList> names = LocalPath::entries(QByteArrayView(path))) {
        f.state = Folder::State::Listed;
        for (const QByteArray& name : *names)
            f.names.emplace(name.constData(), size_t(name.size()));
    } else if (LocalPath::isFolder(QByteArrayView(path))) {
        f.state = Folder::State::Unlisted;
    }
    // Every outcome is cached, so each folder is looked at once for the object's life.
    return m_folders.emplace(std::string(path), std::move(f)).first->second;
}

bool FileLookup::folderThere(std::string_view path)
{
    if (const auto it = m_there.find(path); it != m_there.end())
        return it->second;
    const std::string_view parent = parentOf(path);
    // The recursion stops at a root, whose parent is itself; && skips asking the disk about a
    // folder once an ancestor is missing.
    const bool there = (parent == path || folderThere(parent)) &&
                       LocalPath::isFolder(QByteArrayView(path.data(), qsizetype(path.size())));
    m_there.emplace(std::string(path), there);
    return there;
}
