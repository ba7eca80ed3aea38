/*
 * Holds the catalogue's records in memory, in category order, and mirrors each change into a
 * StoreFile table with one TEXT column per field. A row keeps interned ids for category and
 * addressee, plus a pointer to its other three values packed in a TextArena. Edits release that
 * text, and compactText copies the live part into a new arena. Each change goes to the file first
 * and only then to the rows, through putRow, takeRow or changeRows, which wrap it in the watchers'
 * before and after calls.
 */
#include "data/records/Catalogue.h"

#include "data/AppError.h"
#include "data/records/RecordRules.h"
#include "data/store/StoreFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The table in the file: one text column for each field, named as the field.
const StoreTable& catalogueTable()
{
    // Built once on first use and shared by every catalogue; the columns follow the order of
    // Fields.
    static const StoreTable table = [] {
        StoreTable t{"records", {}};
        for (const FieldInfo& f : Fields)
            t.columns.push_back({f.name, "TEXT"});
        return t;
    }();
    return table;
}

} // namespace

Catalogue::Catalogue() = default;

Catalogue::~Catalogue() = default;

// ---- rows ----

Catalogue::Row Catalogue::makeRow(quint32 category, quint32 addressee, QByteArrayView subject,
                                  QByteArrayView note, QByteArrayView file, qint64 rowId)
{
    // The lengths come first, then the bytes back to back: subject "ab", an empty note and file
    // "x.pdf" take 12 + 2 + 0 + 5 = 19 bytes.
    const quint32 lengths[3] = {quint32(subject.size()), quint32(note.size()),
                                quint32(file.size())};
    char* rest =
        m_text.allocate(sizeof lengths + size_t(subject.size() + note.size() + file.size()));
    char* out = rest;
    std::memcpy(out, lengths, sizeof lengths);
    out += sizeof lengths;
    for (QByteArrayView part : {subject, note, file}) {
        // An empty view may have no data pointer, and memcpy must not be given a null one even for
        // zero bytes.
        if (!part.isEmpty())
            std::memcpy(out, part.data(), size_t(part.size()));
        out += part.size();
    }
    return Row{category, addressee, rest, rowId};
}

Catalogue::Row Catalogue::rowFrom(const Values& utf, qint64 rowId)
{
    return makeRow(m_categories.intern(utf[fieldIndex(Field::Categoria)]),
                   m_addressees.intern(utf[fieldIndex(Field::Destinatario)]),
                   utf[fieldIndex(Field::Oggetto)], utf[fieldIndex(Field::Note)],
                   utf[fieldIndex(Field::File)], rowId);
}

size_t Catalogue::restSize(const char* rest)
{
    const std::array<quint32, 3> lengths = restLengths(rest);
    // This is the whole block makeRow allocated, so dropText can tell the arena exactly how many
    // bytes became dead.
    return RestHeader + lengths[0] + lengths[1] + lengths[2];
}

void Catalogue::dropText(const Row& row)
{
    m_text.release(restSize(row.rest));
}

// What changes and deletes left is given back: the text in use is copied into a new arena and
// the old one goes. The watchers stop reading the old text first (a search under way).
void Catalogue::compactText()
{
    // The copy runs only when the arena says it is worth it; otherwise the rows keep their
    // pointers.
    if (!m_text.worthCompacting())
        return;
    changeRows(Change::TextMoved, [this] {
        TextArena fresh;
        // Every row's pointer is moved to its copy, so no row points into the old arena once it is
        // replaced.
        m_rows.forEachRow([&fresh](Row& row) {
            const size_t size = restSize(row.rest);
            char* to = fresh.allocate(size);
            std::memcpy(to, row.rest, size);
            row.rest = to;
        });
        m_text = std::move(fresh);
    });
}

std::array<quint32, 3> Catalogue::restLengths(const char* rest)
{
    std::array<quint32, 3> lengths;
    std::memcpy(lengths.data(), rest, RestHeader);
    return lengths;
}

QByteArrayView Catalogue::restPart(const char* rest, int part)
{
    const std::array<quint32, 3> lengths = restLengths(rest);
    const char* at = rest + RestHeader;
    // Part 2 (the file) starts after the header plus the subject's and the note's lengths.
    for (int i = 0; i < part; ++i)
        at += lengths[i];
    return QByteArrayView(at, lengths[part]);
}

QByteArrayView Catalogue::utf8(const Row& row, Field f) const
{
    switch (f) {
    case Field::Categoria:
        return m_categories.utf8(row.category);
    case Field::Destinatario:
        return m_addressees.utf8(row.addressee);
    case Field::Oggetto:
        return restPart(row.rest, 0);
    case Field::Note:
        return restPart(row.rest, 1);
    case Field::File:
        return restPart(row.rest, 2);
    }
    return {};
}

Catalogue::Values Catalogue::values(quint32 row) const
{
    Values values;
    for (int i = 0; i < FieldCount; ++i)
        values[i] = utf8(m_rows[row], Field(i)).toByteArray();
    return values;
}

std::vector<QByteArrayView> Catalogue::valuesOf(const Row& row) const
{
    std::vector<QByteArrayView> values;
    for (int i = 0; i < FieldCount; ++i)
        values.push_back(utf8(row, Field(i)));
    return values;
}

// ---- file ----

void Catalogue::open(const QString& path)
{
    m_fileName = path;
    const QFileInfo fi(path);
    m_hadFile = fi.exists();
    // An empty regular file counts as no file: nothing is read, but m_hadFile stays true, so
    // close() will not make a catalogue in its place.
    if (fi.exists() && !(fi.isFile() && fi.size() == 0)) {
        m_file = std::make_unique<StoreFile>(path, catalogueTable());
        load();
    }
}

void Catalogue::load()
{
    std::vector<Row> rows = readRows();
    // The rows are read before the watchers are told, so a read that throws leaves both the
    // watchers and the rows untouched.
    changeRows(Change::Replaced, [&] { m_rows.assign(std::move(rows)); });
}

std::vector<Catalogue::Row> Catalogue::readRows()
{
    std::vector<Row> rows;
    StoreFile::Rows reader = m_file->rows();
    while (reader.next()) {
        const quint32 category = m_categories.intern(reader.text(0));
        const quint32 addressee = m_addressees.intern(reader.text(1));
        rows.push_back(makeRow(category, addressee, reader.text(2), reader.text(3), reader.text(4),
                               reader.rowId()));
    }
    sortRows(rows);
    return rows;
}

void Catalogue::sortRows(std::vector<Row>& rows)
{
    // The file keeps records in the order they were stored. There are few categories and many
    // records, so each record goes straight to its category's place (a counting sort): one
    // pass, and records of a category keep the order they were stored in.
    const std::vector<quint32> rank = m_categories.ranks();
    if (rank.empty())
        return;
    // Counting sort: place[r + 1] counts the rows of rank r, and the running sum turns place[r]
    // into the first slot for rank r. Ranks 1, 0, 1 give counts 0, 1, 2 and sums 0, 1, 3, so the
    // rows land at 1, 0, 2.
    std::vector<size_t> place(*std::max_element(rank.begin(), rank.end()) + 2, 0);
    for (const Row& row : rows)
        ++place[rank[row.category] + 1];
    for (size_t r = 1; r < place.size(); ++r)
        place[r] += place[r - 1];
    std::vector<Row> sorted(rows.size());
    for (const Row& row : rows)
        sorted[place[rank[row.category]]++] = row;
    rows.swap(sorted);
}

void Catalogue::close()
{
    m_file.reset();
    if (!m_fileName.isEmpty() && m_readOnly.isEmpty() && !m_hadFile &&
        !QFileInfo::exists(m_fileName))
        StoreFile::create(m_fileName, catalogueTable());
}

void Catalogue::reload()
{
    if (!m_file)
        return;
    // The text of the records read before goes once nothing looks at it any more: the watchers
    // still read theirs while they are told.
    TextArena previous = std::exchange(m_text, TextArena());
    std::vector<Row> rows;
    try {
        rows = readRows();
    } catch (...) {
        m_text = std::move(previous);
        throw;
    }
    changeRows(Change::Reloaded, [&] { m_rows.assign(std::move(rows)); });
}

bool Catalogue::reloadIfChanged()
{
    if (!m_file || !m_file->changedElsewhere())
        return false;
    reload();
    return true;
}

// The file changes go to; made on the first change when there was none (or an empty one).
// Throws AppError while the catalogue is only viewed.
StoreFile* Catalogue::file()
{
    // No name means a catalogue kept in memory only: callers get null and number the rows
    // themselves.
    if (m_fileName.isEmpty())
        return nullptr;
    if (!m_readOnly.isEmpty())
        throw AppError(Messages::both(Messages::Id::CannotWriteFile)
                           .arg(QDir::toNativeSeparators(m_fileName), m_readOnly));
    if (!m_file) {
        // After this, m_hadFile is true, so close() never makes a second file over this one.
        m_file = StoreFile::openOrCreate(m_fileName, catalogueTable());
        m_hadFile = true;
    }
    return m_file.get();
}

// ---- finding rows ----

std::optional<quint32> Catalogue::indexOfSame(quint32 category, qint64 rowId,
                                              const Values& values) const
{
    const auto holds = [&](const Row& row) {
        // Field 0 is not compared here; instead, the row must have the same category id, which is
        // checked below.
        for (int f = 1; f < FieldCount; ++f)
            if (utf8(row, Field(f)) != values[f])
                return false;
        return true;
    };
    std::optional<quint32> found;
    // Starts at the first row of the category's collation group; rows of other ids that collate
    // equal lie in the same group and are skipped.
    for (size_t i = placeInOrder(category, std::numeric_limits<qint64>::min());
         i < m_rows.size() && m_categories.compare(m_rows[i].category, category) == 0; ++i) {
        if (m_rows[i].category != category || !holds(m_rows[i]))
            continue;
        if (m_rows[i].rowId == rowId)
            return quint32(i);
        if (!found)
            found = quint32(i);
    }
    return found;
}

size_t Catalogue::placeInOrder(quint32 category, qint64 rowId) const
{
    size_t low = 0;
    size_t high = m_rows.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        const int order = m_categories.compare(category, m_rows[mid].category);
        // A lower bound on (category order, row id): it finds the first row not before the pair,
        // so a new row goes after rows with smaller ids, and rowId = min gives the group's first
        // row.
        if (order < 0 || (order == 0 && rowId <= m_rows[mid].rowId))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

std::optional<quint32> Catalogue::indexOfRow(quint32 category, qint64 rowId) const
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
    // A row not found in its category's group is looked for among all rows, whatever category they
    // hold.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].rowId == rowId)
            return quint32(i);
    return std::nullopt;
}

// ---- one record ----

void Catalogue::finishEdits()
{
    if (m_finishEdits)
        m_finishEdits();
}

quint32 Catalogue::add(const Values& values)
{
    // The file first: when it refuses the record, nothing changes here.
    qint64 rowId = ++m_memoryRowId;
    if (StoreFile* f = file())
        rowId = f->insert({values[0], values[1], values[2], values[3], values[4]});
    return putRow(rowFrom(values, rowId));
}

void Catalogue::replace(quint32 ri, const Values& values)
{
    const qint64 rowId = m_rows[ri].rowId;
    if (StoreFile* f = file())
        f->update(rowId, valuesOf(m_rows[ri]),
                  {values[0], values[1], values[2], values[3], values[4]});
    // The new row's text is copied into the arena before the old row's text is released and the
    // row taken out. It then goes back in at its sorted place, which differs when the category
    // changed.
    Row row = rowFrom(values, rowId);
    dropText(m_rows[ri]);
    takeRow(ri);
    putRow(row);
    // Compacting comes after the old row is gone, so its dead text is not copied.
    compactText();
}

void Catalogue::remove(quint32 ri)
{
    if (StoreFile* f = file())
        f->remove(m_rows[ri].rowId, valuesOf(m_rows[ri]));
    dropText(m_rows[ri]);
    takeRow(ri);
    compactText();
}

void Catalogue::setFile(const RecordRef& record, const QString& path)
{
    // An unfinished edit is finished before the record is looked up, so the lookup sees the rows
    // as they are after it.
    finishEdits();
    const std::optional<quint32> ri = indexOfRow(record.category, record.rowId);
    if (!ri)
        return;
    Values values = this->values(*ri);
    values[fieldIndex(Field::File)] = RecordRules::storedValue(Field::File, path).toUtf8();
    replace(*ri, values);
}

quint32 Catalogue::putRow(Row row)
{
    // The watchers are told the index the row will have before it is inserted, and again after.
    const quint32 pos = quint32(placeInOrder(row.category, row.rowId));
    for (CatalogueWatcher* w : m_watchers)
        w->beforeInsert(pos, row);
    m_rows.insert(pos, row);
    for (CatalogueWatcher* w : m_watchers)
        w->afterInsert(pos);
    return pos;
}

void Catalogue::takeRow(quint32 ri)
{
    for (CatalogueWatcher* w : m_watchers)
        w->beforeRemove(ri);
    m_rows.erase(ri);
    for (CatalogueWatcher* w : m_watchers)
        w->afterRemove(ri);
}

void Catalogue::changeRows(Change change, const std::function<void()>& apply)
{
    for (CatalogueWatcher* w : m_watchers)
        w->beforeChange(change);
    // apply runs between the two rounds of calls; if it throws, afterChange is not called.
    apply();
    for (CatalogueWatcher* w : m_watchers)
        w->afterChange(change);
}
