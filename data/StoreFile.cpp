#include "data/StoreFile.h"

#include "data/AppError.h"
#include "data/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>
#include <system_error>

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

// The reason SQLite gives for its last failure, in words a user can act on where it can.
QString sqliteReason(sqlite3* db)
{
    if (!db)
        return QStringLiteral("out of memory");
    const int code = sqlite3_extended_errcode(db) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return QStringLiteral("It is in use by another program");
    QString text = QString::fromUtf8(sqlite3_errmsg(db));
    const int system = sqlite3_system_errno(db);
    if (system != 0 && (code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_FULL ||
                        code == SQLITE_READONLY))
        text += QStringLiteral(" (%1)").arg(
            QString::fromLocal8Bit(std::generic_category().message(system)));
    return text;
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

QString readFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot read file \"%1\". %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write file \"%1\". %2")
        .arg(QDir::toNativeSeparators(path), reason);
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
        failToRead(QStringLiteral("It is a folder, not a file"));
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        failToRead(probe.errorString());
    probe.close();

    try {
        // Read-write, so that SQLite can finish what an interrupted writer left (a journal to
        // roll back, a log to fold in); SQLite itself falls back to reading only when the file
        // cannot be written.
        m_db = openDb(path, SQLITE_OPEN_READWRITE);
    } catch (const AppError& e) {
        failToRead(e.text());
    }
    // Damaged pages are refused instead of being read as fewer records.
    exec("PRAGMA cell_size_check=ON");
    checkTable();

    if (!folderWritable(path))
        m_readOnly = QStringLiteral("The folder is read-only");
    else if (sqlite3_db_readonly(m_db.get(), "main") == 1)
        m_readOnly = QStringLiteral("The file is read-only");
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
        failToRead(QStringLiteral("It has no table \"%1\"").arg(QString::fromUtf8(m_table.name)));
    for (const StoreColumn& c : m_table.columns) {
        const QString name = QString::fromUtf8(c.name);
        auto it = std::find_if(found.begin(), found.end(), [&](const auto& f) {
            return f.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == found.end())
            failToRead(QStringLiteral("The field \"%1\" is missing").arg(name));
        if (it->second.compare(QString::fromUtf8(c.type), Qt::CaseInsensitive) != 0)
            failToRead(QStringLiteral("The field \"%1\" is of type \"%2\", not %3")
                           .arg(name, it->second, QString::fromUtf8(c.type)));
    }
}

void StoreFile::create(const QString& path, const StoreTable& table)
{
    // A link stays a link: the file is made where it points.
    const QFileInfo link(path);
    const QString target = link.isSymLink() ? link.symLinkTarget() : path;
    const QString temp = target + QStringLiteral(".saving");
    const auto fail = [&](const QString& reason) {
        QFile::remove(temp);
        throw AppError(writeFailure(path, reason));
    };
    // What an interrupted earlier attempt left behind is of no use.
    QFile::remove(temp);
    {
        // Made here first: the system's reason for a failure is clearer than SQLite's.
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            fail(file.errorString());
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
        fail(e.text());
    }
    if (const QString error = replaceFile(temp, target); !error.isEmpty())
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
    // Read the pages where they lie in the system's file cache instead of copying each one
    // out (SQLite caps this at its largest mapping).
    m_file.exec("PRAGMA mmap_size=2147418112");
}

StoreFile::Rows::~Rows()
{
    // The file stays open for the run: let go of the mapping, or all of the file would stay
    // in the program's memory.
    m_statement.reset();
    sqlite3_exec(m_file.m_db.get(), "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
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

namespace {

// A value mapped by the StoreFile::ValueMap a function of the connection carries.
std::optional<QByteArray> mappedValue(sqlite3_context* context, sqlite3_value* arg)
{
    const auto& map = *static_cast<const StoreFile::ValueMap*>(sqlite3_user_data(context));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arg));
    return map(text ? QByteArrayView(text, sqlite3_value_bytes(arg)) : QByteArrayView());
}

// No exception may cross SQLite's frames: a failure ends the statement instead.
void sqlMapped(sqlite3_context* context, int, sqlite3_value** args)
{
    try {
        const std::optional<QByteArray> value = mappedValue(context, args[0]);
        if (!value || value->isEmpty())
            sqlite3_result_null(context);
        else
            sqlite3_result_text(context, value->constData(), int(value->size()), SQLITE_TRANSIENT);
    } catch (...) {
        sqlite3_result_error_nomem(context);
    }
}

void sqlChanged(sqlite3_context* context, int, sqlite3_value** args)
{
    try {
        sqlite3_result_int(context, mappedValue(context, args[0]).has_value() ? 1 : 0);
    } catch (...) {
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

qint64 StoreFile::insert(const std::vector<QByteArrayView>& utf8)
{
    checkWritable();
    sqlite3_stmt* s = insertStatement();
    bindTexts(s, utf8);
    runChange(s);
    return sqlite3_last_insert_rowid(m_db.get());
}

void StoreFile::bindTexts(sqlite3_stmt* statement, const std::vector<QByteArrayView>& utf8)
{
    for (size_t i = 0; i < utf8.size(); ++i) {
        const int column = int(i) + 1;
        const int rc = utf8[i].isEmpty() ? sqlite3_bind_null(statement, column)
                                         : sqlite3_bind_text(statement, column, utf8[i].data(),
                                                             int(utf8[i].size()), SQLITE_STATIC);
        if (rc != SQLITE_OK)
            failToWrite(reason());
    }
}

void StoreFile::update(qint64 rowId, const std::vector<QByteArrayView>& utf8)
{
    checkWritable();
    if (!m_update) {
        QStringList sets;
        for (const StoreColumn& c : m_table.columns)
            sets << quoted(c.name) + QStringLiteral(" = ?");
        m_update = prepare(
            ("UPDATE " + quoted(m_table.name) + " SET " + sets.join(u", ") + " WHERE rowid = ?")
                .toUtf8());
    }
    bindTexts(m_update.get(), utf8);
    sqlite3_bind_int64(m_update.get(), int(utf8.size()) + 1, rowId);
    runChange(m_update.get());
    // another program may have taken the row away meanwhile
    if (sqlite3_changes(m_db.get()) != 1)
        failToWrite(QStringLiteral("The record is no longer in it"));
}

void StoreFile::mapColumn(int column, const ValueMap& map, qint64 expected)
{
    checkWritable();
    // One statement over the whole table, SQLite's own scan, with the map as a function of
    // this connection for as long as it runs.
    sqlite3* db = m_db.get();
    const auto setFunctions = [db](void* user) {
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
        sqlite3_create_function_v2(db, "fasc_mapped", 1, flags, user, user ? sqlMapped : nullptr,
                                   nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, "fasc_changed", 1, flags, user, user ? sqlChanged : nullptr,
                                   nullptr, nullptr, nullptr);
    };
    setFunctions(const_cast<ValueMap*>(&map));
    const QString name = quoted(m_table.columns.at(size_t(column)).name);
    try {
        execOn(db, "BEGIN IMMEDIATE");
        execOn(db, QStringLiteral("UPDATE %1 SET %2 = fasc_mapped(%2) WHERE fasc_changed(%2)")
                       .arg(quoted(m_table.name), name)
                       .toUtf8());
        if (sqlite3_changes64(db) != expected)
            throw AppError(QStringLiteral("It changed while it was being written"));
        execOn(db, "COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        setFunctions(nullptr);
        try {
            throw;
        } catch (const AppError& e) {
            failToWrite(e.text());
        }
    }
    setFunctions(nullptr);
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
    checkWritable();
    sqlite3* db = m_db.get();
    sqlite3_stmt* s = insertStatement();
    const int columns = int(m_table.columns.size());
    std::vector<qint64> ids;
    ids.reserve(size_t(count));
    const auto rollBack = [&] {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    try {
        execOn(db, "BEGIN IMMEDIATE");
        for (qint64 i = 0; i < count; ++i) {
            if (i % Step == 0 && goOn && !goOn(i, count)) {
                rollBack();
                return false;
            }
            const QByteArrayView* values = row(i);
            for (int c = 0; c < columns; ++c) {
                const QByteArrayView v = values[c];
                const int rc = v.isEmpty() ? sqlite3_bind_null(s, c + 1)
                                           : sqlite3_bind_text(s, c + 1, v.data(), int(v.size()),
                                                               SQLITE_STATIC);
                if (rc != SQLITE_OK)
                    throw AppError(sqliteReason(db));
            }
            if (sqlite3_step(s) != SQLITE_DONE)
                throw AppError(sqliteReason(db));
            sqlite3_reset(s);
            ids.push_back(sqlite3_last_insert_rowid(db));
        }
        sqlite3_clear_bindings(s);
        if (goOn && !goOn(count, count)) {
            rollBack();
            return false;
        }
        execOn(db, "COMMIT");
    } catch (const AppError& e) {
        // the reason is read before the rollback replaces it
        QString why = e.text();
        if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_CANTOPEN && !folderWritable(m_path))
            why = QStringLiteral("The folder is read-only");
        rollBack();
        failToWrite(why);
    } catch (...) {
        // anything else (no memory, or thrown by goOn or row) must not leave the transaction
        // open: every later change would join it and never reach the disk
        rollBack();
        throw;
    }
    rowIds = std::move(ids);
    return true;
}

void StoreFile::remove(qint64 rowId)
{
    checkWritable();
    if (!m_remove)
        m_remove = prepare(("DELETE FROM " + quoted(m_table.name) + " WHERE rowid = ?").toUtf8());
    sqlite3_bind_int64(m_remove.get(), 1, rowId);
    runChange(m_remove.get());
}

void StoreFile::setFirstRow(int column, qint64 value)
{
    checkWritable();
    const QString name = quoted(m_table.columns.at(size_t(column)).name);
    const QString table = quoted(m_table.name);
    // One transaction: the row is changed, or added, or nothing happened.
    try {
        execOn(m_db.get(), "BEGIN IMMEDIATE");
        execOn(m_db.get(),
               QStringLiteral("UPDATE %1 SET %2 = %3 WHERE rowid = (SELECT min(rowid) FROM %1)")
                   .arg(table, name)
                   .arg(value)
                   .toUtf8());
        if (sqlite3_changes(m_db.get()) == 0)
            execOn(m_db.get(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, name)
                                   .arg(value)
                                   .toUtf8());
        execOn(m_db.get(), "COMMIT");
    } catch (const AppError& e) {
        if (!sqlite3_get_autocommit(m_db.get()))
            sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        failToWrite(e.text());
    }
}

void StoreFile::runChange(sqlite3_stmt* statement)
{
    // Outside a transaction of its own making, one statement is one transaction: committed
    // (and, with synchronous=FULL, on disk) when the step is done, or rolled back whole.
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE)
        failToWrite(reason());
}

void StoreFile::checkWritable() const
{
    if (!m_readOnly.isEmpty())
        failToWrite(m_readOnly + QStringLiteral(": it can be read but not changed."));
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
        failToRead(e.text());
    }
}

QString StoreFile::reason() const
{
    QString text = sqliteReason(m_db.get());
    // SQLite cannot make its journal beside a file in a folder that became read-only.
    if ((sqlite3_extended_errcode(m_db.get()) & 0xff) == SQLITE_CANTOPEN && !folderWritable(m_path))
        text = QStringLiteral("The folder is read-only");
    return text;
}

void StoreFile::failToRead(const QString& reason) const
{
    throw AppError(readFailure(m_path, reason));
}

void StoreFile::failToWrite(const QString& reason) const
{
    throw AppError(writeFailure(m_path, reason));
}
