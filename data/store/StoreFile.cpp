#include "data/store/StoreFile.h"

#include "data/AppError.h"
#include "data/store/ReplaceFile.h"
#include "data/store/SqliteSupport.h"
#include "i18n/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using Messages::asIs;
using Messages::Bilingual;
using Messages::both;
using Id = Messages::Id;
using namespace SqliteSupport;

// ---- opening ----

StoreFile::StoreFile(const QString& path, const StoreTable& table) : m_path(path), m_table(table)
{
    // The system's own reason (missing, a folder, no permission) is clearer than SQLite's.
    const QFileInfo fi(path);
    if (fi.isDir())
        failToRead(both(Id::FolderNotAFile));
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        failToRead(asIs(probe.errorString()));
    probe.close();

    try {
        // Read-write, so that SQLite can finish what an interrupted writer left (a journal to
        // roll back, a log to fold in); SQLite itself falls back to reading only when the file
        // cannot be written.
        m_db = openDb(path, SQLITE_OPEN_READWRITE);
    } catch (const AppError& e) {
        failToRead(e.message());
    }
    // Damaged pages are refused instead of being read as fewer records.
    exec("PRAGMA cell_size_check=ON");
    checkTable();
    // Pages are read into SQLite's own small cache, never mapped: every page of a mapped file
    // that a load touched would count in the program's memory, beside the records built from
    // it, until the mapping went (twice the file at the load's peak). A load is about as fast
    // either way.
    exec("PRAGMA mmap_size=0");
    m_version = prepare("PRAGMA data_version");
    try {
        m_dataVersion = dataVersion();
    } catch (const AppError& e) {
        failToRead(e.message());
    }

    if (!folderWritable(path))
        m_readOnly = both(Id::FolderReadOnly);
    else if (sqlite3_db_readonly(m_db.get(), "main") == 1)
        m_readOnly = both(Id::FileReadOnly);
    if (m_readOnly.isEmpty()) {
        // A rollback journal that exists only during a change: nothing lies beside the file
        // at rest. A file in another mode is switched, which also folds in its log.
        exec("PRAGMA journal_mode=DELETE");
        exec("PRAGMA synchronous=FULL");
    }
}

StoreFile::~StoreFile() = default;

void StoreFile::checkTable() const
{
    std::vector<std::pair<QString, QString>> found; // name, declared type
    {
        const SqliteStatement info =
            prepare(("PRAGMA table_info(" + quoted(m_table.name) + ")").toUtf8());
        int rc;
        while ((rc = sqlite3_step(info.get())) == SQLITE_ROW)
            found.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(
                                   sqlite3_column_text(info.get(), 1))),
                               QString::fromUtf8(reinterpret_cast<const char*>(
                                   sqlite3_column_text(info.get(), 2))));
        if (rc != SQLITE_DONE)
            failToRead(reason());
    }
    if (found.empty())
        failToRead(both(Id::NoTable).arg(QString::fromUtf8(m_table.name)));
    for (const StoreColumn& c : m_table.columns) {
        const QString name = QString::fromUtf8(c.name);
        auto it = std::find_if(found.begin(), found.end(), [&](const auto& f) {
            return f.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == found.end())
            failToRead(both(Id::FieldMissing).arg(name));
        if (it->second.compare(QString::fromUtf8(c.type), Qt::CaseInsensitive) != 0)
            failToRead(both(Id::FieldOfOtherType).arg(name, it->second, QString::fromUtf8(c.type)));
    }
}

void StoreFile::create(const QString& path, const StoreTable& table)
{
    // A link stays a link: the file is made where it points.
    const QFileInfo link(path);
    const QString target = link.isSymLink() ? link.symLinkTarget() : path;
    const QString temp = target + QStringLiteral(".saving");
    const auto fail = [&](const Bilingual& reason) {
        QFile::remove(temp);
        throw AppError(writeFailure(path, reason));
    };
    // What an interrupted earlier attempt left behind is of no use.
    QFile::remove(temp);
    {
        // Made here first: the system's reason for a failure is clearer than SQLite's.
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            fail(asIs(file.errorString()));
    }
    try {
        SqliteDb db = openDb(temp, SQLITE_OPEN_READWRITE);
        QStringList defs;
        for (const StoreColumn& c : table.columns)
            defs << quoted(c.name) + u' ' + QString::fromUtf8(c.type);
        // FULL: the table is on disk before the rename makes the file the store.
        execOn(db.get(), "PRAGMA journal_mode=DELETE");
        execOn(db.get(), "PRAGMA synchronous=FULL");
        execOn(db.get(),
               ("CREATE TABLE " + quoted(table.name) + " (" + defs.join(u", ") + ")").toUtf8());
    } catch (const AppError& e) {
        fail(e.message());
    }
    if (const Bilingual error = replaceFile(temp, target); !error.isEmpty())
        fail(error);
}

std::unique_ptr<StoreFile> StoreFile::openOrCreate(const QString& path, const StoreTable& table)
{
    // One made meanwhile by somebody else is used, never replaced.
    const QFileInfo fi(path);
    if (!fi.exists() || (fi.isFile() && fi.size() == 0))
        create(path, table);
    return std::make_unique<StoreFile>(path, table);
}

// ---- reading ----

StoreFile::Rows::Rows(const StoreFile& file, SqliteStatement statement)
    : m_file(file), m_statement(std::move(statement))
{
    // The rows and the data version they belong to, read in one transaction: a change another
    // program commits meanwhile is either in both or in neither.
    m_file.exec("BEGIN");
    try {
        m_file.m_dataVersion = m_file.dataVersion();
    } catch (const AppError& e) {
        sqlite3_exec(m_file.m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        m_file.failToRead(e.message());
    }
}

StoreFile::Rows::~Rows()
{
    m_statement.reset();
    sqlite3_exec(m_file.m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    // The file stays open for the run: the pages cached for the read are of no further use.
    sqlite3_db_release_memory(m_file.m_db.get());
}

StoreFile::Rows StoreFile::rows() const
{
    return Rows(
        *this,
        prepare(
            ("SELECT rowid, " + columnList(m_table) + " FROM " + quoted(m_table.name)).toUtf8()));
}

bool StoreFile::Rows::next()
{
    const int rc = sqlite3_step(m_statement.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_file.failToRead(m_file.reason());
    return false;
}

qint64 StoreFile::Rows::rowId() const
{
    return sqlite3_column_int64(m_statement.get(), 0);
}

QByteArrayView StoreFile::Rows::text(int column) const
{
    sqlite3_stmt* s = m_statement.get();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column + 1));
    return text ? QByteArrayView(text, sqlite3_column_bytes(s, column + 1)) : QByteArrayView();
}

qint64 StoreFile::Rows::integer(int column) const
{
    return sqlite3_column_int64(m_statement.get(), column + 1);
}

bool StoreFile::change(const std::function<bool()>& work, Check check)
{
    checkWritable();
    sqlite3* db = m_db.get();
    bool asRead = false; // the file was as last read when the change began
    try {
        // Taken at once: no other program can change the file between the look at its data
        // version and the commit.
        execChange("BEGIN IMMEDIATE");
        if (check == Check::Unchanged && dataVersion() != m_dataVersion)
            throw changedByAnotherProgram();
        asRead = true;
        if (!work()) {
            execChange("ROLLBACK");
            return false;
        }
        execChange("COMMIT");
        return true;
    } catch (const AppError& e) {
        // read before the rollback replaces it
        const int failure = sqlite3_extended_errcode(db);
        throw AppError(writeFailure(m_path, undoFailedChange(e.message(), failure, asRead)),
                       e.kind());
    } catch (...) {
        // anything else (no memory, or thrown by the caller's own code) must not leave the
        // transaction open: every later change would join it and never reach the disk
        undoFailedChange({}, SQLITE_OK, asRead);
        throw;
    }
}

// Ends a change that failed for `reason`, with the file as it was; returns the reason, and that
// the change is not undone yet when it cannot be done now. `asRead`: the file was as last read
// when the change began.
Bilingual StoreFile::undoFailedChange(const Bilingual& reason, int failure, bool asRead)
{
    sqlite3* db = m_db.get();
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // A write cut short (a full disk, say) can leave SQLite's journal beside the file, "hot",
    // for the next reader to put the file back from. Read now, so that this is done while the
    // program has the file: not left for a copy taken meanwhile, nor for a later start from a
    // medium that can only be read.
    sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    // SQLite counts putting back the file as a change of its data version, like another
    // program's; the file is as it was read again, if it was when the change began.
    if (asRead) {
        try {
            m_dataVersion = dataVersion();
        } catch (const AppError&) {
            // the next change finds the file unreadable anyway
        }
    }
    // while another program holds the file, a journal beside it is that program's
    const int code = failure & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return reason;
    const QString journal =
        QFile::decodeName(sqlite3_filename_journal(sqlite3_db_filename(db, "main")));
    if (journal.isEmpty() || !QFileInfo::exists(journal))
        return reason;
    return both(Id::ChangeNotUndone).arg(reason, QDir::toNativeSeparators(journal));
}

void StoreFile::checkWritable() const
{
    if (!m_readOnly.isEmpty())
        failToWrite(both(Id::ReadButNotChanged).arg(m_readOnly));
}

// ---- helpers ----

SqliteStatement StoreFile::prepare(const QByteArray& sql) const
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        failToRead(reason());
    return SqliteStatement(statement);
}

void StoreFile::exec(const char* sql) const
{
    try {
        execOn(m_db.get(), sql);
    } catch (const AppError& e) {
        failToRead(e.message());
    }
}

// A statement of a change: a failure throws the reason alone, for the change to name the file.
void StoreFile::execChange(const char* sql) const
{
    if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw AppError(reason());
}

qint64 StoreFile::dataVersion() const
{
    sqlite3_stmt* s = m_version.get();
    const bool read = sqlite3_step(s) == SQLITE_ROW;
    const qint64 version = read ? sqlite3_column_int64(s, 0) : 0;
    const Bilingual why = read ? Bilingual() : reason();
    sqlite3_reset(s);
    if (!read)
        throw AppError(why);
    return version;
}

Bilingual StoreFile::reason() const
{
    // SQLite cannot make its journal beside a file in a folder that became read-only.
    if ((sqlite3_extended_errcode(m_db.get()) & 0xff) == SQLITE_CANTOPEN && !folderWritable(m_path))
        return both(Id::FolderReadOnly);
    return sqliteReason(m_db.get());
}

void StoreFile::failToRead(const Bilingual& reason) const
{
    throw AppError(readFailure(m_path, reason));
}

void StoreFile::failToWrite(const Bilingual& reason) const
{
    throw AppError(writeFailure(m_path, reason));
}
