#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

class Desktop;
class Guard;
class QDir;
class Language;
class LanguageStore;
class RecordStore;

// One run's hold on the catalogue's folder: its lock, the catalogue with its records in view and
// its cursor (the view is ClientDataSet1, with its field objects), the language store
// (ClientDataSet2) and the language spoken, which follows the store's flag. Opened before the main
// window is built and closed once it is gone, so that no window reads or writes a store file
// itself.
class StoreSession final {
    Q_DISABLE_COPY_MOVE(StoreSession)

public:
    // Touches no file yet.
    StoreSession(const QString& exeDir, Desktop& desktop);
    // Closes the stores when nobody did, and lets go of the lock.
    ~StoreSession();

    // Takes the folder's lock, held until the session ends. False when another copy keeps the
    // catalogue (the user has been told). A read-only folder or medium is used without a lock.
    // Where the lock cannot be made for another reason (a full disk), the user is told why and
    // the catalogue is opened for viewing only: every change to it is refused.
    bool lock();
    // Opens both stores on their files in the folder. Throws AppError when a store file exists
    // but cannot be read; nothing is written then, and close() writes nothing either.
    void open();
    // Closes both stores, writing each that is due; each failure is reported on its own and
    // never keeps the other store from being written. Returns false if any write failed.
    // Runs once.
    bool close();

    RecordStore& records() { return *m_records; }
    LanguageStore& language() { return *m_language; }
    // The language the window speaks: Italian until the language store is open, then its flag.
    const Language& currentLanguage() const { return *m_current; }
    // How the window runs its handlers, in that language.
    Guard& guard() { return *m_guard; }
    const QString& exeDir() const { return m_exeDir; }
    // The language to speak in: the language store's once it is open, else the one the folder
    // remembers (Italian when that cannot be told).
    bool english() const;

private:
    void viewOnly(const QDir& dir);

    QString m_exeDir;
    Desktop& m_desktop;
    QLockFile m_lock;
    std::unique_ptr<RecordStore> m_records;
    std::unique_ptr<LanguageStore> m_language;
    std::unique_ptr<Language> m_current;
    std::unique_ptr<Guard> m_guard;
    bool m_open = false;
    bool m_languageRead = false; // the language store was opened
};
