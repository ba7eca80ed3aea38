#include "ui/window/StoreSession.h"

#include "data/AppError.h"
#include "data/content/ContentIndex.h"
#include "data/records/RecordStore.h"
#include "data/store/Language.h"
#include "data/store/LanguageStore.h"
#include "data/store/StoreField.h"
#include "i18n/Messages.h"
#include "ui/screen/Guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QTemporaryFile>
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

// How taking the lock ended.
enum class Lock {
    Held,
    ReadOnlyMedium, // nothing can be written in the folder: the catalogue is only read anyway
    CannotBeMade,   // the folder takes no lock for another reason (a full disk, for one)
    Refused,        // another copy keeps the catalogue, or the user left it to the other computer
};

Lock tryLock(QLockFile& lock)
{
    if (lock.tryLock(0))
        return Lock::Held;
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return Lock::Refused;
    case QLockFile::PermissionError: // a read-only folder or medium
        return Lock::ReadOnlyMedium;
    default:
        return Lock::CannotBeMade;
    }
}

// Takes the catalogue's lock. A copy running here keeps the catalogue to itself. A lock made on
// another computer cannot be checked from here (the stick may have been pulled out while the
// program ran there): the user decides whether to take it over.
Lock takeLock(QLockFile& lock, const QDir& dir, Desktop& desktop)
{
    if (const Lock first = tryLock(lock); first != Lock::Refused)
        return first;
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
        if (lock.removeStaleLockFile())
            if (const Lock again = tryLock(lock); again != Lock::Refused)
                return again;
    } else if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
        const QString question = Messages::text(Messages::Id::OpenOnAnotherHost, english);
        const QString lockName = QDir::toNativeSeparators(dir.filePath(LockFileName));
        if (!desktop.confirm(question.arg(folder, host, lockName)) || !lock.removeStaleLockFile())
            return Lock::Refused;
        return tryLock(lock);
    }
    desktop.message(Messages::text(Messages::Id::AlreadyOpen, english).arg(folder));
    return Lock::Refused;
}

// Why no lock file can be made in the folder, in the system's words (QLockFile does not give
// them): a file like it is made beside it, and removed again.
QString whyNoLock(const QDir& dir)
{
    QTemporaryFile probe(dir.filePath(LockFileName + QStringLiteral(".XXXXXX")));
    if (!probe.open())
        return probe.errorString();
    const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                               QCoreApplication::applicationName().toUtf8() + '\n' +
                               QSysInfo::machineHostName().toUtf8() + '\n';
    if (probe.write(content) != content.size() || !probe.flush())
        return probe.errorString();
    return {};
}

} // namespace

StoreSession::StoreSession(const QString& exeDir, Desktop& desktop)
    : m_exeDir(exeDir), m_desktop(desktop), m_lock(QDir(exeDir).filePath(LockFileName)),
      m_records(std::make_unique<RecordStore>()), m_language(std::make_unique<LanguageStore>()),
      m_current(std::make_unique<Language>()), m_guard(std::make_unique<Guard>(desktop, *m_current))
{
    QObject::connect(m_language.get(), &LanguageStore::changed, m_current.get(),
                     &Language::setEnglish);
    m_records->view().setObjectName(QStringLiteral("ClientDataSet1"));
    // the find looks in the files' text too, once it has been read into the index
    m_records->view().setContentSearch(
        [index = ContentIndex::fileFor(QDir(exeDir).filePath(QStringLiteral("Fascicolario.db")))](
            const QStringList& words) { return ContentIndex::match(index, words); });
    for (int i = 0; i < FieldCount; ++i)
        new StoreField(m_records->view(), Field(i));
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
    // is taken over. A folder where nothing can be written (a write-protected stick) is used
    // without one. Where the lock cannot be made for another reason (a full disk), a second
    // copy may be running unlocked too: the catalogue is then only viewed.
    m_lock.setStaleLockTime(0); // stale only when its process is gone, however old
    const QDir dir(m_exeDir);
    switch (takeLock(m_lock, dir, m_desktop)) {
    case Lock::Refused:
        return false;
    case Lock::CannotBeMade:
        viewOnly(dir);
        break;
    case Lock::Held:
    case Lock::ReadOnlyMedium:
        break;
    }
    return true;
}

void StoreSession::viewOnly(const QDir& dir)
{
    const QString lockFile = QDir::toNativeSeparators(dir.filePath(LockFileName));
    const QString systemReason = whyNoLock(dir);
    const Messages::Bilingual reason = systemReason.isEmpty()
                                           ? Messages::both(Messages::Id::NoReasonGiven)
                                           : Messages::asIs(systemReason);
    const Messages::Bilingual said =
        Messages::both(Messages::Id::CannotLock)
            .arg(QDir::toNativeSeparators(dir.absolutePath()), lockFile, reason);
    m_desktop.message(said.in(rememberedEnglish(dir)));
    // a refused change says why in the language of the moment
    m_records->catalogue().setReadOnly(
        Messages::both(Messages::Id::ViewingOnly).arg(lockFile, reason));
}

bool StoreSession::english() const
{
    return m_languageRead ? m_language->english() : rememberedEnglish(QDir(m_exeDir));
}

void StoreSession::open()
{
    const QDir dir(m_exeDir);
    m_records->open(dir.filePath(QStringLiteral("Fascicolario.db")));
    m_language->open(dir.filePath(QStringLiteral("lng.cds")));
    m_languageRead = true;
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
            m_desktop.applicationError(errorBoxText(e.text(english())));
        }
    };
    closeOne(*m_language);
    closeOne(*m_records);
    return ok;
}
