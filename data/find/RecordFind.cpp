// The catalogue in view: the records that hold every word of a find.
#include "data/find/RecordView.h"

#include <QSemaphore>
#include <atomic>

// A search on a worker thread, over its own copy of what it reads: the rows (small), the names
// (sharing their bytes) and the catalogue's text, whose bytes never move and stay, deleted
// records' included, until the catalogue moves or drops its text, which it tells the view first.
struct RecordView::FindJob {
    static constexpr size_t Chunk = 4096; // rows searched between looks at `cancelled`
    static constexpr size_t Ahead = 8;    // rows whose text is fetched ahead of the search

    FindQuery query;
    std::vector<FindEntry> rows;
    std::vector<quint32> rowIndex; // the row of each entry, unless they are all the rows
    std::vector<QByteArray> categories;
    std::vector<QByteArray> addressees;
    std::atomic<bool> cancelled = false;
    FindProbe* probe = nullptr;
    // what the files' text holds of the words, looked up before the rows are searched
    ContentSearch content;
    std::shared_ptr<const ContentHits> hits;
    // The rows are searched in parts, each on a thread of its own; the last part to end says so.
    std::vector<RowSpans> found;
    std::vector<RowSpans> foundByContent;
    std::atomic<int> partsRunning = 0;
    QSemaphore done;

    void run(size_t part);
    static RowSpans joined(std::vector<RowSpans>& parts);
};

namespace {
// Whether each word is in the record's fields or in its file's text, given that not all of them
// are in its fields.
template <class InFields>
bool inFieldsOrText(const char* rest, const ContentHits& hits, size_t words, InFields inFields)
{
    const quint64 inText = hits.wordsIn(Catalogue::restPart(rest, 2));
    if (inText == 0)
        return false;
    for (size_t w = 0; w < words; ++w)
        if (!(inText >> w & 1) && !inFields(w))
            return false;
    return true;
}
} // namespace

// The rows are in category order, not in the order their text was stored: without fetching
// ahead, the search would wait for memory at every row.
void RecordView::FindJob::run(size_t part)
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
    if (probe) {
        ++probe->parts;
        QReadLocker pass(&probe->gate);
    }
    size_t i = from;
    for (; i < to; ++i) {
        if ((i - from) % Chunk == 0 && cancelled.load(std::memory_order_relaxed))
            break;
        if (i + Ahead < to)
            prefetchForFind(rows[i + Ahead].rest);
        const FindEntry& e = rows[i];
        bool all = true;
        for (size_t w = 0; w < words.size() && all; ++w)
            all = inCategory[w][e.category] || inAddressee[w][e.addressee] ||
                  words[w].foundInParts(e.rest + Catalogue::RestHeader,
                                        Catalogue::restLengths(e.rest));
        const quint32 row = rowIndex.empty() ? quint32(i) : rowIndex[i];
        if (all)
            found[part].append(row, 1);
        else if (hits && !hits->isEmpty() &&
                 inFieldsOrText(e.rest, *hits, words.size(), [&](size_t w) {
                     return inCategory[w][e.category] || inAddressee[w][e.addressee] ||
                            words[w].foundInParts(e.rest + Catalogue::RestHeader,
                                                  Catalogue::restLengths(e.rest));
                 }))
            foundByContent[part].append(row, 1);
    }
    if (probe)
        probe->rowsSearched += i - from;
}

RowSpans RecordView::FindJob::joined(std::vector<RowSpans>& parts)
{
    RowSpans all = std::move(parts[0]);
    for (size_t p = 1; p < parts.size(); ++p)
        for (const RowSpans::Run& run : parts[p].runs())
            all.append(run.first, run.count);
    return all;
}

// ---- find ----

bool RecordView::foundBy(const FindQuery& query, const Row& row) const
{
    return std::all_of(query.words().begin(), query.words().end(), [&](const FindWord& w) {
        return w.foundIn(m_catalogue.categories().utf8(row.category)) ||
               w.foundIn(m_catalogue.addressees().utf8(row.addressee)) ||
               w.foundInParts(row.rest + Catalogue::RestHeader, Catalogue::restLengths(row.rest));
    });
}

bool RecordView::foundByContent(const FindQuery& query, const Row& row) const
{
    if (!m_hitsShown || m_hitsShown->isEmpty() || query.isEmpty())
        return false;
    const std::vector<FindWord>& words = query.words();
    return inFieldsOrText(row.rest, *m_hitsShown, words.size(), [&](size_t w) {
        return words[w].foundIn(m_catalogue.categories().utf8(row.category)) ||
               words[w].foundIn(m_catalogue.addressees().utf8(row.addressee)) ||
               words[w].foundInParts(row.rest + Catalogue::RestHeader,
                                     Catalogue::restLengths(row.rest));
    });
}

void RecordView::setFindText(const QString& text)
{
    FindQuery query(text);
    finishEdits();
    m_findText = text;
    if (query.isEmpty()) {
        cancelFind();
        if (m_finding) {
            emit aboutToReset();
            m_finding = false;
            m_findShown = {};
            m_hitsShown.reset();
            m_visible.clear();
            m_byContent.clear();
            emit wasReset();
            emit restarted();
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
        emit restarted();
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

namespace {
// The rows of both lists, in order.
std::vector<quint32> merged(const RowSpans& a, const RowSpans& b)
{
    const auto rows = [](const RowSpans& spans) {
        std::vector<quint32> out;
        out.reserve(spans.size());
        for (const RowSpans::Run& run : spans.runs())
            for (quint32 r = run.first; r < run.first + run.count; ++r)
                out.push_back(r);
        return out;
    };
    const std::vector<quint32> first = rows(a);
    const std::vector<quint32> second = rows(b);
    std::vector<quint32> all;
    all.reserve(first.size() + second.size());
    std::merge(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(all));
    return all;
}
} // namespace

void RecordView::startFind(FindQuery query)
{
    cancelFind();
    auto job = std::make_shared<FindJob>();
    const bool withText = m_contentSearch && query.words().size() <= ContentHits::MaxWords;
    // typing on: only the records found already can still be found (by the files' text too, as
    // long as each word only grows at its end)
    const bool narrowing =
        m_finding && query.narrows(m_findShown) && (!withText || query.extends(m_findShown));
    job->query = std::move(query);
    // the buffers of the last search shown: fresh memory costs a page fault every few rows
    job->rows = std::move(m_findSpare.rows);
    job->rowIndex = std::move(m_findSpare.rowIndex);
    job->rows.clear();
    job->rowIndex.clear();
    const auto entry = [](const Row& r) { return FindEntry{r.rest, r.category, r.addressee}; };
    if (narrowing) {
        const std::vector<quint32> shown = merged(m_visible, m_byContent);
        job->rows.reserve(shown.size());
        job->rowIndex.reserve(shown.size());
        // the rows are in order: walk the blocks alongside
        const std::vector<std::vector<Row>>& blocks = m_catalogue.rows().blocks();
        size_t block = 0;
        size_t blockStart = 0;
        for (const quint32 r : shown) {
            while (r >= blockStart + blocks[block].size())
                blockStart += blocks[block++].size();
            job->rows.push_back(entry(blocks[block][r - blockStart]));
            job->rowIndex.push_back(r);
        }
    } else {
        job->rows.reserve(m_catalogue.size());
        for (const std::vector<Row>& block : m_catalogue.rows().blocks())
            for (const Row& row : block)
                job->rows.push_back(entry(row));
    }
    job->probe = m_findProbe;
    job->categories = m_catalogue.categories().names();
    job->addressees = m_catalogue.addressees().names();
    m_findChanges.clear();
    m_findJob = job;
    if (!withText) {
        startParts(job);
        return;
    }
    // the files' text first (a few milliseconds), then the rows
    job->content = m_contentSearch;
    m_findThreads.start([this, job] {
        if (job->cancelled.load())
            return;
        job->hits = std::make_shared<const ContentHits>(job->content(job->query.contentWords()));
        startParts(job);
    });
}

// Called on the view's thread or on a search's own.
void RecordView::startParts(const std::shared_ptr<FindJob>& job)
{
    const size_t parts = std::clamp<size_t>(job->rows.size() / m_findPartRows, 1,
                                            size_t(std::max(m_findThreads.maxThreadCount(), 1)));
    job->found.resize(parts);
    job->foundByContent.resize(parts);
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

void RecordView::cancelFind()
{
    if (m_findJob)
        m_findJob->cancelled = true;
    m_findJob.reset();
    m_findChanges.clear();
}

void RecordView::noteChange(bool inserted, quint32 row, const Row& record)
{
    if (m_findJob)
        m_findChanges.push_back({inserted, row, record});
}

void RecordView::findDone(const std::shared_ptr<FindJob>& job)
{
    if (job == m_findJob) // not cancelled, not shown yet by waitForFind
        showFound(*job);
}

void RecordView::waitForFind()
{
    if (!m_findJob)
        return;
    const std::shared_ptr<FindJob> job = m_findJob;
    job->done.acquire();
    showFound(*job);
}

void RecordView::showFound(FindJob& job)
{
    m_findJob.reset();
    // the search saw the rows as they were when it started
    RowSpans found = FindJob::joined(job.found);
    RowSpans byContent = FindJob::joined(job.foundByContent);
    m_hitsShown = job.hits;
    m_findSpare.rows = std::move(job.rows);
    m_findSpare.rowIndex = std::move(job.rowIndex);
    for (const RowChange& c : m_findChanges) {
        if (c.inserted) {
            const bool byFields = foundBy(job.query, c.record);
            found.rowInserted(c.row, byFields);
            byContent.rowInserted(c.row, !byFields && foundByContent(job.query, c.record));
        } else {
            found.rowRemoved(c.row);
            byContent.rowRemoved(c.row);
        }
    }
    m_findChanges.clear();
    emit aboutToReset();
    m_finding = true;
    m_findShown = std::move(job.query);
    m_visible = std::move(found);
    m_byContent = std::move(byContent);
    emit wasReset();
    emit restarted();
    emit findFinished();
}
