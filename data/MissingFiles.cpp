/*
 * Finds files that records point to but that are no longer there, and proposes where they went.
 * search() first walks the chosen folder once, noting for each file name its first path and how
 * many files bear it. matchRecords() then checks each record's file where it should be and, when
 * it is missing, looks its name up: one match becomes a proposed change, several count as
 * ambiguous, none as not found. goOn is asked every 4096 files or records and may stop the work; a
 * stopped search returns no changes.
 */
#include "data/MissingFiles.h"

#include "data/FileLookup.h"
#include "platform/LocalPath.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace MissingFiles {

namespace {

// Files looked at between two questions whether to go on.
constexpr qint64 Step = 4096;

// is_transparent, together with std::equal_to<>, lets places.find take a string_view without
// building a std::string.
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

// The records' files, each looked for where it should be, then by its name among `places`.
void matchRecords(const RecordFiles& files, QByteArrayView baseFolder, const Places& places,
                  const GoOn& goOn, Progress& progress, Result& result)
{
    FileLookup lookup;
    progress.records = qint64(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        // The question comes before the records at 0, 4096, 8192 and so on, so even the first
        // record can be refused.
        if (i % Step == 0 && goOn) {
            progress.recordsDone = qint64(i);
            if (!goOn(progress)) {
                result.stopped = true;
                return;
            }
        }
        const QByteArrayView path = files.path(i);
        const QByteArrayView name = path.sliced(nameStart(path));
        // A path ending in a separator has no name to look for and is counted nowhere.
        if (name.isEmpty())
            continue;
        // A relative path is resolved from baseFolder before looking.
        if (isRelativePath(path) ? lookup.exists(absoluteFile(path, baseFolder))
                                 : lookup.exists(path))
            continue;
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
        // Asked before the first file (filesSeen 0) and again after every 4096 files.
        if (progress.filesSeen++ % Step == 0 && goOn && !goOn(progress)) {
            result.stopped = true;
            return false;
        }
        Place& place = places[std::string(view(path.sliced(nameAt)))];
        // Only the first path met is kept; later ones only raise the count.
        if (place.count++ == 0)
            place.path = view(path);
        return true;
    });
    result.filesSeen = progress.filesSeen;
    // After a walk error or a stop, no record is matched.
    if (!result.error.isEmpty() || result.stopped)
        return result;
    matchRecords(files, baseFolder, places, goOn, progress, result);
    // A last call with every record done, which may still stop the search.
    if (!result.stopped && goOn) {
        progress.recordsDone = progress.records;
        result.stopped = !goOn(progress);
    }
    // Stopping drops every proposed change, so nothing half-done is returned.
    if (result.stopped)
        result.changes = {};
    return result;
}

} // namespace MissingFiles
