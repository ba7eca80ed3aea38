#include "ui/main/Startup.h"

#include "data/AppError.h"
#include "data/LanguageStore.h"
#include "i18n/Messages.h"
#include "ui/info/InfoWindows.h"
#include "ui/main/Guard.h"
#include "ui/main/Unit1.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <memory>

namespace {

const QString LockFileName = QStringLiteral("Fascicolario.lock");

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

// Takes the catalogue's lock. A copy running here keeps the catalogue to itself. A lock made on
// another computer cannot be checked from here (the stick may have been pulled out while the
// program ran there): the user decides whether to take it over.
bool takeLock(QLockFile& lock, const QDir& dir, Desktop& desktop)
{
    if (lock.tryLock(0) || lock.error() != QLockFile::LockFailedError)
        return true;
    const bool english = rememberedEnglish(dir);
    const QString folder = QDir::toNativeSeparators(dir.absolutePath());
    qint64 pid = 0;
    QString host;
    QString application;
    bool named = lock.getLockInfo(&pid, &host, &application);
    if (!named) {
        // A copy writes its lock right after making it: give one that is starting this very
        // moment time to do so.
        QThread::msleep(200);
        named = lock.getLockInfo(&pid, &host, &application);
    }
    if (!named) {
        // An empty or unreadable lock names nobody: no copy holds it (a live one also keeps the
        // file locked, and then it cannot be removed).
        if (lock.removeStaleLockFile() && lock.tryLock(0))
            return true;
    } else if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
        const QString question = Messages::text(Messages::Id::OpenOnAnotherHost, english);
        const QString lockName = QDir::toNativeSeparators(dir.filePath(LockFileName));
        return desktop.confirm(question.arg(folder, host, lockName)) &&
               lock.removeStaleLockFile() && lock.tryLock(0);
    }
    desktop.message(Messages::text(Messages::Id::AlreadyOpen, english).arg(folder));
    return false;
}

} // namespace

int runFascicolario(Desktop& desktop, const QString& exeDir)
{
    // Two copies on one catalogue would each work on their own picture of it, neither seeing
    // what the other stored. The lock is held for the whole run; one left by a copy
    // that died is taken over. A folder where no lock can be made (a write-protected stick)
    // is used without one.
    const QDir dir(exeDir);
    QLockFile lock(dir.filePath(LockFileName));
    lock.setStaleLockTime(0); // stale only when its process is gone, however old
    if (!takeLock(lock, dir, desktop))
        return 1;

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
