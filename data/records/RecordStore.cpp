#include "data/records/RecordStore.h"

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
    static const StoreTable table = [] {
        StoreTable t{"records", {}};
        for (const FieldInfo& f : Fields)
            t.columns.push_back({f.name, "TEXT"});
        return t;
    }();
    return table;
}

} // namespace

RecordStore::RecordStore(QObject* parent) : QObject(parent)
{
    for (int i = 0; i < FieldCount; ++i)
        m_labels[i] = QString::fromUtf8(Fields[i].label);
}

RecordStore::~RecordStore()
{
    cancelFind();
    m_findThreads.waitForDone();
}

// ---- rows ----

RecordStore::Row RecordStore::makeRow(quint32 category, quint32 addressee, QByteArrayView subject,
                                      QByteArrayView note, QByteArrayView file, qint64 rowId)
{
    const quint32 lengths[3] = {quint32(subject.size()), quint32(note.size()),
                                quint32(file.size())};
    char* rest =
        m_text.allocate(sizeof lengths + size_t(subject.size() + note.size() + file.size()));
    char* out = rest;
    std::memcpy(out, lengths, sizeof lengths);
    out += sizeof lengths;
    for (QByteArrayView part : {subject, note, file}) {
        if (!part.isEmpty())
            std::memcpy(out, part.data(), size_t(part.size()));
        out += part.size();
    }
    return Row{category, addressee, rest, rowId};
}

size_t RecordStore::restSize(const char* rest)
{
    const std::array<quint32, 3> lengths = restLengths(rest);
    return RestHeader + lengths[0] + lengths[1] + lengths[2];
}

void RecordStore::dropText(const Row& row)
{
    m_text.release(restSize(row.rest));
}

// What changes and deletes left is given back: the text in use is copied into a new arena and
// the old one goes. Searches read the text they were given, so one under way is stopped first
// and started again over the new text.
void RecordStore::compactText()
{
    if (!m_text.worthCompacting())
        return;
    const bool searching = m_findJob != nullptr;
    cancelFind();
    m_findThreads.waitForDone();
    TextArena fresh;
    const auto copy = [&fresh](const char* rest) {
        const size_t size = restSize(rest);
        char* to = fresh.allocate(size);
        std::memcpy(to, rest, size);
        return to;
    };
    m_rows.forEachRow([&](Row& row) { row.rest = copy(row.rest); });
    if (m_editing)
        m_editing->rest = copy(m_editing->rest);
    m_text = std::move(fresh);
    if (searching)
        startFind(FindQuery(m_findText));
}

std::array<quint32, 3> RecordStore::restLengths(const char* rest)
{
    std::array<quint32, 3> lengths;
    std::memcpy(lengths.data(), rest, RestHeader);
    return lengths;
}

QByteArrayView RecordStore::restPart(const char* rest, int part)
{
    const std::array<quint32, 3> lengths = restLengths(rest);
    const char* at = rest + RestHeader;
    for (int i = 0; i < part; ++i)
        at += lengths[i];
    return QByteArrayView(at, lengths[part]);
}

QByteArrayView RecordStore::utf8(const Row& row, Field f) const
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

QString RecordStore::valueOf(quint32 rowIndex, Field f) const
{
    return QString::fromUtf8(utf8(m_rows[rowIndex], f));
}

QString RecordStore::valueStart(int row, Field f, int maxChars) const
{
    const QByteArrayView bytes = utf8(m_rows[rowIndex(row)], f);
    // No character takes more than four bytes: these hold the first maxChars whole, and a
    // character cut at the end falls beyond them.
    const qsizetype enough = qsizetype(maxChars) * 4;
    if (bytes.size() <= enough)
        return QString::fromUtf8(bytes).left(maxChars);
    return QString::fromUtf8(bytes.first(enough)).left(maxChars);
}

// ---- file ----

void RecordStore::open(const QString& path)
{
    m_fileName = path;
    const QFileInfo fi(path);
    m_hadFile = fi.exists();
    if (fi.exists() && !(fi.isFile() && fi.size() == 0)) {
        m_file = std::make_unique<StoreFile>(path, catalogueTable());
        load();
    }
}

void RecordStore::load()
{
    std::vector<Row> rows = readRows();
    emit aboutToReset();
    m_rows.assign(std::move(rows));
    m_current = m_rows.size() == 0 ? -1 : 0;
    emit wasReset();
    emit currentChanged();
}

std::vector<RecordStore::Row> RecordStore::readRows()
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

void RecordStore::sortRows(std::vector<Row>& rows)
{
    // The file keeps records in the order they were stored. There are few categories and many
    // records, so each record goes straight to its category's place (a counting sort): one
    // pass, and records of a category keep the order they were stored in.
    const std::vector<quint32> rank = m_categories.ranks();
    if (rank.empty())
        return;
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

void RecordStore::close()
{
    m_pending.reset();
    m_editing.reset();
    m_file.reset();
    if (!m_fileName.isEmpty() && m_readOnly.isEmpty() && !m_hadFile &&
        !QFileInfo::exists(m_fileName))
        StoreFile::create(m_fileName, catalogueTable());
}

void RecordStore::reload()
{
    if (!m_file)
        return;
    const std::optional<Row> current = m_current >= 0 && m_current < count()
                                           ? std::optional(m_rows[rowIndex(m_current)])
                                           : std::nullopt;
    // The text of the records read before goes once nothing looks at it any more; until then
    // `current` and the record being edited still show theirs.
    TextArena previous = std::exchange(m_text, TextArena());
    std::vector<Row> rows;
    try {
        rows = readRows();
    } catch (...) {
        m_text = std::move(previous);
        throw;
    }
    showAgain([&] {
        m_findThreads.waitForDone(); // a search cancelled may still be reading the old text
        m_rows.assign(std::move(rows));
    });
    if (m_editing) {
        const std::optional<quint32> at = indexOfSame(*m_editing);
        if (at)
            m_editing = m_rows[*at];
        else
            m_editing.reset();
    }
    int place = 0;
    if (current) {
        const std::optional<quint32> at = indexOfSame(*current);
        const size_t ri = at ? *at : placeInOrder(*current);
        place = int(restricted() ? m_visible.placeOf(quint32(ri)) : ri);
    }
    moveTo(std::min(place, count() - 1));
}

bool RecordStore::reloadIfChanged()
{
    if (!m_file || !m_file->changedElsewhere())
        return false;
    reload();
    return true;
}

std::vector<QByteArrayView> RecordStore::valuesOf(const Row& row) const
{
    std::vector<QByteArrayView> values;
    for (int i = 0; i < FieldCount; ++i)
        values.push_back(utf8(row, Field(i)));
    return values;
}

bool RecordStore::sameRecord(const Row& a, const Row& b) const
{
    if (a.category != b.category || a.addressee != b.addressee)
        return false;
    const size_t size = restSize(a.rest);
    return std::memcmp(a.rest, b.rest, RestHeader) == 0 &&
           std::memcmp(a.rest + RestHeader, b.rest + RestHeader, size - RestHeader) == 0;
}

// The row that holds what `row` held: the one with its row id if it still holds that, else the
// first that does (another program's VACUUM gives records other row ids).
std::optional<quint32> RecordStore::indexOfSame(const Row& row) const
{
    std::optional<quint32> found;
    for (size_t i = placeInOrder(
             Row{row.category, row.addressee, row.rest, std::numeric_limits<qint64>::min()});
         i < m_rows.size() && m_categories.compare(m_rows[i].category, row.category) == 0; ++i) {
        if (!sameRecord(m_rows[i], row))
            continue;
        if (m_rows[i].rowId == row.rowId)
            return quint32(i);
        if (!found)
            found = quint32(i);
    }
    return found;
}

// Where a row goes among the records of its category: in the order they were stored, which is
// the order of their row ids, where reading the file again would put it (before a row with its
// own row id).
size_t RecordStore::placeInOrder(const Row& row) const
{
    size_t low = 0;
    size_t high = m_rows.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        const int order = m_categories.compare(row.category, m_rows[mid].category);
        if (order < 0 || (order == 0 && row.rowId <= m_rows[mid].rowId))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// The file changes go to; made on the first change when there was none (or an empty one).
// Throws AppError while the catalogue is only viewed.
StoreFile* RecordStore::file()
{
    if (m_fileName.isEmpty())
        return nullptr;
    if (!m_readOnly.isEmpty())
        throw AppError(Messages::both(Messages::Id::CannotWriteFile)
                           .arg(QDir::toNativeSeparators(m_fileName), m_readOnly));
    if (!m_file) {
        m_file = StoreFile::openOrCreate(m_fileName, catalogueTable());
        m_hadFile = true;
    }
    return m_file.get();
}

// ---- current and pending record ----

QString RecordStore::currentValue(Field f) const
{
    if (m_pending)
        return (*m_pending)[fieldIndex(f)];
    return m_current >= 0 ? value(m_current, f) : QString();
}

void RecordStore::setCurrentRow(int row)
{
    finishPending();
    moveTo(std::clamp(row, -1, count() - 1));
}

void RecordStore::moveTo(int row)
{
    m_current = count() == 0 ? -1 : row;
    emit currentChanged();
}

void RecordStore::insert()
{
    finishPending();
    m_pending.emplace();
    m_editing.reset();
    m_pendingWritten = false;
    emit currentChanged();
}

void RecordStore::post()
{
    if (!m_pending)
        return;
    emit finishing();
    storePending();
    emit currentChanged();
}

void RecordStore::cancel()
{
    if (!m_pending)
        return;
    m_pending.reset();
    m_editing.reset();
    emit discarded();
    emit currentChanged();
}

void RecordStore::setPendingValue(Field f, const QString& value)
{
    if (!m_pending)
        return;
    (*m_pending)[fieldIndex(f)] = RecordRules::storedValue(f, value);
    m_pendingWritten = true;
    emit currentChanged();
}

void RecordStore::finishPending()
{
    if (!m_pending)
        return;
    emit finishing();
    if (m_pendingWritten) {
        storePending();
    } else {
        m_pending.reset();
        m_editing.reset();
    }
}

void RecordStore::storePending()
{
    if (m_editing) {
        storeEdit();
        return;
    }
    const std::array<QByteArray, FieldCount> utf = pendingUtf8();
    // The file first: when it refuses the record, the record stays pending, as typed.
    qint64 rowId = ++m_memoryRowId;
    if (StoreFile* f = file())
        rowId = f->insert({utf[0], utf[1], utf[2], utf[3], utf[4]});
    m_pending.reset();
    putRow(rowFrom(utf, rowId));
}

std::array<QByteArray, FieldCount> RecordStore::pendingUtf8() const
{
    std::array<QByteArray, FieldCount> utf;
    for (int i = 0; i < FieldCount; ++i)
        utf[i] = (*m_pending)[i].toUtf8();
    return utf;
}

RecordStore::Row RecordStore::rowFrom(const std::array<QByteArray, FieldCount>& utf, qint64 rowId)
{
    return makeRow(m_categories.intern(utf[fieldIndex(Field::Categoria)]),
                   m_addressees.intern(utf[fieldIndex(Field::Destinatario)]),
                   utf[fieldIndex(Field::Oggetto)], utf[fieldIndex(Field::Note)],
                   utf[fieldIndex(Field::File)], rowId);
}

void RecordStore::putRow(Row row)
{
    const quint32 pos = quint32(placeInOrder(row));
    noteChange(true, pos, row);

    if (!restricted()) {
        emit aboutToInsertRow(int(pos));
        m_rows.insert(pos, std::move(row));
        emit rowInserted();
        m_current = int(pos);
        return;
    }
    const bool shown = passes(row);
    const int place = int(m_visible.placeOf(pos));
    if (shown)
        emit aboutToInsertRow(place);
    m_rows.insert(pos, std::move(row));
    m_visible.rowInserted(pos, shown);
    if (shown)
        emit rowInserted();
    m_current = shown ? place : std::min(m_current, count() - 1);
}

void RecordStore::takeRow(quint32 ri)
{
    noteChange(false, ri, m_rows[ri]);
    const size_t place = restricted() ? m_visible.placeOf(ri) : ri;
    const bool shown = !restricted() || (place < m_visible.size() && m_visible.row(place) == ri);
    if (shown)
        emit aboutToRemoveRow(int(place));
    m_rows.erase(ri);
    if (restricted())
        m_visible.rowRemoved(ri);
    if (shown)
        emit rowRemoved();
}

// ---- navigation ----

void RecordStore::first()
{
    finishPending();
    moveTo(0);
}

void RecordStore::prior()
{
    finishPending();
    moveTo(std::max(m_current - 1, 0));
}

void RecordStore::next()
{
    finishPending();
    moveTo(std::min(m_current + 1, count() - 1));
}

void RecordStore::last()
{
    finishPending();
    moveTo(count() - 1);
}

void RecordStore::deleteCurrent()
{
    if (m_pending) {
        cancel();
        return;
    }
    if (m_current < 0)
        return;
    const quint32 ri = rowIndex(m_current);
    if (StoreFile* f = file())
        f->remove(m_rows[ri].rowId, valuesOf(m_rows[ri]));
    dropText(m_rows[ri]);
    takeRow(ri);
    compactText();
    moveTo(std::min(m_current, count() - 1));
}

void RecordStore::setDisplayLabel(Field f, const QString& label)
{
    if (m_labels[fieldIndex(f)] == label)
        return;
    m_labels[fieldIndex(f)] = label;
    emit displayLabelChanged(f);
}
