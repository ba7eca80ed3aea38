// A second process for tests that need one:
//   fasc_testprog hold DIR    runs the program on the catalogue in DIR until killed; prints
//                             "ready" once its window is up
//   fasc_testprog save DIR    loads DIR's catalogue, stores one more record and saves it,
//                             printing "saving" just before the write starts
#include "FakeDesktop.h"
#include "RecordStore.h"
#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const QString dir = args[2];
    if (args[1] == "hold") {
        QDir::setCurrent(dir);
        FakeDesktop desktop;
        QTimer::singleShot(0, [] {
            std::puts("ready");
            std::fflush(stdout);
        });
        return runFascicolario(desktop, dir);
    }
    if (args[1] == "save") {
        RecordStore store;
        const QString path = QDir(dir).filePath("Fascicolario.db");
        store.open(path);
        store.insert();
        store.setPendingValue(Field::Categoria, "New");
        store.post();
        std::puts("saving");
        std::fflush(stdout);
        store.save(path);
        return 0;
    }
    return 2;
}
