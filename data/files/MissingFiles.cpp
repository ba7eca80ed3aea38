#include "data/files/MissingFiles.h"

#include "data/files/FileLookup.h"
#include "data/records/TextArena.h"
#include "platform/system/LargeBlocks.h"
#include "platform/system/LocalPath.h"
#include "platform/system/Prefetch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace MissingFiles {

namespace {

// Files looked at between two questions whether to go on.
constexpr qint64 Step = 4096;

struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Where each name lies in the folder searched: the path of its first file, and how many
// files bear it. Each name is the end of its path, and the paths are kept in large blocks: a
// tree of a hundred thousand files costs a few allocations, not two for each file.
struct Place {
    std::string_view path;
    int count = 0;
};
struct Places {
    TextArena paths;
    std::unordered_map<std::string_view, Place, Hash, std::equal_to<>> byName;
};

std::string_view view(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

// Threads that look for the records' files where they should be. The records are shared out
// among them by folder (every folder is read by one of them only); a thread done with its own
// share takes what is left of the others', so that none waits for another (the walk of the
// folder searched takes the time of one of them while it lasts).
constexpr unsigned Lookers = 2;

// A vector whose memory the system may back with huge pages: filled or read out of order, it
// does not wait on the processor's page tables at every step.
template <class T> std::vector<T> largeVector(size_t size, const T& value = T())
{
    std::vector<T> v;
    v.reserve(size);
    preferHugePages(v.data(), size * sizeof(T));
    v.assign(size, value);
    return v;
}

// The folder of each record's file, by a hash of its path (a path that names no file has
// NoFolder): a record's share and its place among its folder's records come from it, without
// reading the path again. Two folders that share a hash are only read in turns.
constexpr quint64 NoFolder = std::numeric_limits<quint64>::max();
using FolderKeys = std::vector<quint64>;

void keyFolders(const RecordFiles& files, size_t begin, size_t end, FolderKeys& keys)
{
    // the paths lie all over memory: each is asked for ahead of its turn
    constexpr size_t Ahead = 8;
    for (size_t i = begin; i < end; ++i) {
        if (i + Ahead < end)
            prefetch(files.path(i + Ahead).data());
        const QByteArrayView path = files.path(i);
        const qsizetype nameAt = nameStart(path);
        keys[i] = nameAt == path.size()
                      ? NoFolder
                      : std::min(quint64(Hash{}(view(path.first(nameAt)))), NoFolder - 1);
    }
}

// A record's file: where its path lies, and the record's place among the records.
struct Entry {
    const char* path;
    quint32 size;
    quint32 record;
};

// The records of a share, folder after folder (in each, in the records' order): each folder's
// names are then read once and stay at hand while its records are looked for. In the catalogue's
// order the folders come in no order, and every record would wait for its folder's names to
// come from memory. They are looked at a run of folders at a time, each run by one thread.
struct Share {
    std::vector<Entry> entries;
    std::vector<quint32> folderEnds;   // where each folder's records end in `entries`
    std::atomic<size_t> nextRun = 0;   // the first run no thread has taken
    std::atomic<bool> grouped = false; // set once `entries` and `folderEnds` are filled
};
constexpr size_t FoldersARun = 64;

// Fills `into` with the records of share `share` (those whose folder key falls to it).
void group(const RecordFiles& files, const FolderKeys& keys, unsigned share, Share& into)
{
    constexpr quint32 Elsewhere = std::numeric_limits<quint32>::max();
    std::unordered_map<quint64, quint32> folderIds;
    std::vector<quint32> folderOf = largeVector(files.size(), Elsewhere);
    // each folder's count of records, then where its records start, and once they are in
    // place, where they end
    std::vector<quint32>& ends = into.folderEnds;
    for (size_t i = 0; i < files.size(); ++i) {
        if (keys[i] == NoFolder || keys[i] % Lookers != share)
            continue;
        const auto [it, added] = folderIds.try_emplace(keys[i], quint32(ends.size()));
        if (added)
            ends.push_back(0);
        folderOf[i] = it->second;
        ++ends[it->second];
    }
    quint32 at = 0;
    for (quint32& end : ends)
        at += std::exchange(end, at);
    into.entries = largeVector<Entry>(at);
    for (size_t i = 0; i < files.size(); ++i)
        if (folderOf[i] != Elsewhere) {
            const QByteArrayView path = files.path(i);
            into.entries[ends[folderOf[i]]++] = {path.data(), quint32(path.size()), quint32(i)};
        }
    into.grouped.store(true, std::memory_order_release);
}

// Marks in `missing` the records of the runs of `share` that no other thread has taken, whose
// file is not where they say. Returns false when `stop` is set; counts the records looked at
// in `done`.
bool lookAt(Share& share, QByteArrayView baseFolder, FileLookup& lookup, std::vector<char>& missing,
            const std::atomic<bool>& stop, std::atomic<qint64>& done)
{
    const std::vector<Entry>& entries = share.entries;
    const size_t folders = share.folderEnds.size();
    // the paths of a folder's records lie all over memory: each is asked for ahead of its turn
    constexpr size_t Ahead = 8;
    for (size_t run = share.nextRun++; run * FoldersARun < folders; run = share.nextRun++) {
        const size_t first = run * FoldersARun;
        const size_t begin = first == 0 ? 0 : share.folderEnds[first - 1];
        const size_t end = share.folderEnds[std::min(first + FoldersARun, folders) - 1];
        for (size_t k = begin; k < end; ++k) {
            if (k + Ahead < end)
                prefetch(entries[k + Ahead].path);
            if ((k - begin + 1) % Step == 0) {
                done += Step;
                if (stop)
                    return false;
            }
            const Entry& e = entries[k];
            const QByteArrayView path(e.path, e.size);
            missing[e.record] =
                !(isRelativePath(path) ? lookup.exists(absoluteFile(path, baseFolder))
                                       : lookup.exists(path));
        }
        done += qint64((end - begin) % Step);
        if (stop)
            return false;
    }
    return true;
}

// The folder searched and the folders below it: where each name lies. Stops when `stop` is set;
// counts the files seen in `seen`. Returns why the folder could not be read.
QString walk(QByteArrayView folder, Places& places, const std::atomic<bool>& stop,
             std::atomic<qint64>& seen)
{
    qint64 files = 0;
    const QString error = LocalPath::walkFiles(folder, [&](QByteArrayView path, qsizetype nameAt) {
        if (++files % Step == 0) {
            seen += Step;
            if (stop)
                return false;
        }
        if (const auto it = places.byName.find(view(path.sliced(nameAt)));
            it != places.byName.end()) {
            ++it->second.count;
            return true;
        }
        char* kept = places.paths.allocate(size_t(path.size()));
        std::memcpy(kept, path.data(), size_t(path.size()));
        const std::string_view keptPath(kept, size_t(path.size()));
        places.byName.emplace(keptPath.substr(size_t(nameAt)), Place{keptPath, 1});
        return true;
    });
    seen += files % Step;
    return error;
}

// The missing records, each by its name among `places`.
void match(const RecordFiles& files, const std::vector<char>& missing, const Places& places,
           Result& result)
{
    for (size_t i = 0; i < files.size(); ++i) {
        if (!missing[i])
            continue;
        const QByteArrayView path = files.path(i);
        const QByteArrayView name = path.sliced(nameStart(path));
        ++result.missing;
        const auto it = places.byName.find(view(name));
        if (it == places.byName.end()) {
            ++result.notFound;
        } else if (it->second.count > 1) {
            ++result.ambiguous;
        } else {
            ++result.found;
            result.changes.add(files.rowId(i), path, QByteArrayView(it->second.path));
        }
    }
}

} // namespace

Result search(const RecordFiles& files, QByteArrayView folder, QByteArrayView baseFolder,
              const GoOn& goOn)
{
    Result result;
    Progress progress;
    progress.records = qint64(files.size());
    Places places;
    std::vector<char> missing = largeVector<char>(files.size(), 0);
    std::atomic<bool> stop = false;
    std::atomic<qint64> seen = 0;
    std::atomic<qint64> done = 0;
    std::mutex mutex;
    std::condition_variable ended;
    unsigned running = 1 + Lookers;
    const auto end = [&] {
        const std::lock_guard lock(mutex);
        if (--running == 0)
            ended.notify_one();
    };
    // the folder searched and the records' own folders are read at the same time
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        result.error = walk(folder, places, stop, seen);
        if (!result.error.isEmpty())
            stop = true; // nothing can be found: the records need no look
        end();
    });
    // Each looker first keys the folders of its part of the records, then groups its share and
    // looks at it, then at what is left of the shares grouped by then (one not yet grouped is
    // left to its own looker).
    FolderKeys keys = largeVector<quint64>(files.size());
    std::array<Share, Lookers> shares;
    std::barrier keyed(Lookers);
    for (unsigned own = 0; own < Lookers; ++own)
        threads.emplace_back([&, own] {
            keyFolders(files, files.size() * own / Lookers, files.size() * (own + 1) / Lookers,
                       keys);
            keyed.arrive_and_wait();
            group(files, keys, own, shares[own]);
            FileLookup lookup(FileLookup::Keep::LastFolder);
            for (unsigned i = 0; i < Lookers; ++i) {
                Share& share = shares[(own + i) % Lookers];
                if (share.grouped.load(std::memory_order_acquire) &&
                    !lookAt(share, baseFolder, lookup, missing, stop, done))
                    break;
            }
            end();
        });
    // this thread asks now and then whether to go on
    {
        std::unique_lock lock(mutex);
        while (!ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return running == 0; })) {
            progress.filesSeen = seen;
            progress.recordsDone = done;
            if (goOn && !goOn(progress)) {
                stop = true;
                result.stopped = true;
                break;
            }
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    result.filesSeen = seen;
    if (!result.error.isEmpty() || result.stopped)
        return result;
    if (goOn) {
        progress.filesSeen = seen;
        progress.recordsDone = progress.records;
        result.stopped = !goOn(progress);
    }
    if (!result.stopped)
        match(files, missing, places, result);
    return result;
}

} // namespace MissingFiles
