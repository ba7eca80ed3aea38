#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <vector>

// The files of some records, each known by its row in the catalogue's file and its path as the
// record keeps it (bytes, which need not be text). A copy, kept in a few large buffers, so that
// another thread can look at it while the catalogue goes on changing, and so that its memory
// goes back to the system when it goes.
class RecordFiles final {
public:
    void reserve(size_t records, qsizetype bytes);
    void add(qint64 rowId, QByteArrayView path);
    // `other`'s records after these; its buffers are taken as they are.
    void append(RecordFiles&& other);
    size_t size() const { return m_rowIds.size(); }
    bool empty() const { return m_rowIds.empty(); }
    qint64 rowId(size_t i) const { return m_rowIds[i]; }
    QByteArrayView path(size_t i) const;

private:
    // the paths, one after the other, in one buffer or a few (each the paths of a run of records)
    struct Part {
        size_t first; // its first record
        QByteArray paths;
    };
    const Part& partOf(size_t i) const;
    qsizetype beginOf(size_t i, const Part& part) const;

    std::vector<qint64> m_rowIds;
    std::vector<Part> m_parts;
    std::vector<qsizetype> m_ends; // where each path ends in its part
};

// New paths for the files of some records: each record's row, the path it holds and the path it
// is to hold, in the same form.
class PathChanges final {
public:
    void add(qint64 rowId, QByteArrayView from, QByteArrayView to);
    size_t size() const { return m_from.size(); }
    bool empty() const { return m_from.empty(); }
    qint64 rowId(size_t i) const { return m_from.rowId(i); }
    QByteArrayView from(size_t i) const { return m_from.path(i); }
    QByteArrayView to(size_t i) const { return m_to.path(i); }

private:
    RecordFiles m_from;
    RecordFiles m_to;
};

// Whether a path as the records keep it is relative (taken from some folder).
bool isRelativePath(QByteArrayView path);
// A path as the records keep it, absolute: a relative one taken from `baseFolder` (as the
// file is opened): `baseFolder`, one separator, the path.
QByteArray absoluteFile(QByteArrayView path, QByteArrayView baseFolder);
// A folder and a path below it, with exactly one separator between them.
QByteArray joinPath(QByteArrayView folder, QByteArrayView below);
bool isPathSeparator(char c);
// Where the last name of a path begins: after its last separator.
qsizetype nameStart(QByteArrayView path);
