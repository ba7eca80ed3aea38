#include "ui/main/StoreSession.h"

#include "data/AppError.h"
#include "data/LanguageStore.h"
#include "data/RecordStore.h"
#include "data/StoreField.h"
#include "i18n/Messages.h"
#include "ui/main/Guard.h"

#include <QDir>
#include <QSysInfo>
#include <QThread>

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

StoreSession::StoreSession(const QString& exeDir, Desktop& desktop)
    : m_exeDir(exeDir), m_desktop(desktop), m_lock(QDir(exeDir).filePath(LockFileName)),
      m_records(std::make_unique<RecordStore>()), m_language(std::make_unique<LanguageStore>())
{
    m_records->setObjectName(QStringLiteral("ClientDataSet1"));
    for (int i = 0; i < FieldCount; ++i)
        new StoreField(*m_records, Field(i));
    m_language->setObjectName(QStringLiteral("ClientDataSet2"));
}

StoreSession::~StoreSession()
{
    close();
}

bool StoreSession::lock()
{
    // Two copies on one catalogue would each work on their own picture of it, neither seeing
    // what the other stored. The lock is held for the whole run; one left by a copy that died
    // is taken over. A folder where no lock can be made (a write-protected stick) is used
    // without one.
    m_lock.setStaleLockTime(0); // stale only when its process is gone, however old
    return takeLock(m_lock, QDir(m_exeDir), m_desktop);
}

void StoreSession::open()
{
    const QDir dir(m_exeDir);
    m_records->open(dir.filePath(QStringLiteral("Fascicolario.db")));
    m_language->open(dir.filePath(QStringLiteral("lng.cds")));
    m_open = true;
}

bool StoreSession::close()
{
    if (!std::exchange(m_open, false))
        return true;
    bool ok = true;
    // Each store stands alone: one that cannot be written never keeps the other from it.
    const auto closeOne = [&](auto& store) {
        try {
            store.close();
        } catch (const AppError& e) {
            ok = false;
            m_desktop.applicationError(errorBoxText(e.text()));
        }
    };
    closeOne(*m_language);
    closeOne(*m_records);
    return ok;
}
