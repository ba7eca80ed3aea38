/*
 * Runs the program in a fixed order: lock, open, build and start the window, run the event loop,
 * then close the stores once the window's block has ended.
 */
#include "ui/window/Startup.h"

#include "data/AppError.h"
#include "data/records/RecordStore.h"
#include "ui/info/InfoWindows.h"
#include "ui/screen/Guard.h"
#include "ui/window/MainWindow.h"
#include "ui/window/StoreSession.h"

#include <QApplication>

int runFascicolario(Desktop& desktop, const QString& exeDir)
{
    StoreSession session(exeDir, desktop);
    if (!session.lock())
        return 1;
    try {
        session.open();
    } catch (const AppError& e) {
        // The store is not open yet, so this speaks the folder's remembered language unless the
        // language store was already read.
        desktop.applicationError(errorBoxText(e.text(session.english())));
        return 1;
    }
    int status = 0;
    {
        TForm1 form(session.records().catalogue(), session.records().view(),
                    session.records().cursor(), session.language(), session.guard(), exeDir);
        form.start();
        InfoWindows info = createInfoWindows(desktop);
        form.setInfoWindows(&info);
        form.show();
        status = QApplication::exec();
        // `info` is destroyed before `form`, so the form's pointer to it is cleared first.
        form.setInfoWindows(nullptr);
    }
    const bool saved = session.close(); // the window is gone: nothing can change them any more
    // A non-zero loop status wins; otherwise a failed write turns 0 into 1.
    return status != 0 ? status : (saved ? 0 : 1);
}
