#pragma once

#include <QtGlobal>
#include <functional>

// Told how far a long piece of work has got (`done` of `total`, in the work's own units);
// returns false to stop it. Work that was stopped leaves everything as it found it.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Calls a progress that may be empty; true when the work goes on.
inline bool goOn(const Progress& progress, qint64 done, qint64 total)
{
    return !progress || progress(done, total);
}
