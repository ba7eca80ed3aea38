#include "data/content/ContentWriter.h"

#include "data/AppError.h"

#include <QFileInfo>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {
// A batch ends at whichever comes first: so many files, or so many characters of text.
constexpr size_t BatchFiles = 500;
constexpr qsizetype BatchChars = qsizetype(8) << 20;

// The writers of one index take turns with it, from opening to closing. A run cancelled while
// its writer is still opening the index is over at once for its indexer, and the next run's
// writer would otherwise meet that one in the file: each would find the other's half-made index
// no index of ours and set it aside, or find it locked.
class IndexTurn final {
public:
    explicit IndexTurn(const QString& indexFile) : m_file(QFileInfo(indexFile).absoluteFilePath())
    {
        Turns& turns = all();
        std::unique_lock lock(turns.mutex);
        turns.free.wait(lock, [&] { return !turns.taken.contains(m_file); });
        turns.taken.insert(m_file);
    }
    ~IndexTurn()
    {
        Turns& turns = all();
        {
            const std::lock_guard lock(turns.mutex);
            turns.taken.remove(m_file);
        }
        turns.free.notify_all();
    }
    IndexTurn(const IndexTurn&) = delete;
    IndexTurn& operator=(const IndexTurn&) = delete;

private:
    struct Turns {
        std::mutex mutex;
        std::condition_variable free;
        QSet<QString> taken; // the indexes a writer has
    };
    // for the whole program's life: a writer may still be ending when it exits
    static Turns& all()
    {
        static Turns* const turns = new Turns;
        return *turns;
    }
    const QString m_file;
};

} // namespace

struct ContentWriter::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Item> items;
    bool closed = false;
    bool stopped = false;

    std::deque<Item> nextBatch();
    void run(const QString& indexFile, const QSet<QString>& keys, const Reports& reports);
};

ContentWriter::ContentWriter(const QString& indexFile, QSet<QString> keys, Reports reports)
    : m_state(std::make_shared<State>())
{
    std::thread([state = m_state, indexFile, keys = std::move(keys), reports = std::move(reports)] {
        state->run(indexFile, keys, reports);
    }).detach();
}

ContentWriter::~ContentWriter()
{
    stop();
}

void ContentWriter::add(Item item)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopped)
            return;
        m_state->items.push_back(std::move(item));
    }
    m_state->wake.notify_one();
}

void ContentWriter::close()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closed = true;
    }
    m_state->wake.notify_one();
}

void ContentWriter::stop()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopped = true;
        m_state->items.clear();
    }
    m_state->wake.notify_one();
}

// Waits for items; empty once there will be no more.
std::deque<ContentWriter::Item> ContentWriter::State::nextBatch()
{
    std::unique_lock lock(mutex);
    wake.wait(lock, [this] { return stopped || closed || !items.empty(); });
    std::deque<Item> batch;
    qsizetype chars = 0;
    while (!stopped && !items.empty() && batch.size() < BatchFiles && chars < BatchChars) {
        chars += items.front().text.size();
        batch.push_back(std::move(items.front()));
        items.pop_front();
    }
    return batch;
}

void ContentWriter::State::run(const QString& indexFile, const QSet<QString>& keys,
                               const Reports& reports)
{
    try {
        const IndexTurn turn(indexFile);
        ContentIndex index(indexFile);
        QHash<QString, ContentIndex::Stamp> stamps = index.stamps();
        int removed = 0;
        index.begin();
        for (auto it = stamps.begin(); it != stamps.end();) {
            if (keys.contains(it.key())) {
                ++it;
                continue;
            }
            index.remove(it.key());
            it = stamps.erase(it);
            ++removed;
        }
        index.commit();
        reports.opened(std::move(stamps), removed);
        for (std::deque<Item> batch = nextBatch(); !batch.empty(); batch = nextBatch()) {
            index.begin();
            for (const Item& item : batch)
                index.put(item.key, item.stamp, item.text);
            index.commit();
            reports.written(int(batch.size()));
        }
    } catch (const AppError& e) {
        reports.failed(e.message());
    }
    reports.ended();
}
