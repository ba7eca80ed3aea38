#include "data/files/RecordFiles.h"

#include "platform/system/LargeBlocks.h"

#include <QDir>
#include <algorithm>
#include <string_view>

void RecordFiles::reserve(size_t records, qsizetype bytes)
{
    m_rowIds.reserve(records);
    m_ends.reserve(records);
    if (m_parts.empty())
        m_parts.push_back({size(), {}});
    QByteArray& paths = m_parts.back().paths;
    paths.reserve(bytes);
    // a million paths are read in another order than theirs (the folders' order)
    preferHugePages(paths.data(), size_t(bytes));
    preferHugePages(m_ends.data(), records * sizeof(qsizetype));
    preferHugePages(m_rowIds.data(), records * sizeof(qint64));
}

void RecordFiles::append(RecordFiles&& other)
{
    const size_t first = size();
    m_rowIds.insert(m_rowIds.end(), other.m_rowIds.begin(), other.m_rowIds.end());
    m_ends.insert(m_ends.end(), other.m_ends.begin(), other.m_ends.end());
    for (Part& part : other.m_parts)
        m_parts.push_back({first + part.first, std::move(part.paths)});
    other = {};
}

void RecordFiles::add(qint64 rowId, QByteArrayView path)
{
    if (m_parts.empty())
        m_parts.push_back({size(), {}});
    QByteArray& paths = m_parts.back().paths;
    m_rowIds.push_back(rowId);
    paths.append(path);
    m_ends.push_back(paths.size());
}

const RecordFiles::Part& RecordFiles::partOf(size_t i) const
{
    size_t p = m_parts.size() - 1;
    while (i < m_parts[p].first)
        --p;
    return m_parts[p];
}

qsizetype RecordFiles::beginOf(size_t i, const Part& part) const
{
    return i == part.first ? 0 : m_ends[i - 1];
}

QByteArrayView RecordFiles::path(size_t i) const
{
    const Part& part = partOf(i);
    const qsizetype begin = beginOf(i, part);
    return QByteArrayView(part.paths).sliced(begin, m_ends[i] - begin);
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
