#include "data/files/FileLookup.h"

#include "data/files/RecordFiles.h"
#include "platform/system/LocalPath.h"

#include <algorithm>

namespace {

// The folder above a folder's path; the path itself for a root or a path without a separator.
std::string_view parentOf(std::string_view path)
{
    const qsizetype at = nameStart(QByteArrayView(path.data(), qsizetype(path.size())));
    if (at == 0 || size_t(at) == path.size())
        return path;
    return path.substr(0, at == 1 ? 1 : size_t(at) - 1);
}

} // namespace

FileLookup::FileLookup(Keep keep) : m_keep(keep) {}
FileLookup::~FileLookup() = default;

bool FileLookup::exists(QByteArrayView path)
{
    const qsizetype at = nameStart(path);
    const QByteArrayView name = path.sliced(at);
    // a path without a folder, or ending in a separator, ".", "..": asked as it is
    if (at == 0 || name.isEmpty() || name == "." || name == "..")
        return LocalPath::exists(path);
    const QByteArrayView folderPath = at == 1 ? path.first(1) : path.first(at - 1);
    const Folder& f = folder(std::string_view(folderPath.data(), size_t(folderPath.size())));
    switch (f.state) {
    case Folder::State::Missing:
        return false;
    case Folder::State::Unlisted:
        return LocalPath::exists(path);
    case Folder::State::Listed:
        break;
    }
    return f.contains(std::string_view(name.data(), size_t(name.size())));
}

bool FileLookup::Folder::contains(std::string_view name) const
{
    const auto nameAt = [this](quint32 start) {
        return std::string_view(names.constData() + start);
    };
    const auto it =
        std::lower_bound(starts.begin(), starts.end(), name,
                         [&](quint32 start, std::string_view n) { return nameAt(start) < n; });
    return it != starts.end() && nameAt(*it) == name;
}

const FileLookup::Folder& FileLookup::folder(std::string_view path)
{
    // files asked about one folder after another ask for the same folder again and again
    if (m_last && m_last->first == path)
        return m_last->second;
    if (const auto it = m_folders.find(path); it != m_folders.end()) {
        m_last = &*it;
        return it->second;
    }
    Folder f;
    if (m_keep == Keep::LastFolder && !m_folders.empty()) {
        // the last folder's memory, for this one's names
        Folder last = std::move(m_folders.begin()->second);
        m_folders.clear();
        m_last = nullptr;
        f.names = std::move(last.names);
        f.names.truncate(0);
        f.starts = std::move(last.starts);
        f.starts.clear();
    }
    if (!folderThere(parentOf(path))) {
        // its parent is not there: neither is it
    } else if (LocalPath::entries(QByteArrayView(path), [&f](QByteArrayView name) {
                   f.starts.push_back(quint32(f.names.size()));
                   f.names.append(name).append('\0');
               })) {
        f.state = Folder::State::Listed;
        const auto nameAt = [&f](quint32 start) {
            return std::string_view(f.names.constData() + start);
        };
        std::sort(f.starts.begin(), f.starts.end(),
                  [&](quint32 a, quint32 b) { return nameAt(a) < nameAt(b); });
    } else if (LocalPath::isFolder(QByteArrayView(path))) {
        f.state = Folder::State::Unlisted;
    }
    m_last = &*m_folders.emplace(std::string(path), std::move(f)).first;
    return m_last->second;
}

bool FileLookup::folderThere(std::string_view path)
{
    if (const auto it = m_there.find(path); it != m_there.end())
        return it->second;
    const std::string_view parent = parentOf(path);
    const bool there = (parent == path || folderThere(parent)) &&
                       LocalPath::isFolder(QByteArrayView(path.data(), qsizetype(path.size())));
    m_there.emplace(std::string(path), there);
    return there;
}
