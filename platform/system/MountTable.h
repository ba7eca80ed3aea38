#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

// Which drive a path lies on (a mount point, a network share, a drive letter), told by the
// system's table of mounts and the path's own text: the path itself is never touched, so a drive
// that does not answer is named without asking it anything. Paths are bytes, as the catalogue
// keeps them (see LocalPath).
class MountTable final {
public:
    // Reads the system's table (on Linux /proc/self/mountinfo, which the kernel writes from
    // memory without asking any file system).
    MountTable();

    // The drive an absolute path lies on: the longest mount point it lies in, on Windows its
    // drive or share; the path is taken as written, "." and ".." folded away.
    QByteArray driveOf(QByteArrayView path) const;
    // Reads the system's table again: drives come and go.
    void refresh();

    // The mount points a mountinfo table lists, in its order.
    static QByteArrayList mountPoints(QByteArrayView mountInfo);

private:
    QByteArrayList m_points; // longest first
};
