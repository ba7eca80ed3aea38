#include "data/store/StoreFile.h"

#include "data/AppError.h"
#include "data/store/ReplaceFile.h"
#include "i18n/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <system_error>

using Messages::asIs;
using Messages::Bilingual;
using Messages::both;
using Id = Messages::Id;

namespace {

// How long a change waits for another program that has the file locked.
constexpr int BusyTimeoutMs = 3000;

QString quoted(const char* identifier)
{
    return u'"' + QString::fromUtf8(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString columnList(const StoreTable& table)
{
    QStringList names;
    for (const StoreColumn& c : table.columns)
        names << quoted(c.name);
    return names.join(u", ");
}

// SQLite keeps memory statistics behind a global mutex by default; the program never reads
// them. This must happen before SQLite starts, so it is done on the first open.
void configureSqlite()
{
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(done);
}

// The reason SQLite gives for its last failure, in words a user can act on where it can;
// otherwise SQLite's own, with the system's where there is one.
Bilingual sqliteReason(sqlite3* db)
{
    if (!db) // SQLite's words for a connection it could not even make
        return asIs(QString::fromUtf8(sqlite3_errmsg(nullptr)));
    const int extended = sqlite3_extended_errcode(db);
    const int code = extended & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return both(Id::InUseElsewhere);
    // SQLite's own words ("attempt to write a readonly database") would send the user looking
    // at permissions.
    if (extended == SQLITE_READONLY_DBMOVED)
        return both(Id::MovedOrDeleted);
    QString text = QString::fromUtf8(sqlite3_errmsg(db));
    const int system = sqlite3_system_errno(db);
    if (system != 0 && (code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_FULL ||
                        code == SQLITE_READONLY))
        text += QStringLiteral(" (%1)").arg(
            QString::fromLocal8Bit(std::generic_category().message(system)));
    return asIs(text);
}

SqliteDb openDb(const QString& path, int flags)
{
    configureSqlite();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   flags | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteDb owned(db);
    if (rc != SQLITE_OK)
        throw AppError(sqliteReason(db));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    return owned;
}

void execOn(sqlite3* db, const QByteArray& sql)
{
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw AppError(sqliteReason(db));
}

// The folder where SQLite keeps its journal: the file's own, beyond any link to it.
bool folderWritable(const QString& path)
{
    const QFileInfo fi(path);
    const QString file = fi.canonicalFilePath();
    return QFileInfo(QFileInfo(file.isEmpty() ? fi.absoluteFilePath() : file).absolutePath())
        .isWritable();
}

AppError changedByAnotherProgram()
{
    return AppError(both(Id::ChangedSinceRead), AppError::Kind::ChangedElsewhere);
}

Bilingual readFailure(const QString& path, const Bilingual& reason)
{
    return both(Id::CannotReadFile).arg(QDir::toNativeSeparators(path), reason);
}

Bilingual writeFailure(const QString& path, const Bilingual& reason)
{
    return both(Id::CannotWriteFile).arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

void SqliteClose::operator()(sqlite3* db) const
{
    sqlite3_close(db);
}

void SqliteFinalize::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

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

// ---- changes ----

bool StoreFile::changedElsewhere() const
{
    try {
        return dataVersion() != m_dataVersion;
    } catch (const AppError& e) {
        failToRead(e.message());
    }
}

qint64 StoreFile::insert(const std::vector<QByteArrayView>& utf8)
{
    sqlite3_stmt* s = insertStatement();
    change([&] {
        bindTexts(s, 1, utf8, true);
        step(s);
        return true;
    });
    return sqlite3_last_insert_rowid(m_db.get());
}

// A row still holds the values read when each column, as text, is the value read: NULL and an
// empty text both read as empty, so both match one (the values are bound as text, empty ones
// too). Compared as the value of an expression, not as the column, a text is not matched by the
// column's own collation (NOCASE, say) either: byte for byte.
QString StoreFile::oldValuesMatch() const
{
    QStringList tests{QStringLiteral("rowid = ?")};
    for (const StoreColumn& c : m_table.columns)
        tests << QStringLiteral("coalesce(CAST(%1 AS TEXT), '') = ?").arg(quoted(c.name));
    return tests.join(QStringLiteral(" AND "));
}

void StoreFile::update(qint64 rowId, const std::vector<QByteArrayView>& old,
                       const std::vector<QByteArrayView>& utf8)
{
    if (!m_update) {
        QStringList sets;
        for (const StoreColumn& c : m_table.columns)
            sets << quoted(c.name) + QStringLiteral(" = ?");
        m_update = prepare(("UPDATE " + quoted(m_table.name) + " SET " + sets.join(u", ") +
                            " WHERE " + oldValuesMatch())
                               .toUtf8());
    }
    sqlite3_stmt* s = m_update.get();
    change([&] {
        bindTexts(s, 1, utf8, true);
        sqlite3_bind_int64(s, int(utf8.size()) + 1, rowId);
        bindTexts(s, int(utf8.size()) + 2, old, false);
        step(s);
        requireOneRowChanged();
        return true;
    });
}

void StoreFile::remove(qint64 rowId, const std::vector<QByteArrayView>& old)
{
    if (!m_remove)
        m_remove = prepare(
            ("DELETE FROM " + quoted(m_table.name) + " WHERE " + oldValuesMatch()).toUtf8());
    sqlite3_stmt* s = m_remove.get();
    change([&] {
        sqlite3_bind_int64(s, 1, rowId);
        bindTexts(s, 2, old, false);
        step(s);
        requireOneRowChanged();
        return true;
    });
}

// The row read is no longer there as it was read: another program deleted or changed it, or
// gave its row id to another record (a VACUUM, a delete and an insert).
void StoreFile::requireOneRowChanged() const
{
    if (sqlite3_changes64(m_db.get()) != 1)
        throw changedByAnotherProgram();
}

void StoreFile::bindTexts(sqlite3_stmt* statement, int first, std::span<const QByteArrayView> utf8,
                          bool emptyIsNull)
{
    for (size_t i = 0; i < utf8.size(); ++i) {
        const int column = first + int(i);
        const QByteArrayView v = utf8[i];
        int rc;
        if (!v.isEmpty())
            rc = sqlite3_bind_text(statement, column, v.data(), int(v.size()), SQLITE_STATIC);
        else if (emptyIsNull)
            rc = sqlite3_bind_null(statement, column);
        else // a text of no characters: a null pointer would bind NULL
            rc = sqlite3_bind_text(statement, column, "", 0, SQLITE_STATIC);
        if (rc != SQLITE_OK)
            throw AppError(reason());
    }
}

// Runs a change statement to its end and makes it ready for the next use; a failure throws
// SQLite's reason, read before anything else replaces it.
void StoreFile::step(sqlite3_stmt* statement) const
{
    if (sqlite3_step(statement) == SQLITE_DONE) {
        sqlite3_reset(statement);
        return;
    }
    const Bilingual why = reason();
    sqlite3_reset(statement);
    throw AppError(why);
}

void StoreFile::setColumn(int column, qint64 count,
                          const std::function<ColumnChange(qint64 i)>& changeOf, qint64 tableRows)
{
    // One statement a row costs a look-up in the table's tree each; past a share of the table,
    // one pass over it all costs less.
    if (count * 8 > tableRows)
        setColumnInOnePass(column, count, changeOf);
    else
        setColumnByRow(column, count, changeOf);
}

void StoreFile::setColumnByRow(int column, qint64 count,
                               const std::function<ColumnChange(qint64 i)>& changeOf)
{
    if (!m_setColumn || m_setColumnIndex != column) {
        m_setColumn = prepare(("UPDATE " + quoted(m_table.name) + " SET " +
                               quoted(m_table.columns.at(size_t(column)).name) + " = ? WHERE " +
                               oldValuesMatch())
                                  .toUtf8());
        m_setColumnIndex = column;
    }
    sqlite3_stmt* s = m_setColumn.get();
    const size_t columns = m_table.columns.size();
    // the values bound are the caller's: none may stay bound once this returns
    struct Unbind {
        sqlite3_stmt* statement;
        ~Unbind() { sqlite3_clear_bindings(statement); }
    } unbind{s};
    change([&] {
        for (qint64 i = 0; i < count; ++i) {
            const ColumnChange c = changeOf(i);
            bindTexts(s, 1, std::span(&c.value, 1), true);
            sqlite3_bind_int64(s, 2, c.rowId);
            bindTexts(s, 3, std::span(c.old, columns), false);
            step(s);
            requireOneRowChanged();
        }
        return true;
    });
}

namespace {

// The rows a one-pass change decides, walked along with SQLite's scan of the table, which goes in
// the order of the row ids, as the changes do.
struct OnePass {
    const std::function<StoreFile::ColumnChange(qint64 i)>& changeOf;
    qint64 count;
    int columns;
    qint64 next = 0; // the change not yet reached
    std::optional<StoreFile::ColumnChange> current;

    // Whether the row scanned (its id, then its values) is one to change, holding what it held.
    bool decides(sqlite3_value** args)
    {
        const qint64 rowId = sqlite3_value_int64(args[0]);
        while ((!current || current->rowId < rowId) && next < count)
            current = changeOf(next++);
        if (!current || current->rowId != rowId)
            return false;
        for (int c = 0; c < columns; ++c) {
            sqlite3_value* v = args[c + 1];
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const QByteArrayView value =
                text ? QByteArrayView(text, sqlite3_value_bytes(v)) : QByteArrayView();
            if (value != current->old[c])
                return false;
        }
        return true;
    }
};

void sqlDecides(sqlite3_context* context, int, sqlite3_value** args)
{
    try {
        auto* pass = static_cast<OnePass*>(sqlite3_user_data(context));
        sqlite3_result_int(context, pass->decides(args) ? 1 : 0);
    } catch (...) { // no exception may cross SQLite's frames
        sqlite3_result_error_nomem(context);
    }
}

void sqlNewValue(sqlite3_context* context, int, sqlite3_value**)
{
    const auto* pass = static_cast<const OnePass*>(sqlite3_user_data(context));
    const QByteArrayView value = pass->current ? pass->current->value : QByteArrayView();
    if (value.isEmpty())
        sqlite3_result_null(context);
    else
        sqlite3_result_text(context, value.data(), int(value.size()), SQLITE_TRANSIENT);
}

} // namespace

void StoreFile::setColumnInOnePass(int column, qint64 count,
                                   const std::function<ColumnChange(qint64 i)>& changeOf)
{
    sqlite3* db = m_db.get();
    OnePass pass{changeOf, count, int(m_table.columns.size()), 0, std::nullopt};
    // functions of this connection for as long as the statement runs
    const auto setFunctions = [db](OnePass* user) {
        const int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
        sqlite3_create_function_v2(db, "fasc_decides", -1, flags, user, user ? sqlDecides : nullptr,
                                   nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, "fasc_new_value", 0, flags, user,
                                   user ? sqlNewValue : nullptr, nullptr, nullptr, nullptr);
    };
    struct Unset {
        std::function<void(OnePass*)> set;
        ~Unset() { set(nullptr); }
    } unset{setFunctions};
    setFunctions(&pass);
    QStringList args{QStringLiteral("rowid")};
    for (const StoreColumn& c : m_table.columns)
        args << quoted(c.name);
    const QByteArray sql =
        QStringLiteral("UPDATE %1 SET %2 = fasc_new_value() WHERE fasc_decides(%3)")
            .arg(quoted(m_table.name), quoted(m_table.columns.at(size_t(column)).name),
                 args.join(u", "))
            .toUtf8();
    change([&] {
        execChange(sql.constData());
        if (sqlite3_changes64(db) != count)
            throw changedByAnotherProgram();
        return true;
    });
}

sqlite3_stmt* StoreFile::insertStatement()
{
    if (!m_insert) {
        QStringList marks;
        for (size_t i = 0; i < m_table.columns.size(); ++i)
            marks << QStringLiteral("?");
        m_insert = prepare(("INSERT INTO " + quoted(m_table.name) + " (" + columnList(m_table) +
                            ") VALUES (" + marks.join(u", ") + ")")
                               .toUtf8());
    }
    return m_insert.get();
}

bool StoreFile::insertMany(qint64 count, const std::function<const QByteArrayView*(qint64 i)>& row,
                           const std::function<bool(qint64 done, qint64 count)>& goOn,
                           std::vector<qint64>& rowIds)
{
    // Rows asked about between two looks at goOn: often enough for a progress bar to move.
    constexpr qint64 Step = 1024;
    sqlite3* db = m_db.get();
    sqlite3_stmt* s = insertStatement();
    const size_t columns = m_table.columns.size();
    // the values bound are the caller's: none may stay bound once this returns
    struct Unbind {
        sqlite3_stmt* statement;
        ~Unbind() { sqlite3_clear_bindings(statement); }
    } unbind{s};
    std::vector<qint64> ids;
    ids.reserve(size_t(count));
    const bool done = change([&] {
        for (qint64 i = 0; i < count; ++i) {
            if (i % Step == 0 && goOn && !goOn(i, count))
                return false;
            bindTexts(s, 1, std::span(row(i), columns), true);
            step(s);
            ids.push_back(sqlite3_last_insert_rowid(db));
        }
        return !goOn || goOn(count, count);
    });
    if (done)
        rowIds = std::move(ids);
    return done;
}

void StoreFile::setFirstRow(int column, qint64 value)
{
    const QString name = quoted(m_table.columns.at(size_t(column)).name);
    const QString table = quoted(m_table.name);
    // One transaction: the row is changed, or added, or nothing happened.
    change(
        [&] {
            execChange(
                QStringLiteral("UPDATE %1 SET %2 = %3 WHERE rowid = (SELECT min(rowid) FROM %1)")
                    .arg(table, name)
                    .arg(value)
                    .toUtf8()
                    .constData());
            if (sqlite3_changes(m_db.get()) == 0)
                execChange(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, name)
                               .arg(value)
                               .toUtf8()
                               .constData());
            return true;
        },
        Check::Nothing);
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
