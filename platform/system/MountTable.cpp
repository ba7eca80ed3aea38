#include "platform/system/MountTable.h"

#include <QFile>
#include <algorithm>

namespace {

// A mount point as mountinfo writes it: a blank, a tab, a line end and a backslash as "\ooo".
QByteArray unescaped(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype at) {
            return at < field.size() && field[at] >= '0' && field[at] <= '7';
        };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            out +=
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The path as written with "." and ".." folded and separators single ("/a/./b/../c" is "/a/c"),
// the separators of Windows as "/".
QByteArray folded(QByteArrayView path)
{
    QByteArray slashed = path.toByteArray();
#ifdef Q_OS_WIN
    slashed.replace('\\', '/');
#endif
    QByteArrayList names;
    for (const QByteArray& name : slashed.split('/')) {
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            if (!names.isEmpty())
                names.removeLast();
            continue;
        }
        names << name;
    }
    // a share keeps its two leading separators
    const QByteArray lead = slashed.startsWith("//") ? "//" : slashed.startsWith('/') ? "/" : "";
    return lead + names.join('/');
}

bool liesIn(QByteArrayView path, QByteArrayView point)
{
    if (!path.startsWith(point))
        return false;
    return path.size() == point.size() || point.endsWith('/') || path[point.size()] == '/';
}

// Where there is no table: the drive letter ("C:"), the share ("//server/share"), else the
// first folder below the root.
QByteArray driveByName(const QByteArray& path)
{
    if (path.size() >= 2 && path[1] == ':')
        return path.first(2).toUpper();
    const bool share = path.startsWith("//");
    const qsizetype start = share ? 2 : 1;
    qsizetype end = path.indexOf('/', start);
    if (share && end > 0)
        end = path.indexOf('/', end + 1);
    return end < 0 ? path : path.first(end);
}

} // namespace

MountTable::MountTable()
{
    refresh();
}

void MountTable::refresh()
{
#ifdef Q_OS_LINUX
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    m_points = table.open(QIODevice::ReadOnly) ? mountPoints(table.readAll()) : QByteArrayList();
    std::stable_sort(m_points.begin(), m_points.end(),
                     [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
#endif
}

QByteArrayList MountTable::mountPoints(QByteArrayView mountInfo)
{
    // "36 35 98:0 /root /mount/point options … - type source options": the fifth field
    QByteArrayList points;
    for (const QByteArray& line : mountInfo.toByteArray().split('\n')) {
        const QByteArrayList fields = line.split(' ');
        if (fields.size() > 4 && fields[4].startsWith('/'))
            points << unescaped(fields[4]);
    }
    return points;
}

QByteArray MountTable::driveOf(QByteArrayView path) const
{
    const QByteArray at = folded(path);
    for (const QByteArray& point : m_points)
        if (liesIn(at, point))
            return point;
    return driveByName(at);
}
