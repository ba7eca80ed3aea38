/*
 * Wraps SQLite's C calls for the store files: opening a connection with extended codes and a busy
 * wait, running a statement, quoting names, and putting a failure into bilingual words. A failing
 * call throws AppError built by sqliteReason, which reads the connection's last error, so the
 * error must be read before anything else runs on it.
 */
#include "data/store/SqliteSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <system_error>

using Messages::asIs;
using Messages::Bilingual;
using Messages::both;
using Id = Messages::Id;

namespace SqliteSupport {

QString quoted(const char* identifier)
{
    // Each double quote inside is doubled and the name is wrapped in them: a"b becomes "a""b".
    return u'"' + QString::fromUtf8(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString columnList(const StoreTable& table)
{
    QStringList names;
    for (const StoreColumn& c : table.columns)
        names << quoted(c.name);
    return names.join(u", ");
}

void configureSqlite()
{
    // A function-local static runs the setting once, even when the first calls come from several
    // threads.
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(done);
}

Bilingual sqliteReason(sqlite3* db)
{
    if (!db) // SQLite's words for a connection it could not even make
        return asIs(QString::fromUtf8(sqlite3_errmsg(nullptr)));
    const int extended = sqlite3_extended_errcode(db);
    // The low byte of an extended code is its primary code.
    const int code = extended & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return both(Id::InUseElsewhere);
    // SQLite's own words ("attempt to write a readonly database") would send the user looking
    // at permissions.
    if (extended == SQLITE_READONLY_DBMOVED)
        return both(Id::MovedOrDeleted);
    QString text = QString::fromUtf8(sqlite3_errmsg(db));
    const int system = sqlite3_system_errno(db);
    // The system's error number is added only for failures of the file itself.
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
    // Owned before rc is checked: a failed open can still return a connection, whose message is
    // read and which is then closed.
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

bool folderWritable(const QString& path)
{
    const QFileInfo fi(path);
    const QString file = fi.canonicalFilePath();
    // A path that does not resolve, such as a file not yet made, falls back to its absolute path.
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

} // namespace SqliteSupport

void SqliteClose::operator()(sqlite3* db) const
{
    sqlite3_close(db);
}

void SqliteFinalize::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}
