// The catalogue giving records other files: a moved folder, files found again.
#include "data/records/Catalogue.h"

#include "data/files/FileLookup.h"
#include "data/store/StoreFile.h"
#include "platform/system/LargeBlocks.h"
#include "platform/system/Prefetch.h"

#include <QDir>
#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace {

// Whether a file's path lies in `folder` or below it: a prefix that ends where a folder's name
// does, so that "/a/b" holds "/a/b/x" but not "/a/bc/x".
bool isUnder(QByteArrayView path, QByteArrayView folder)
{
    if (folder.isEmpty() || !path.startsWith(folder))
        return false;
    return path.size() == folder.size() || isPathSeparator(folder.back()) ||
           isPathSeparator(path[folder.size()]);
}

// Whether a folder is nothing or the root of a disk ("/", "C:", "C:/"): no move starts there.
bool isRoot(QByteArrayView folder)
{
    while (!folder.isEmpty() && isPathSeparator(folder.back()))
        folder.chop(1);
    return folder.isEmpty() || (folder.size() == 2 && folder[1] == ':');
}

// A path's folders, for comparing their ends: "/a/b" gives "", "a", "b".
QStringList foldersOf(const QString& path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path)).split(u'/');
}

// The same for a path as the records keep it: where each name ends in its bytes, so that the
// path up to one of them is a start of the path exactly as kept.
std::vector<qsizetype> nameEnds(QByteArrayView path)
{
    std::vector<qsizetype> ends;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isPathSeparator(path[i]))
            ends.push_back(i);
    ends.push_back(path.size());
    return ends;
}

QByteArray baseFolder(const QString& baseDir)
{
    return QDir(baseDir).absolutePath().toUtf8();
}

// The changes of a relink by row id: an open-addressed table, one look per row of the catalogue
// however many changes there are.
class ChangeIndex final {
public:
    explicit ChangeIndex(const PathChanges& changes)
    {
        size_t capacity = 16;
        m_shift = 60;
        while (capacity < 2 * changes.size()) {
            capacity *= 2;
            --m_shift;
        }
        m_slots.assign(capacity, {Empty, 0});
        for (size_t i = 0; i < changes.size(); ++i) {
            size_t at = slotOf(changes.rowId(i));
            while (m_slots[at].first != Empty)
                at = (at + 1) & (m_slots.size() - 1);
            m_slots[at] = {changes.rowId(i), i};
        }
    }
    std::optional<size_t> find(qint64 rowId) const
    {
        for (size_t at = slotOf(rowId); m_slots[at].first != Empty;
             at = (at + 1) & (m_slots.size() - 1))
            if (m_slots[at].first == rowId)
                return m_slots[at].second;
        return std::nullopt;
    }

private:
    static constexpr qint64 Empty = std::numeric_limits<qint64>::min();
    size_t slotOf(qint64 rowId) const
    {
        return size_t(quint64(rowId) * 0x9E3779B97F4A7C15ull >> m_shift);
    }
    std::vector<std::pair<qint64, size_t>> m_slots;
    int m_shift;
};

} // namespace

// ---- a moved folder ----

std::optional<Catalogue::FolderMove>
Catalogue::proposeMove(QByteArrayView oldPath, const QString& newFolder, const QString& baseDir)
{
    const QByteArray path = absoluteFile(oldPath, baseFolder(baseDir));
    std::vector<qsizetype> from = nameEnds(path);
    from.pop_back(); // the file's own name
    const auto fromName = [&](size_t i) {
        const qsizetype begin = i == 0 ? 0 : from[i - 1] + 1;
        return QString::fromUtf8(QByteArrayView(path).sliced(begin, from[i] - begin));
    };
    QStringList to = foldersOf(newFolder);
    // at least a folder below the root ("/", "C:") on each side
    const auto least = [](const QString& first) {
        return first.isEmpty() || first.endsWith(u':') ? size_t(2) : size_t(1);
    };
    const size_t fromLeast = from.empty() ? 1 : least(fromName(0));
    if (from.size() < fromLeast)
        return std::nullopt; // the file lies in a root
    // A name that is not text reads as the dialog shows it, and so matches the folder chosen.
    while (from.size() > fromLeast && size_t(to.size()) > least(to.value(0)) &&
           fromName(from.size() - 1) == to.last()) {
        from.pop_back();
        to.removeLast();
    }
    const QString toPath = to.join(u'/');
    return FolderMove{path.first(from.back()),
                      QDir::toNativeSeparators(toPath.isEmpty() ? QStringLiteral("/") : toPath)};
}

Catalogue::MovedFiles Catalogue::movedFiles(const FolderMove& move, const QString& baseDir) const
{
    const QByteArray base = baseFolder(baseDir);
    MovedFiles moved{{absoluteFile(move.from, base), move.to}, baseDir, {}};
    const QByteArray& from = moved.move.from;
    if (isRoot(from))
        return moved;
    for (const std::vector<Row>& block : m_rows.blocks())
        for (const Row& row : block) {
            const QByteArrayView path = restPart(row.rest, 2);
            if (isRelativePath(path) ? isUnder(absoluteFile(path, base), from)
                                     : isUnder(path, from))
                moved.files.add(row.rowId, path);
        }
    return moved;
}

Catalogue::MoveCount Catalogue::countFound(const MovedFiles& moved,
                                           const std::function<void()>& alive)
{
    const QByteArray base = baseFolder(moved.baseDir);
    const QByteArray& from = moved.move.from;
    const QByteArray to = absoluteFile(moved.move.to.toUtf8(), base);
    const RecordFiles& files = moved.files;
    FileLookup lookup;
    MoveCount count;
    count.records = int(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (alive)
            alive();
        const QByteArray path = absoluteFile(files.path(i), base);
        if (lookup.exists(path))
            continue; // a link that works is left as it is
        ++count.missing;
        const QByteArray there = joinPath(to, QByteArrayView(path).sliced(from.size()));
        if (!lookup.exists(there))
            continue; // nothing is changed to a file that is not there either
        ++count.found;
        count.changes.add(files.rowId(i), files.path(i), there);
    }
    return count;
}

Catalogue::MoveCount Catalogue::countMove(const FolderMove& move, const QString& baseDir) const
{
    return countFound(movedFiles(move, baseDir));
}

// ---- records given other files ----

namespace {

// The paths of some blocks of rows, in their order, with room for `records`: where each lies in
// the text, not copied.
RecordFiles pathsOf(std::span<const std::vector<CatalogueRow>> blocks, size_t records)
{
    RecordFiles files;
    files.reserve(records);
    // The rows' text lies all over the arena (rows are in category order, text in the order it
    // came): each row's is asked for ahead of its turn, or this waits on memory at every row.
    constexpr size_t Ahead = 16;
    for (const std::vector<CatalogueRow>& block : blocks)
        for (size_t i = 0; i < block.size(); ++i) {
            if (i + Ahead < block.size())
                prefetch(block[i + Ahead].rest);
            files.addKept(block[i].rowId, Catalogue::restPart(block[i].rest, 2));
        }
    return files;
}

} // namespace

RecordFiles Catalogue::recordFiles() const
{
    const std::vector<std::vector<Row>>& blocks = m_rows.blocks();
    RecordFiles files;
    if (blocks.size() < 2) {
        files = pathsOf(blocks, m_rows.size());
    } else {
        // Two halves at once, the second on a thread of its own: this mostly waits on memory.
        const size_t half = blocks.size() / 2;
        size_t secondRows = 0;
        for (size_t b = half; b < blocks.size(); ++b)
            secondRows += blocks[b].size();
        RecordFiles second;
        std::thread taking([&] { second = pathsOf(std::span(blocks).subspan(half), secondRows); });
        files = pathsOf(std::span(blocks).first(half), m_rows.size());
        taking.join();
        files.append(std::move(second));
    }
    // the text is never changed once written: it is kept, not copied
    files.keep(m_text.hold());
    return files;
}

int Catalogue::relink(const PathChanges& changes)
{
    finishEdits();
    // the changes by row id, to find each row's in one pass over the rows
    const ChangeIndex byRow(changes);
    struct Hit {
        qint64 rowId;
        quint32 row;
        size_t change;
    };
    std::vector<Hit> hits;
    quint32 ri = 0;
    for (const std::vector<Row>& block : m_rows.blocks())
        for (const Row& row : block) {
            const std::optional<size_t> change = byRow.find(row.rowId);
            // a record that no longer holds the path the change was made for is left alone
            if (change && restPart(row.rest, 2) == changes.from(*change))
                hits.push_back({row.rowId, ri, *change});
            ++ri;
        }
    if (hits.empty())
        return 0;
    if (StoreFile* f = file()) {
        // in the file's order, which is the order of the row ids
        std::vector<Hit> inFile = hits;
        std::sort(inFile.begin(), inFile.end(),
                  [](const Hit& a, const Hit& b) { return a.rowId < b.rowId; });
        std::array<QByteArrayView, FieldCount> old;
        f->setColumn(
            fieldIndex(Field::File), qint64(inFile.size()),
            [&](qint64 i) {
                const Hit& h = inFile[size_t(i)];
                const Row& row = m_rows[h.row];
                for (int c = 0; c < FieldCount; ++c)
                    old[c] = utf8(row, Field(c));
                return StoreFile::ColumnChange{h.rowId, old.data(), changes.to(h.change)};
            },
            qint64(m_rows.size()));
    }
    changeRows(Change::Relinked, [&] {
        for (const Hit& h : hits) {
            Row& row = m_rows[h.row];
            dropText(row);
            row = makeRow(row.category, row.addressee, restPart(row.rest, 0), restPart(row.rest, 1),
                          changes.to(h.change), row.rowId);
        }
    });
    compactText();
    // what the change and the looking before it took for a while (their lists, the folders
    // read) goes back too
    giveBackFreedMemory();
    return int(hits.size());
}
