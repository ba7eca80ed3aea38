#include "platform/desktop/Fonts.h"
#include "platform/desktop/PlatformTexts.h"
#include "platform/desktop/QtDesktop.h"
#include "ui/window/Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The title of the program's message boxes and task-bar button.
    QApplication::setApplicationName(QStringLiteral("Fascicolario"));
    useLayoutFonts();
    loadPlatformTexts(QApplication::applicationDirPath());
    QtDesktop desktop;
    return runFascicolario(desktop, QApplication::applicationDirPath());
}
