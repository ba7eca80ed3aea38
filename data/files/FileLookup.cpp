#include "data/files/FileLookup.h"

#include "data/files/RecordFiles.h"
#include "platform/system/LocalPath.h"

#include <cstring>
#include <functional>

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

namespace {

constexpr qsizetype SizeBytes = 2;
constexpr qsizetype LongestName = 0xFFFF;

quint16 sizeAt(const char* at)
{
    quint16 size;
    std::memcpy(&size, at, SizeBytes);
    return size;
}

// Where a name of hash `hash` is first looked for in a table of `capacity` slots.
size_t slotOf(size_t hash, size_t capacity)
{
    return size_t((quint64(quint32(hash >> 32)) * capacity) >> 32);
}

} // namespace

void FileLookup::Folder::index(const std::vector<quint32>& listed)
{
    const size_t capacity = listed.size() + listed.size() / 2 + 1;
    table.assign(capacity, 0);
    for (const quint32 start : listed) {
        const char* at = names.constData() + start;
        size_t slot = slotOf(Hash{}(std::string_view(at + SizeBytes, sizeAt(at))), capacity);
        while (table[slot] != 0)
            slot = slot + 1 == capacity ? 0 : slot + 1;
        table[slot] = start + 1;
    }
}

bool FileLookup::Folder::contains(std::string_view name) const
{
    const size_t capacity = table.size();
    for (size_t slot = slotOf(Hash{}(name), capacity); table[slot] != 0;
         slot = slot + 1 == capacity ? 0 : slot + 1) {
        const char* at = names.constData() + table[slot] - 1;
        if (sizeAt(at) == name.size() && std::memcmp(at + SizeBytes, name.data(), name.size()) == 0)
            return true;
    }
    return false;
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
        f.table = std::move(last.table);
        f.table.clear();
    }
    bool fits = true; // every name's size fits in its two bytes
    m_listed.clear();
    if (!folderThere(parentOf(path))) {
        // its parent is not there: neither is it
    } else if (LocalPath::entries(QByteArrayView(path), [&](QByteArrayView name) {
                   fits = fits && name.size() <= LongestName;
                   m_listed.push_back(quint32(f.names.size()));
                   const quint16 size = quint16(name.size());
                   f.names.append(reinterpret_cast<const char*>(&size), SizeBytes).append(name);
               })) {
        // a name too long for its two bytes of size is not to be expected: such a folder is
        // asked name by name
        f.state = fits ? Folder::State::Listed : Folder::State::Unlisted;
        if (fits)
            f.index(m_listed);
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
