#pragma once

#include <QString>

class Desktop;

// The program's run: builds the main window over the stores in `exeDir`, runs the event loop
// and closes the stores. A store that cannot be read is reported before any window is shown.
// Returns the exit status: non-zero when a store could not be read or written.
int runFascicolario(Desktop& desktop, const QString& exeDir);
