#include "data/files/RecordFiles.h"

#include <QDir>
#include <algorithm>

void RecordFiles::reserve(size_t records, qsizetype bytes)
{
    m_rowIds.reserve(records);
    m_ends.reserve(records);
    m_paths.reserve(bytes);
}

void RecordFiles::add(qint64 rowId, QByteArrayView path)
{
    m_rowIds.push_back(rowId);
    m_paths.append(path);
    m_ends.push_back(m_paths.size());
}

QByteArrayView RecordFiles::path(size_t i) const
{
    const qsizetype begin = i == 0 ? 0 : m_ends[i - 1];
    return QByteArrayView(m_paths).sliced(begin, m_ends[i] - begin);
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
    qsizetype i = path.size();
    while (i > 0 && !isPathSeparator(path[i - 1]))
        --i;
    return i;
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
