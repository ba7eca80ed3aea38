#pragma once

#include "bench/BenchFigures.h"

#include <QString>

class QTemporaryDir;

// Every record's file made, empty, in `folder` in place of the documents' folder, as on a stick
// mounted elsewhere.
void makeStick(const QString& catalogue, const QString& folder);
// The relinking of a moved folder and Find missing files… over the catalogue at `path`, its
// records' files made in `dir`. Returns the folder that holds every record's file at the end.
QString measureRelink(Figures& f, const QString& path, const QTemporaryDir& dir, int reps);
// Find missing files… over a folder of N/10 files: 1 % of the records have their file there and
// not where they say, the other 99 % have it where they say, in `stick`; on a copy of the
// catalogue at `path`, in `dir`.
void measureFindMissing(Figures& f, const QString& path, const QString& stick,
                        const QTemporaryDir& dir, int reps);
