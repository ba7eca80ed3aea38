#include "Fonts.h"
#include "QtDesktop.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The title of the program's message boxes and task-bar button.
    QApplication::setApplicationName(QStringLiteral("Fascicolario"));
    useLayoutFonts();
    QtDesktop desktop;
    return runFascicolario(desktop, QApplication::applicationDirPath());
}
