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
    // The rows are searched in parts, each on a thread of its own; the last part to end says so.
    std::vector<RowSpans> found;
    std::atomic<int> partsRunning = 0;
    QSemaphore done;

    void run(size_t part);
    RowSpans result();
};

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
        if (all)
            found[part].append(rowIndex.empty() ? quint32(i) : rowIndex[i], 1);
    }
    if (probe)
        probe->rowsSearched += i - from;
}

RowSpans RecordView::FindJob::result()
{
    RowSpans all = std::move(found[0]);
    for (size_t p = 1; p < found.size(); ++p)
        for (const RowSpans::Run& run : found[p].runs())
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
            m_visible.clear();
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

void RecordView::startFind(FindQuery query)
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
        const std::vector<std::vector<Row>>& blocks = m_catalogue.rows().blocks();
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
    const size_t parts = std::clamp<size_t>(job->rows.size() / m_findPartRows, 1,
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
    emit restarted();
    emit findFinished();
}
