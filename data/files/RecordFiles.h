#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <memory>
#include <vector>

// The files of some records, each known by its row in the catalogue's file and its path as the
// record keeps it (bytes, which need not be text). Another thread can look at it while the
// catalogue goes on changing: each path is either copied here, or left where it lies in memory
// that nobody changes any more and that is kept as long as these records are (keep()). The
// memory goes back to the system when the last of them goes.
class RecordFiles final {
public:
    // Room for `records` records.
    void reserve(size_t records);
    // A record whose path is copied.
    void add(qint64 rowId, QByteArrayView path);
    // A record whose path is not copied: it lies in memory held by what keep() was given.
    void addKept(qint64 rowId, QByteArrayView path);
    // Holds `holder` as long as these records: it keeps the memory of their paths.
    void keep(std::shared_ptr<const void> holder);
    // `other`'s records after these (`other` is not these); its memory is taken as it is.
    void append(RecordFiles&& other);
    size_t size() const { return m_rowIds.size(); }
    bool empty() const { return m_rowIds.empty(); }
    qint64 rowId(size_t i) const { return m_rowIds[i]; }
    QByteArrayView path(size_t i) const { return {m_paths[i].data, m_paths[i].size}; }

private:
    struct Path {
        const char* data;
        qsizetype size;
    };
    // where copied paths go: buffers filled up to their room, never moved; a large one goes back
    // to the system as soon as it is freed
    struct Free {
        size_t room;
        void operator()(char* bytes) const;
    };
    struct Copies {
        std::unique_ptr<char, Free> bytes;
        size_t room;
        size_t used;
    };

    std::vector<qint64> m_rowIds;
    std::vector<Path> m_paths;
    std::vector<Copies> m_copies;
    std::vector<std::shared_ptr<const void>> m_kept;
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
