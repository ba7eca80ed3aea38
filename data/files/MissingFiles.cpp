#include "data/files/MissingFiles.h"

#include "data/files/FileLookup.h"
#include "platform/system/LocalPath.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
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
// files bear it.
struct Place {
    std::string path;
    int count = 0;
};
using Places = std::unordered_map<std::string, Place, Hash, std::equal_to<>>;

std::string_view view(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

// Threads that look for the records' files where they should be, each over a share of the
// folders (every folder is read by one of them only).
constexpr unsigned Lookers = 2;

// Marks in `missing` the records of share `share` whose file is not where they say. Stops when
// `stop` is set; counts the records looked at in `done`.
void lookForShare(const RecordFiles& files, QByteArrayView baseFolder, unsigned share,
                  std::vector<char>& missing, const std::atomic<bool>& stop,
                  std::atomic<qint64>& done)
{
    FileLookup lookup;
    qint64 looked = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const QByteArrayView path = files.path(i);
        const qsizetype nameAt = nameStart(path);
        if (nameAt == path.size())
            continue;
        if (std::hash<std::string_view>{}(view(path.first(nameAt))) % Lookers != share)
            continue;
        if (++looked % Step == 0) {
            done += Step;
            if (stop)
                return;
        }
        missing[i] = !(isRelativePath(path) ? lookup.exists(absoluteFile(path, baseFolder))
                                            : lookup.exists(path));
    }
    done += looked % Step;
}

// The records' files, each looked for where it should be, then by its name among `places`.
void matchRecords(const RecordFiles& files, QByteArrayView baseFolder, const Places& places,
                  const GoOn& goOn, Progress& progress, Result& result)
{
    progress.records = qint64(files.size());
    std::vector<char> missing(files.size(), 0);
    std::atomic<bool> stop = false;
    std::atomic<qint64> done = 0;
    std::mutex mutex;
    std::condition_variable ended;
    unsigned running = Lookers;
    std::vector<std::thread> lookers;
    for (unsigned share = 0; share < Lookers; ++share)
        lookers.emplace_back([&, share] {
            lookForShare(files, baseFolder, share, missing, stop, done);
            const std::lock_guard lock(mutex);
            if (--running == 0)
                ended.notify_one();
        });
    // this thread asks now and then whether to go on
    {
        std::unique_lock lock(mutex);
        while (!ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return running == 0; })) {
            progress.recordsDone = done;
            if (goOn && !goOn(progress)) {
                stop = true;
                result.stopped = true;
                break;
            }
        }
    }
    for (std::thread& looker : lookers)
        looker.join();
    if (result.stopped)
        return;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!missing[i])
            continue;
        const QByteArrayView path = files.path(i);
        const QByteArrayView name = path.sliced(nameStart(path));
        ++result.missing;
        const auto it = places.find(view(name));
        if (it == places.end()) {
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
    Places places;
    result.error = LocalPath::walkFiles(folder, [&](QByteArrayView path, qsizetype nameAt) {
        if (progress.filesSeen++ % Step == 0 && goOn && !goOn(progress)) {
            result.stopped = true;
            return false;
        }
        Place& place = places[std::string(view(path.sliced(nameAt)))];
        if (place.count++ == 0)
            place.path = view(path);
        return true;
    });
    result.filesSeen = progress.filesSeen;
    if (!result.error.isEmpty() || result.stopped)
        return result;
    matchRecords(files, baseFolder, places, goOn, progress, result);
    if (!result.stopped && goOn) {
        progress.recordsDone = progress.records;
        result.stopped = !goOn(progress);
    }
    if (result.stopped)
        result.changes = {};
    return result;
}

} // namespace MissingFiles
