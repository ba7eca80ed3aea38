#include "data/RecordStore.h"

#include "data/AppError.h"
#include "data/StoreFile.h"

#include <QFileInfo>
#include <QSemaphore>
#include <algorithm>
#include <atomic>
#include <cstring>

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

// A search on a worker thread, over its own copy of what it reads: the rows (small), the names
// (sharing their bytes) and the arena's text, whose bytes never move and stay while the store
// lives, deleted records' included.
struct RecordStore::FindJob {
    static constexpr size_t Chunk = 4096;     // rows searched between looks at `cancelled`
    static constexpr size_t PartRows = 65536; // fewer rows than this are not worth a second thread
    static constexpr size_t Ahead = 8;        // rows whose text is fetched ahead of the search

    FindQuery query;
    std::vector<FindEntry> rows;
    std::vector<quint32> rowIndex; // the row of each entry, unless they are all the rows
    std::vector<QByteArray> categories;
    std::vector<QByteArray> addressees;
    std::atomic<bool> cancelled = false;
    // The rows are searched in parts, each on a thread of its own; the last part to end says so.
    std::vector<RowSpans> found;
    std::atomic<int> partsRunning = 0;
    QSemaphore done;

    void run(size_t part);
    RowSpans result();
};

// The rows are in category order, not in the order their text was stored: without fetching
// ahead, the search would wait for memory at every row.
void RecordStore::FindJob::run(size_t part)
{
    const size_t from = rows.size() * part / found.size();
    const size_t to = rows.size() * (part + 1) / found.size();
    const std::vector<FindWord>& words = query.words();
    // names are few and shared by many records: each is searched once
    std::vector<std::vector<char>> inCategory(words.size());
    std::vector<std::vector<char>> inAddressee(words.size());
    for (size_t w = 0; w < words.size(); ++w) {
        for (const QByteArray& name : categories)
            inCategory[w].push_back(words[w].foundIn(name));
        for (const QByteArray& name : addressees)
            inAddressee[w].push_back(words[w].foundIn(name));
    }
    for (size_t i = from; i < to; ++i) {
        if ((i - from) % Chunk == 0 && cancelled.load(std::memory_order_relaxed))
            return;
        if (i + Ahead < to)
            prefetchForFind(rows[i + Ahead].rest);
        const FindEntry& e = rows[i];
        bool all = true;
        for (size_t w = 0; w < words.size() && all; ++w)
            all = inCategory[w][e.category] || inAddressee[w][e.addressee] ||
                  words[w].foundInParts(e.rest + RestHeader, restLengths(e.rest));
        if (all)
            found[part].append(rowIndex.empty() ? quint32(i) : rowIndex[i], 1);
    }
}

RowSpans RecordStore::FindJob::result()
{
    RowSpans all = std::move(found[0]);
    for (size_t p = 1; p < found.size(); ++p)
        for (const RowSpans::Run& run : found[p].runs())
            all.append(run.first, run.count);
    return all;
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
    if (fi.exists() && !(fi.isFile() && fi.size() == 0)) {
        m_file = std::make_unique<StoreFile>(path, catalogueTable());
        load();
    }
}

void RecordStore::load()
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
    emit aboutToReset();
    m_rows.assign(std::move(rows));
    m_current = m_rows.size() == 0 ? -1 : 0;
    emit wasReset();
    emit currentChanged();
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
    m_file.reset();
    if (!m_fileName.isEmpty() && !QFileInfo::exists(m_fileName))
        StoreFile::create(m_fileName, catalogueTable());
}

// The file changes go to; made on the first change when there was none (or an empty one).
StoreFile* RecordStore::file()
{
    if (m_fileName.isEmpty())
        return nullptr;
    if (!m_file)
        m_file = StoreFile::openOrCreate(m_fileName, catalogueTable());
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
    emit discarded();
    emit currentChanged();
}

void RecordStore::setPendingValue(Field f, const QString& value)
{
    if (!m_pending)
        return;
    (*m_pending)[fieldIndex(f)] = fieldValue(f, value);
    m_pendingWritten = true;
    emit currentChanged();
}

void RecordStore::finishPending()
{
    if (!m_pending)
        return;
    emit finishing();
    if (m_pendingWritten)
        storePending();
    else
        m_pending.reset();
}

void RecordStore::storePending()
{
    std::array<QByteArray, FieldCount> utf;
    for (int i = 0; i < FieldCount; ++i)
        utf[i] = (*m_pending)[i].toUtf8();
    // The file first: when it refuses the record, the record stays pending, as typed.
    qint64 rowId = 0;
    if (StoreFile* f = file())
        rowId = f->insert({utf[0], utf[1], utf[2], utf[3], utf[4]});
    m_pending.reset();
    Row row = makeRow(m_categories.intern(utf[fieldIndex(Field::Categoria)]),
                      m_addressees.intern(utf[fieldIndex(Field::Destinatario)]),
                      utf[fieldIndex(Field::Oggetto)], utf[fieldIndex(Field::Note)],
                      utf[fieldIndex(Field::File)], rowId);
    // after the records of the same category: those keep the order they were stored in
    size_t low = 0;
    size_t high = m_rows.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (m_categories.compare(row.category, m_rows[mid].category) < 0)
            high = mid;
        else
            low = mid + 1;
    }
    const quint32 pos = quint32(low);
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
        f->remove(m_rows[ri].rowId);
    noteChange(false, ri, m_rows[ri]);
    emit aboutToRemoveRow(m_current);
    m_rows.erase(ri);
    if (restricted())
        m_visible.rowRemoved(ri);
    emit rowRemoved();
    moveTo(std::min(m_current, count() - 1));
}

// ---- filter ----

std::optional<RecordStore::Filter> RecordStore::parseFilter(const QString& expression)
{
    const QString text = expression.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const auto invalid = [&] {
        return AppError(QStringLiteral("Invalid filter \"%1\"").arg(expression));
    };
    const qsizetype close = text.indexOf(u']');
    if (!text.startsWith(u'[') || close < 0)
        throw invalid();
    const QString name = text.mid(1, close - 1);
    const auto field = std::find_if(Fields.begin(), Fields.end(), [&](const FieldInfo& fi) {
        return name.compare(QString::fromUtf8(fi.name), Qt::CaseInsensitive) == 0;
    });
    const QString rest = text.mid(close + 1).trimmed();
    if (field == Fields.end() || !rest.startsWith(u'='))
        throw invalid();
    const QString quotedConstant = rest.mid(1).trimmed();
    if (quotedConstant.size() < 2 || !quotedConstant.startsWith(u'\'') ||
        !quotedConstant.endsWith(u'\''))
        throw invalid();
    const QString inner = quotedConstant.mid(1, quotedConstant.size() - 2);
    QString constant;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\'') {
            if (i + 1 >= inner.size() || inner[i + 1] != u'\'')
                throw invalid();
            ++i;
        }
        constant += inner[i];
    }
    Filter filter{Field(field - Fields.begin()), {}, true};
    if (constant.size() >= 2 && constant.endsWith(u'*')) {
        constant.chop(1);
        filter.exact = false;
    }
    filter.prefix = constant.toUtf8();
    return filter;
}

bool RecordStore::passes(const Row& row) const
{
    if (m_finding)
        return foundBy(m_findShown, row);
    if (!m_filter)
        return true;
    return m_filter->matches(utf8(row, m_filter->field));
}

void RecordStore::applyFilter()
{
    m_visible.clear();
    if (!m_filter) {
        m_visible.append(0, quint32(m_rows.size()));
        return;
    }
    if (m_filter->field == Field::Categoria) {
        showCategoriesThatPass();
        return;
    }
    quint32 index = 0;
    for (const std::vector<Row>& block : m_rows.blocks())
        for (const Row& row : block) {
            if (passes(row))
                m_visible.append(index, 1);
            ++index;
        }
}

// The rows are in category order, so the categories that pass make runs of rows found by
// binary search: the cost follows the number of categories, not of records.
void RecordStore::showCategoriesThatPass()
{
    const std::vector<quint32> rank = m_categories.ranks();
    struct Group {
        bool any = false;
        bool all = true;
    };
    std::vector<Group> groups(rank.empty() ? 0 : *std::max_element(rank.begin(), rank.end()) + 1);
    for (quint32 id = 0; id < m_categories.size(); ++id) {
        const bool pass = m_filter->matches(m_categories.utf8(id));
        groups[rank[id]].any |= pass;
        groups[rank[id]].all &= pass;
    }
    // the first row whose category ranks at or after r
    const auto firstAtOrAfter = [&](quint32 r) {
        size_t low = 0;
        size_t high = m_rows.size();
        while (low < high) {
            const size_t mid = (low + high) / 2;
            if (rank[m_rows[mid].category] < r)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    };
    for (quint32 r = 0; r < groups.size(); ++r) {
        if (!groups[r].any)
            continue;
        const size_t from = firstAtOrAfter(r);
        const size_t to = firstAtOrAfter(r + 1);
        if (groups[r].all) {
            m_visible.append(quint32(from), quint32(to - from));
            continue;
        }
        // names the collation holds equal but that do not all pass: row by row
        for (size_t i = from; i < to; ++i)
            if (passes(m_rows[i]))
                m_visible.append(quint32(i), 1);
    }
}

void RecordStore::setFiltered(bool on)
{
    const auto filter = on ? parseFilter(m_filterText) : std::nullopt;
    finishPending();
    if (on) {
        cancelFind();
        m_finding = false;
        m_findShown = {};
        m_findText.clear();
    }
    emit aboutToReset();
    m_filtered = on;
    m_filter = filter;
    m_filterInForce = on ? m_filterText : QString();
    if (on)
        applyFilter();
    else if (!m_finding) // turning off a filter that was not on leaves a find alone
        m_visible.clear();
    emit wasReset();
    moveTo(0);
}

void RecordStore::setFilter(const QString& expression)
{
    if (!m_filtered) {
        m_filterText = expression;
        return;
    }
    const auto filter = parseFilter(expression);
    m_filterText = expression;
    finishPending();
    if (expression != m_filterInForce) {
        emit aboutToReset();
        m_filter = filter;
        m_filterInForce = expression;
        applyFilter();
        emit wasReset();
    }
    moveTo(0);
}

void RecordStore::setDisplayLabel(Field f, const QString& label)
{
    if (m_labels[fieldIndex(f)] == label)
        return;
    m_labels[fieldIndex(f)] = label;
    emit displayLabelChanged(f);
}

// ---- find ----

bool RecordStore::foundBy(const FindQuery& query, const Row& row) const
{
    return std::all_of(query.words().begin(), query.words().end(), [&](const FindWord& w) {
        return w.foundIn(m_categories.utf8(row.category)) ||
               w.foundIn(m_addressees.utf8(row.addressee)) ||
               w.foundInParts(row.rest + RestHeader, restLengths(row.rest));
    });
}

void RecordStore::setFindText(const QString& text)
{
    FindQuery query(text);
    finishPending();
    m_findText = text;
    if (query.isEmpty()) {
        cancelFind();
        if (m_finding) {
            emit aboutToReset();
            m_finding = false;
            m_findShown = {};
            m_visible.clear();
            emit wasReset();
            moveTo(0);
        }
        emit findFinished();
        return;
    }
    if (m_filtered) {
        emit aboutToReset();
        m_filtered = false;
        m_filter.reset();
        m_filterInForce.clear();
        m_visible.clear();
        emit wasReset();
        moveTo(0);
    }
    if (m_findJob && m_findJob->query == query)
        return; // the same words are being searched for
    if (m_finding && query == m_findShown) {
        cancelFind();
        emit findFinished();
        return;
    }
    startFind(std::move(query));
}

void RecordStore::startFind(FindQuery query)
{
    cancelFind();
    auto job = std::make_shared<FindJob>();
    // typing on: only the records found already can still be found
    const bool narrowing = m_finding && query.narrows(m_findShown);
    job->query = std::move(query);
    // the buffers of the last search shown: fresh memory costs a page fault every few rows
    job->rows = std::move(m_findSpare.rows);
    job->rowIndex = std::move(m_findSpare.rowIndex);
    job->rows.clear();
    job->rowIndex.clear();
    const auto entry = [](const Row& r) { return FindEntry{r.rest, r.category, r.addressee}; };
    if (narrowing) {
        job->rows.reserve(m_visible.size());
        job->rowIndex.reserve(m_visible.size());
        // the runs are in order: walk the blocks alongside
        const std::vector<std::vector<Row>>& blocks = m_rows.blocks();
        size_t block = 0;
        size_t blockStart = 0;
        for (const RowSpans::Run& run : m_visible.runs())
            for (quint32 r = run.first; r < run.first + run.count; ++r) {
                while (r >= blockStart + blocks[block].size())
                    blockStart += blocks[block++].size();
                job->rows.push_back(entry(blocks[block][r - blockStart]));
                job->rowIndex.push_back(r);
            }
    } else {
        job->rows.reserve(m_rows.size());
        for (const std::vector<Row>& block : m_rows.blocks())
            for (const Row& row : block)
                job->rows.push_back(entry(row));
    }
    job->categories = m_categories.names();
    job->addressees = m_addressees.names();
    m_findChanges.clear();
    m_findJob = job;
    const size_t parts = std::clamp<size_t>(job->rows.size() / FindJob::PartRows, 1,
                                            size_t(std::max(m_findThreads.maxThreadCount(), 1)));
    job->found.resize(parts);
    job->partsRunning = int(parts);
    for (size_t part = 0; part < parts; ++part)
        m_findThreads.start([this, job, part] {
            job->run(part);
            if (--job->partsRunning > 0)
                return;
            job->done.release();
            QMetaObject::invokeMethod(
                this, [this, job] { findDone(job); }, Qt::QueuedConnection);
        });
}

void RecordStore::cancelFind()
{
    if (m_findJob)
        m_findJob->cancelled = true;
    m_findJob.reset();
    m_findChanges.clear();
}

void RecordStore::noteChange(bool inserted, quint32 row, const Row& record)
{
    if (m_findJob)
        m_findChanges.push_back({inserted, row, record});
}

void RecordStore::findDone(const std::shared_ptr<FindJob>& job)
{
    if (job == m_findJob) // not cancelled, not shown yet by waitForFind
        showFound(*job);
}

void RecordStore::waitForFind()
{
    if (!m_findJob)
        return;
    const std::shared_ptr<FindJob> job = m_findJob;
    job->done.acquire();
    showFound(*job);
}

void RecordStore::showFound(FindJob& job)
{
    m_findJob.reset();
    // the search saw the rows as they were when it started
    RowSpans found = job.result();
    m_findSpare.rows = std::move(job.rows);
    m_findSpare.rowIndex = std::move(job.rowIndex);
    for (const RowChange& c : m_findChanges) {
        if (c.inserted)
            found.rowInserted(c.row, foundBy(job.query, c.record));
        else
            found.rowRemoved(c.row);
    }
    m_findChanges.clear();
    emit aboutToReset();
    m_finding = true;
    m_findShown = std::move(job.query);
    m_visible = std::move(found);
    emit wasReset();
    moveTo(0);
    emit findFinished();
}
