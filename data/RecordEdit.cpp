// Changing stored records: editing one, giving one another file, moving the files of a folder.
#include "data/RecordStore.h"

#include "data/StoreFile.h"
#include "platform/LocalPath.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == QDir::separator().toLatin1();
}

// Whether a file's path lies in `folder` or below it: a prefix that ends where a folder's name
// does, so that "/a/b" holds "/a/b/x" but not "/a/bc/x".
bool isUnder(QByteArrayView path, QByteArrayView folder)
{
    if (folder.isEmpty() || !path.startsWith(folder))
        return false;
    return path.size() == folder.size() || isSeparator(folder.back()) ||
           isSeparator(path[folder.size()]);
}

// Whether paths exist, each folder read once: thousands of files of a moved tree lie in a few
// folders, and a folder that is not there answers for everything below it.
class Presence final {
public:
    // A path as the records keep it, a relative one taken from `base`. The folders' listings hold
    // names as text: a path that is not text is looked for as it is.
    bool exists(const QByteArray& path, const QDir& base)
    {
        if (!LocalPath::isText(path))
            return LocalPath::exists(QDir::isRelativePath(QString::fromUtf8(path))
                                         ? base.absolutePath().toUtf8() + '/' + path
                                         : path);
        return exists(QDir::cleanPath(base.absoluteFilePath(QString::fromUtf8(path))));
    }

private:
    bool exists(const QString& path)
    {
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash < 0)
            return QFileInfo::exists(path);
        const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
        return slash + 1 == path.size() ? folderExists(folder)
                                        : entries(folder).contains(path.mid(slash + 1));
    }

    bool folderExists(const QString& folder) { return folder == u'/' || exists(folder); }
    const QSet<QString>& entries(const QString& folder)
    {
        auto it = m_entries.find(folder);
        if (it != m_entries.end())
            return *it;
        QSet<QString> names;
        if (folderExists(folder)) {
            const QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
            names = QSet<QString>(list.begin(), list.end());
        }
        return *m_entries.insert(folder, std::move(names));
    }

    QHash<QString, QSet<QString>> m_entries;
};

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
        if (isSeparator(path[i]))
            ends.push_back(i);
    ends.push_back(path.size());
    return ends;
}

} // namespace

// ---- one record ----

void RecordStore::edit()
{
    finishPending();
    if (m_current < 0)
        return;
    Record values;
    for (int i = 0; i < FieldCount; ++i)
        values[i] = value(m_current, Field(i));
    m_editing = m_rows[rowIndex(m_current)];
    m_pending = std::move(values);
    m_pendingWritten = false;
    emit currentChanged();
}

void RecordStore::storeEdit()
{
    std::array<QByteArray, FieldCount> utf = pendingUtf8();
    // A value left as it was goes back as the bytes it was read as: one that is not valid UTF-8
    // (a file's name kept by another program) does not survive the way through text.
    for (int i = 0; i < FieldCount; ++i) {
        const QByteArrayView was = utf8(*m_editing, Field(i));
        if (utf[i] != was && (*m_pending)[i] == QString::fromUtf8(was))
            utf[i] = was.toByteArray();
    }
    const std::optional<quint32> at = indexOfRow(m_editing->category, m_editing->rowId);
    if (!at) { // gone meanwhile: what was typed is kept as a new record
        m_editing.reset();
        storePending();
        return;
    }
    replaceRow(*at, utf); // when the file refuses, the record stays pending, as typed
    m_pending.reset();
    m_editing.reset();
}

void RecordStore::setFile(int row, const QString& path)
{
    finishPending();
    if (row < 0 || row >= count())
        return;
    const quint32 ri = rowIndex(row);
    std::array<QByteArray, FieldCount> utf;
    for (int i = 0; i < FieldCount; ++i)
        utf[i] = utf8(m_rows[ri], Field(i)).toByteArray();
    utf[fieldIndex(Field::File)] = fieldValue(Field::File, path).toUtf8();
    replaceRow(ri, utf);
    emit currentChanged();
}

std::optional<RecordStore::RecordRef> RecordStore::currentRecord() const
{
    if (m_pending || m_current < 0)
        return std::nullopt;
    const Row& row = m_rows[rowIndex(m_current)];
    return RecordRef{row.category, row.rowId};
}

bool RecordStore::makeCurrent(const RecordRef& record)
{
    const std::optional<quint32> ri = indexOfRow(record.category, record.rowId);
    if (!ri)
        return false;
    size_t place = *ri;
    if (restricted()) {
        place = m_visible.placeOf(*ri);
        if (place >= m_visible.size() || m_visible.row(place) != *ri)
            return false;
    }
    if (int(place) != m_current || m_pending)
        setCurrentRow(int(place));
    return true;
}

void RecordStore::replaceRow(quint32 ri, const std::array<QByteArray, FieldCount>& utf)
{
    const qint64 rowId = m_rows[ri].rowId;
    if (StoreFile* f = file())
        f->update(rowId, valuesOf(m_rows[ri]), {utf[0], utf[1], utf[2], utf[3], utf[4]});
    Row row = rowFrom(utf, rowId);
    takeRow(ri);
    putRow(std::move(row));
}

std::optional<quint32> RecordStore::indexOfRow(quint32 category, qint64 rowId) const
{
    // the records of a category lie together
    size_t low = 0;
    size_t high = m_rows.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (m_categories.compare(m_rows[mid].category, category) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    for (size_t i = low;
         i < m_rows.size() && m_categories.compare(m_rows[i].category, category) == 0; ++i)
        if (m_rows[i].rowId == rowId)
            return quint32(i);
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].rowId == rowId)
            return quint32(i);
    return std::nullopt;
}

// ---- a moved folder ----

RecordStore::FolderMove RecordStore::proposeMove(QByteArrayView oldPath, const QString& newFolder)
{
    std::vector<qsizetype> from = nameEnds(oldPath);
    from.pop_back(); // the file's own name
    const auto fromName = [&](size_t i) {
        const qsizetype begin = i == 0 ? 0 : from[i - 1] + 1;
        return QString::fromUtf8(oldPath.sliced(begin, from[i] - begin));
    };
    QStringList to = foldersOf(newFolder);
    // keep at least a folder below the root ("/", "C:") on each side
    const auto least = [](const QString& first) {
        return first.isEmpty() || first.endsWith(u':') ? size_t(2) : size_t(1);
    };
    const size_t fromLeast = from.empty() ? 0 : least(fromName(0));
    // A name that is not text reads as the dialog shows it, and so matches the folder chosen.
    while (from.size() > fromLeast && size_t(to.size()) > least(to.value(0)) &&
           fromName(from.size() - 1) == to.last()) {
        from.pop_back();
        to.removeLast();
    }
    const QString toPath = to.join(u'/');
    const QByteArray fromPath = oldPath.first(from.empty() ? 0 : from.back()).toByteArray();
    return {fromPath.isEmpty() ? QDir::toNativeSeparators(QStringLiteral("/")).toUtf8() : fromPath,
            QDir::toNativeSeparators(toPath.isEmpty() ? QStringLiteral("/") : toPath)};
}

RecordStore::MoveCount RecordStore::countMove(const FolderMove& move, const QString& baseDir) const
{
    return countFound(movedFiles(move, baseDir));
}

RecordStore::MovedFiles RecordStore::movedFiles(const FolderMove& move,
                                                const QString& baseDir) const
{
    MovedFiles files;
    files.move = move;
    files.baseDir = baseDir;
    for (const std::vector<Row>& block : m_rows.blocks())
        for (const Row& row : block) {
            const QByteArrayView path = restPart(row.rest, 2);
            if (!isUnder(path, move.from))
                continue;
            ++files.records;
            files.tails.append(path.sliced(move.from.size()));
            files.ends.push_back(files.tails.size());
        }
    return files;
}

RecordStore::MoveCount RecordStore::countFound(const MovedFiles& files,
                                               const std::function<void()>& alive)
{
    const QByteArray to = files.move.to.toUtf8();
    const QDir base(files.baseDir);
    MoveCount count;
    count.records = files.records;
    // no file is found in a folder that is not there
    if (!QFileInfo(base.absoluteFilePath(files.move.to)).isDir())
        return count;
    Presence presence;
    qsizetype begin = 0;
    for (const qsizetype end : files.ends) {
        if (alive)
            alive();
        const QByteArrayView tail = QByteArrayView(files.tails).sliced(begin, end - begin);
        if (presence.exists(QByteArray(to).append(tail), base))
            ++count.found;
        begin = end;
    }
    return count;
}

int RecordStore::moveFolder(const FolderMove& move)
{
    finishPending();
    const QByteArray& from = move.from;
    const QByteArray to = move.to.toUtf8();
    if (from == to)
        return 0;
    std::vector<quint32> moved;
    quint32 ri = 0;
    for (const std::vector<Row>& block : m_rows.blocks())
        for (const Row& row : block) {
            if (isUnder(restPart(row.rest, 2), from))
                moved.push_back(ri);
            ++ri;
        }
    if (moved.empty())
        return 0;
    const auto movedPath = [&](QByteArrayView path) {
        QByteArrayView rest = path.sliced(from.size());
        // a folder moved to the root of a disk: one separator between them, not two
        if (to.endsWith('/') && rest.startsWith('/'))
            rest = rest.sliced(1);
        QByteArray result;
        result.reserve(to.size() + rest.size());
        result.append(to).append(rest);
        return result;
    };
    if (StoreFile* f = file())
        f->mapColumn(
            fieldIndex(Field::File),
            [&](QByteArrayView path) -> std::optional<QByteArray> {
                if (!isUnder(path, from))
                    return std::nullopt;
                return movedPath(path);
            },
            qint64(moved.size()));
    const auto relink = [&] {
        for (quint32 r : moved) {
            Row& row = m_rows[r];
            row = makeRow(row.category, row.addressee, restPart(row.rest, 0), restPart(row.rest, 1),
                          movedPath(restPart(row.rest, 2)), row.rowId);
        }
    };
    if (restricted() || m_findJob) { // a filter or a find may pass other records now
        showAgain(relink);
        m_current = std::min(m_current, count() - 1);
    } else {
        relink();
        emit rowsChanged();
    }
    emit currentChanged();
    return int(moved.size());
}
