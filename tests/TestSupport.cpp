/*
 * Test helpers that work on the program's files from outside it. They read and write plain files
 * and, through the SQLite C API directly, the catalogue database, and they stand in for another
 * program holding a write transaction. They set up a tmpfs that can really be filled and a FUSE
 * drive whose lookups hang; the drive's daemon and this process share a release file and a lookup
 * log in one temporary folder. answerWindow polls for a modal window while the code under test
 * runs its own event loop. The rest adds and changes records through a RecordStore.
 */
#include "tests/TestSupport.h"

#include "data/records/RecordStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <sqlite3.h>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace TestSupport {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY and QCOMPARE record the failure and return from this function only; the caller goes
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void runSql(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    // sqlite3_open creates the file when it is missing.
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the connection is closed before
    // the verdict, because QVERIFY2 returns on failure.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

OtherProgram::OtherProgram(const QString& path, const char* sql)
{
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &m_db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
}

bool OtherProgram::release()
{
    bool ok = true;
    // sqlite3_get_autocommit is zero only while a transaction is open, so only then is there
    // something to roll back; m_db is then null, so the destructor's later call closes nothing.
    if (m_db && !sqlite3_get_autocommit(m_db))
        ok = sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(m_db);
    m_db = nullptr;
    return ok;
}

bool writeTransactionOpen(const QString& path)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is not made; that open fails, which gives false.
    int result =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (result == SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result == SQLITE_BUSY;
}

QString dumpOf(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QStringList rows;
    // When the open fails, the result is an empty string.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            rows << QStringLiteral("<%1>").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                values << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            rows << values.join(u',');
        }
        sqlite3_finalize(st);
    }
    // The handle is closed even after a failed open, since SQLite may hand one back then too.
    sqlite3_close(db);
    return rows.join(u';');
}

static QString sqlValue(const QString& v)
{
    // An empty value is written as NULL and quotes are doubled: O'Neil becomes 'O''Neil'. Read
    // back, both NULL and empty come out as an empty string.
    return v.isEmpty() ? QStringLiteral("NULL")
                       : u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// CREATE TABLE fails on a file that already holds a records table, and runSql then fails the test.
void writeCatalogue(const QString& path, const QList<Record>& records)
{
    // one transaction: thousands of records are written in a moment
    QString sql = QStringLiteral("BEGIN; CREATE TABLE records (Categoria TEXT, Destinatario TEXT, "
                                 "Oggetto TEXT, Note TEXT, File TEXT);");
    for (const Record& r : records) {
        QStringList values;
        // Values go in field order, matching the five columns.
        for (const QString& v : r)
            values << sqlValue(v);
        sql += QStringLiteral("INSERT INTO records VALUES (%1);").arg(values.join(u','));
    }
    runSql(path, sql + QStringLiteral("COMMIT;"));
}

void touch(const QString& path)
{
    // The parent folders are made first; the file holds one byte.
    QDir().mkpath(QFileInfo(path).path());
    writeBytes(path, "x");
}

QStringList filesIn(const QString& path)
{
    QStringList files;
    for (const Record& r : readCatalogue(path))
        files << r[fieldIndex(Field::File)];
    return files;
}

QList<Record> readCatalogue(const QString& path)
{
    QList<Record> records;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        QTest::qFail("catalogue cannot be opened", __FILE__, __LINE__);
        return records;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT Categoria, Destinatario, Oggetto, Note, File FROM records "
                           "ORDER BY rowid",
                           -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            Record r;
            for (int i = 0; i < FieldCount; ++i)
                r[i] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            records << r;
        }
    } else {
        QTest::qFail(sqlite3_errmsg(db), __FILE__, __LINE__);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return records;
}

QStringList entriesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

SmallDisk::SmallDisk(int kib)
{
    // The pid keeps folders of parallel test processes apart, the serial those of one process: for
    // example fasc-disk-1234-1, then fasc-disk-1234-2.
    static int serial = 0;
    m_path = QDir::temp().filePath(
        QStringLiteral("fasc-disk-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial));
    if (!QDir().mkpath(m_path)) {
        m_error = QStringLiteral("cannot make %1").arg(m_path);
        return;
    }
    // permissionsApply() is true when not running as root; no mount is tried, but the folder
    // exists and the destructor removes it.
    if (permissionsApply()) {
        m_error = QStringLiteral("mounting a small file system needs root");
        return;
    }
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=%1k").arg(kib), QStringLiteral("fasc-test"), m_path});
    mount.waitForFinished(20000);
    m_mounted = mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    if (!m_mounted)
        m_error = QStringLiteral("mount -t tmpfs failed: %1")
                      .arg(QString::fromLocal8Bit(mount.readAllStandardError()).trimmed());
}

SmallDisk::~SmallDisk()
{
    // A lazy unmount detaches even while files are still open, so the now empty folder can then be
    // removed.
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
    QDir().rmdir(m_path);
}

void SmallDisk::fill()
{
    QFile filler(QDir(m_path).filePath(QStringLiteral(".filler")));
    // Unbuffered makes each write reach the file system, so the first failing write is the full
    // disk; Append lets a second fill() go on from the same file.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    // Whole 4096-byte blocks first, then single bytes until a write fails, so no free byte is
    // left.
    while (filler.write(block) == block.size()) {
    }
    // the last partial block, byte by byte
    while (filler.write("x", 1) == 1) {
    }
}

void SmallDisk::unfill()
{
    QFile::remove(QDir(m_path).filePath(QStringLiteral(".filler")));
}

namespace {

bool isMounted(const QString& path)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    QByteArray escaped = path.toUtf8();
    // mountinfo writes these characters as octal escapes; the backslash is escaped first so the
    // escapes added after it are not escaped again.
    escaped.replace("\\", "\\134").replace(" ", "\\040").replace("\t", "\\011");
    for (const QByteArray& line : table.readAll().split('\n'))
        if (line.split(' ').value(4) == escaped)
            return true;
    return false;
}

// Why /dev/fuse cannot be used here; empty when it can.
QString fuseUnusable()
{
#ifdef FASC_HUNGFS
    QFile device(QStringLiteral("/dev/fuse"));
    if (!device.open(QIODevice::ReadWrite))
        return QStringLiteral("/dev/fuse cannot be opened: %1").arg(device.errorString());
    return {};
#else
    return QStringLiteral("the FUSE test file system was not built (libfuse3 not found)");
#endif
}

} // namespace

HungDrive::HungDrive()
{
    static int serial = 0;
    m_dir = QDir::temp().filePath(
        QStringLiteral("fasc-hung-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial));
    // m_dir holds the mount point, the release file and the lookup log whose paths the daemon is
    // given.
    m_mountPoint = m_dir + "/drive";
    if (!QDir().mkpath(m_mountPoint)) {
        m_error = QStringLiteral("cannot make %1").arg(m_mountPoint);
        return;
    }
    m_error = fuseUnusable();
    if (!m_error.isEmpty())
        return;
#ifdef FASC_HUNGFS
    // In the foreground, a child of this process: it ends with it.
    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProgram(QStringLiteral(FASC_HUNGFS));
    m_daemon->setArguments({m_dir + "/released", m_dir + "/lookups", m_mountPoint,
                            QStringLiteral("-f"), QStringLiteral("-o"),
                            QStringLiteral("max_threads=16")});
    m_daemon->setProcessChannelMode(QProcess::MergedChannels);
    m_daemon->start();
    if (!m_daemon->waitForStarted(10000)) {
        m_error =
            QStringLiteral("cannot start %1: %2").arg(m_daemon->program(), m_daemon->errorString());
        return;
    }
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for at most 10 seconds, ending early if the daemon exits; waitForFinished
    // serves as a sleep that also notices the exit.
    while (!(m_mounted = isMounted(m_mountPoint)) && waited.elapsed() < 10000 &&
           m_daemon->state() == QProcess::Running)
        m_daemon->waitForFinished(20);
    if (!m_mounted)
        m_error = QStringLiteral("the FUSE file system did not mount: %1")
                      .arg(QString::fromLocal8Bit(m_daemon->readAll()).trimmed());
#endif
}

HungDrive::~HungDrive()
{
    // The order matters: lookups are released and the releaser thread joined before unmounting, so
    // nothing is still waiting on the drive.
    release();
    if (m_releaser.joinable())
        m_releaser.join();
    if (m_mounted) {
        // the lookups let go come back within their next poll
        QTest::qSleep(100);
        // A nonzero exit of fusermount3 falls back to a lazy umount.
        if (QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), m_mountPoint}))
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint});
    }
    if (m_daemon && m_daemon->state() != QProcess::NotRunning) {
        // Once unmounted the foreground daemon ends by itself; after 5 seconds it is killed.
        if (!m_daemon->waitForFinished(5000))
            m_daemon->kill();
        m_daemon->waitForFinished(5000);
    }
    m_daemon.reset();
    QDir(m_dir).removeRecursively();
}

void HungDrive::release()
{
    if (!m_dir.isEmpty())
        writeBytes(m_dir + "/released", {});
}

void HungDrive::releaseAfter(int ms)
{
    // One releaser thread at a time: a second call is ignored until the destructor joins the
    // first.
    if (m_releaser.joinable())
        return;
    const QString released = m_dir + "/released";
    // The thread captures copies of the path and delay, not the object.
    m_releaser = std::thread([released, ms] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms && !QFile::exists(released))
            QThread::msleep(20);
        // Opening for writing creates the file, whether the delay ran out or release() came first.
        QFile file(released);
        (void)file.open(QIODevice::WriteOnly);
    });
}

QStringList HungDrive::lookups() const
{
    QStringList paths;
    // The log has one path per line; a missing log gives an empty list.
    for (const QByteArray& line : readBytes(m_dir + "/lookups").split('\n'))
        if (!line.isEmpty())
            paths << QString::fromUtf8(line);
    return paths;
}

bool permissionsApply()
{
#ifdef Q_OS_UNIX
    // An effective user id of 0 is root, which file permissions do not stop.
    return ::geteuid() != 0;
#else
    return false;
#endif
}

// Closes a window a test left open, as its title bar's close button would; a dialog is
// rejected (a message box with no escape button ignores a close).
static void closeLeftOpen(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

bool answerWindow(const std::function<void()>& open, const std::function<void(QWidget*)>& answer,
                  const std::function<QWidget*()>& find)
{
    constexpr int TimeoutMs = 20000;
    QPointer<QWidget> window;
    bool answered = false;
    bool timedOut = false;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(10);
    // The timer fires inside the event loop that open() runs, which is why a modal window can be
    // answered at all.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!answered) {
            // up as the user sees it: shown and drawn on the screen
            window = find ? find() : QApplication::activeModalWidget();
            if (window && window->isVisible() && window->windowHandle() &&
                window->windowHandle()->isExposed()) {
                answered = true;
                // The 20 seconds count again from the answer, now for the window to close.
                waited.restart();
                answer(window);
                return;
            }
        } else if (!window || !window->isVisible()) {
            poll.stop();
            return;
        }
        if (waited.elapsed() < TimeoutMs)
            return;
        poll.stop();
        timedOut = true;
        qWarning(answered ? "answerWindow: the window was not closed; closing it"
                          : "answerWindow: no window came up");
        // When no window was ever found, the active modal widget is closed, so that open() can
        // return.
        if (QWidget* left = window ? window.data() : QApplication::activeModalWidget())
            closeLeftOpen(left);
    });
    poll.start();
    open();
    // Also stops the timer when open() returned before any window came up.
    poll.stop();
    return answered && !timedOut && (!window || !window->isVisible());
}

QStringList categoriesOf(const RecordStore& store)
{
    QStringList list;
    for (int i = 0; i < store.view().count(); ++i)
        list << store.view().value(i, Field::Categoria);
    return list;
}

void addRecord(RecordStore& store, const Record& r)
{
    // Only non-empty fields are set between insert() and post(); the others keep what insert()
    // gives them.
    store.cursor().insert();
    for (int i = 0; i < FieldCount; ++i)
        if (!r[i].isEmpty())
            store.cursor().setPendingValue(Field(i), r[i]);
    store.cursor().post();
}

void setFileAt(RecordStore& store, int row, const QString& path)
{
    // The row in view is mapped to its catalogue row, which is then named by category and rowId.
    const CatalogueRow& r = store.catalogue().rows()[store.view().rowIndex(row)];
    store.catalogue().setFile({r.category, r.rowId}, path);
}

Record record(const QString& category, const QString& addressee, const QString& subject,
              const QString& note, const QString& file)
{
    return Record{category, addressee, subject, note, file};
}

} // namespace TestSupport
