#include "Startup.h"

#include "AppError.h"
#include "Guard.h"
#include "InfoWindows.h"
#include "LanguageStore.h"
#include "Unit1.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <memory>

namespace {

// The language the catalogue's folder remembers; Italian when it cannot be told.
bool rememberedEnglish(const QDir& dir)
{
    try {
        LanguageStore language;
        language.open(dir.filePath(QStringLiteral("lng.cds")));
        return language.english();
    } catch (const AppError&) {
        return false;
    }
}

} // namespace

int runFascicolario(Desktop& desktop, const QString& exeDir)
{
    // Two copies on one catalogue would each write their own table at exit, the later one
    // erasing what the other stored. The lock is held for the whole run; one left by a copy
    // that died is taken over. A folder where no lock can be made (a write-protected stick)
    // is used without one.
    const QDir dir(exeDir);
    QLockFile lock(dir.filePath(QStringLiteral("Fascicolario.lock")));
    lock.setStaleLockTime(0); // stale only when its process is gone, however old
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) {
        const QString folder = QDir::toNativeSeparators(dir.absolutePath());
        desktop.message(
            rememberedEnglish(dir)
                ? QStringLiteral("Fascicolario is already open on the catalogue in \"%1\".")
                      .arg(folder)
                : QStringLiteral("Fascicolario è già aperto sul catalogo in \"%1\".").arg(folder));
        return 1;
    }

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
