#pragma once

#include "data/files/RecordFiles.h"

#include <QString>
#include <functional>

// Looking for the files of records whose file is missing, by their name, in a folder and the
// folders below it: a name found once there is the record's file; a name found in several
// places is not guessed. Runs on any thread, over the records' files as they were taken.
namespace MissingFiles {

struct Result {
    QString error; // why the folder could not be read; the rest is then empty
    bool stopped = false;
    qint64 filesSeen = 0; // files in the folder and below it
    int missing = 0;      // records whose file is not where they say
    int found = 0;        // of those, the ones whose name is once in the folder
    int ambiguous = 0;    // ... in several places of it
    int notFound = 0;     // ... nowhere in it
    PathChanges changes;  // each record found, to the file found
};

// What the search has done so far: the files seen in the folder, and the records looked at
// where they say their file is (both go on at the same time).
struct Progress {
    qint64 filesSeen = 0;
    qint64 recordsDone = 0;
    qint64 records = 0;
};
// Asked now and then; when it returns false the search stops (Result::stopped).
using GoOn = std::function<bool(const Progress&)>;

// `files`: the records' files as they keep them; a relative one is taken from `baseFolder`.
// Names are compared as bytes.
Result search(const RecordFiles& files, QByteArrayView folder, QByteArrayView baseFolder,
              const GoOn& goOn = {});

} // namespace MissingFiles
