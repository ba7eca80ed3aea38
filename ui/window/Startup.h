#pragma once

#include <QString>

class Desktop;

// The program's run: takes the catalogue's lock and opens the stores in `exeDir`, builds the
// main window over them, runs the event loop and, once the window is gone, closes the stores.
// A store that cannot be read is reported before any window is shown. Returns the exit status:
// non-zero when a store could not be read or written.
int runFascicolario(Desktop& desktop, const QString& exeDir);
