#include "Startup.h"

#include "AppError.h"
#include "Guard.h"
#include "InfoWindows.h"
#include "Unit1.h"

#include <QApplication>
#include <memory>

int runFascicolario(Desktop& desktop, const QString& exeDir)
{
    std::unique_ptr<TForm1> form;
    try {
        form = std::make_unique<TForm1>(exeDir, desktop);
    } catch (const AppError& e) {
        desktop.applicationError(errorBoxText(e.text()));
        return 1;
    }
    InfoWindows info = createInfoWindows(desktop);
    form->setInfoWindows(&info);
    form->show();
    const int status = QApplication::exec();
    const bool saved = form->closeStores();
    form->setInfoWindows(nullptr);
    return status != 0 ? status : (saved ? 0 : 1);
}
