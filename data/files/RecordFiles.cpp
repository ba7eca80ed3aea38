#include "data/files/RecordFiles.h"

#include "platform/system/LargeBlocks.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

// Buffers of copies this large are the system's own blocks: the C library would keep them once
// freed (the paths of a whole catalogue moved, every time).
constexpr size_t LargeCopies = size_t(1) << 20;

} // namespace

void RecordFiles::reserve(size_t records)
{
    m_rowIds.reserve(records);
    m_paths.reserve(records);
    // a million paths are read in another order than theirs (the folders' order)
    preferHugePages(m_paths.data(), records * sizeof(Path));
    preferHugePages(m_rowIds.data(), records * sizeof(qint64));
}

void RecordFiles::add(qint64 rowId, QByteArrayView path)
{
    const size_t size = size_t(path.size());
    if (size == 0) {
        addKept(rowId, {});
        return;
    }
    if (m_copies.empty() || m_copies.back().room - m_copies.back().used < size) {
        // each buffer twice the last, up to 8 MB: many paths cost few allocations, and little
        // room is left unused
        constexpr size_t Least = 4096, Most = size_t(8) << 20;
        const size_t room =
            std::max(size, m_copies.empty() ? Least : std::min(2 * m_copies.back().room, Most));
        std::unique_ptr<char, Free> bytes(
            room >= LargeCopies ? static_cast<char*>(allocateLargeBlock(room)) : new char[room],
            Free{room});
        m_copies.push_back({std::move(bytes), room, 0});
    }
    Copies& copies = m_copies.back();
    char* at = copies.bytes.get() + copies.used;
    std::memcpy(at, path.data(), size);
    copies.used += size;
    addKept(rowId, QByteArrayView(at, path.size()));
}

void RecordFiles::Free::operator()(char* bytes) const
{
    if (room >= LargeCopies)
        freeLargeBlock(bytes, room);
    else
        delete[] bytes;
}

void RecordFiles::addKept(qint64 rowId, QByteArrayView path)
{
    m_rowIds.push_back(rowId);
    m_paths.push_back({path.data(), path.size()});
}

void RecordFiles::keep(std::shared_ptr<const void> holder)
{
    m_kept.push_back(std::move(holder));
}

void RecordFiles::append(RecordFiles&& other)
{
    Q_ASSERT(&other != this);
    m_rowIds.insert(m_rowIds.end(), other.m_rowIds.begin(), other.m_rowIds.end());
    m_paths.insert(m_paths.end(), other.m_paths.begin(), other.m_paths.end());
    std::move(other.m_copies.begin(), other.m_copies.end(), std::back_inserter(m_copies));
    std::move(other.m_kept.begin(), other.m_kept.end(), std::back_inserter(m_kept));
    other = {};
}

void PathChanges::add(qint64 rowId, QByteArrayView from, QByteArrayView to)
{
    m_from.add(rowId, from);
    m_to.add(rowId, to);
}

bool isPathSeparator(char c)
{
    return c == '/' || c == QDir::separator().toLatin1();
}

qsizetype nameStart(QByteArrayView path)
{
    const std::string_view bytes(path.data(), size_t(path.size()));
#ifdef Q_OS_WIN
    const size_t separator = bytes.find_last_of("/\\");
#else
    const size_t separator = bytes.rfind('/');
#endif
    return separator == std::string_view::npos ? 0 : qsizetype(separator) + 1;
}

bool isRelativePath(QByteArrayView path)
{
    if (path.isEmpty())
        return false;
    if (path.front() == '/') // the common case, decided without making a text of it
        return false;
    // "C:/", "\\server" where those are absolute: what decides lies in the first few bytes
    return QDir::isRelativePath(QString::fromUtf8(path.first(std::min<qsizetype>(path.size(), 3))));
}

QByteArray absoluteFile(QByteArrayView path, QByteArrayView baseFolder)
{
    return isRelativePath(path) ? joinPath(baseFolder, path) : path.toByteArray();
}

QByteArray joinPath(QByteArrayView folder, QByteArrayView below)
{
    while (!below.isEmpty() && isPathSeparator(below.front()))
        below = below.sliced(1);
    QByteArray joined;
    joined.reserve(folder.size() + 1 + below.size());
    joined.append(folder);
    if (joined.isEmpty() || !isPathSeparator(joined.back()))
        joined.append('/');
    return joined.append(below);
}
