#pragma once

#include "data/Fields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

class QProcess;
class QWidget;

class RecordStore;
struct sqlite3;

// Small fixtures shared by the tests.
namespace TestSupport {

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
// A small file, with the folders above it.
void touch(const QString& path);

// A catalogue file with the given records, as the program writes it.
void writeCatalogue(const QString& path, const QList<Record>& records);
// The records of a catalogue file, in file order; fails the test if it cannot be read.
QList<Record> readCatalogue(const QString& path);
// The File of each record of a catalogue file, in file order.
QStringList filesIn(const QString& path);
// Runs SQL on a new or existing SQLite file (for files the program did not write).
void runSql(const QString& path, const QString& sql);
// Another program's connection to an SQLite file, holding it with `sql` (for example
// "BEGIN IMMEDIATE") until release() or its end.
class OtherProgram final {
public:
    OtherProgram(const QString& path, const char* sql);
    ~OtherProgram() { release(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    // Rolls back what it holds and lets go of the file; false when the rollback failed.
    bool release();

private:
    sqlite3* m_db = nullptr;
};

// Whether a connection to an SQLite file holds a write transaction open: another one cannot
// begin one (asked without waiting, and let go at once).
bool writeTransactionOpen(const QString& path);

// The rows a query gives on an SQLite file: values joined by ",", rows by ";".
QString dumpOf(const QString& path, const QString& sql);

// The names in a folder, hidden ones included.
QStringList entriesIn(const QString& dir);
// Whether file permissions can make a read or write fail here: not for root, which ignores them.
bool permissionsApply();

// A small file system of its own (a tmpfs), mounted on a new empty folder for as long as the
// object lives: a disk that can really be filled. Mounting needs root; where it cannot be done,
// error() says why and the test is to be skipped with that reason.
class SmallDisk final {
public:
    explicit SmallDisk(int kib = 256);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    // Takes every free byte with a file of its own; what the disk holds otherwise stays.
    void fill();
    // Gives back what fill() took.
    void unfill();

private:
    QString m_path;
    QString m_error;
    bool m_mounted = false;
};

// A drive that does not answer, as a network share that went away: a small FUSE file system
// (tests/fasc_hungfs.cpp) mounted on a new empty folder for as long as the object lives. A lookup
// of hung(…) waits until release(); one made after it finds a file where the name has a dot in
// it. gone(…) names a path that answers at once that nothing is there. Mounting needs /dev/fuse
// (and root or fusermount3); where it cannot be done, error() says why and the test is to be
// skipped with that reason. The end releases the lookups before it unmounts, so that no process
// is left waiting in the kernel.
class HungDrive final {
public:
    HungDrive();
    ~HungDrive();
    HungDrive(const HungDrive&) = delete;
    HungDrive& operator=(const HungDrive&) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_mountPoint; }
    QString hung(const QString& name) const { return m_mountPoint + "/hang/" + name; }
    QString gone(const QString& name) const { return m_mountPoint + "/gone/" + name; }
    // Lets the lookups waiting, and any later one, answer.
    void release();
    // The same after `ms` at the latest, from a thread of its own: a test whose code waits on a
    // lookup on this thread (the fault it is to find) then ends rather than hangs.
    void releaseAfter(int ms);
    // The paths looked up on it so far, from its root ("/gone/a.pdf"), in order.
    QStringList lookups() const;

private:
    QString m_dir; // holds the mount point, the release file and the log
    QString m_mountPoint;
    QString m_error;
    bool m_mounted = false;
    std::unique_ptr<QProcess> m_daemon;
    std::thread m_releaser;
};

// Runs `open`, which shows a window and returns once it is closed (a modal dialog's exec(), or
// the program's event loop), and hands the window to `answer` as soon as it is up, shown and
// exposed: polled for, so that a window late under load is still found. `find` says which window
// (by default the active modal one). `answer` is to close it. Should the window not be up within 20
// seconds, or still be open 20 seconds after `answer`, it is closed, so that the test fails instead
// of hanging. Returns whether `answer` ran and the window then closed in time.
bool answerWindow(const std::function<void()>& open, const std::function<void(QWidget*)>& answer,
                  const std::function<QWidget*()>& find = {});

// The categories of the records in view, in order; a record added through the store's own steps.
QStringList categoriesOf(const RecordStore& store);
void addRecord(RecordStore& store, const Record& r);
// Gives the record at `row` of those in view another file, as Locate file… does.
void setFileAt(RecordStore& store, int row, const QString& path);

Record record(const QString& category, const QString& addressee = {}, const QString& subject = {},
              const QString& note = {}, const QString& file = {});

} // namespace TestSupport
