#pragma once

#include "data/AppError.h"
#include "data/store/StoreFile.h"
#include "i18n/Messages.h"

#include <QByteArray>
#include <QString>

// What the store files' code shares about SQLite: opening a database, running a statement, and
// the words a failure is told in.
namespace SqliteSupport {

// How long a change waits for another program that has the file locked.
constexpr int BusyTimeoutMs = 3000;

QString quoted(const char* identifier);
QString columnList(const StoreTable& table);
// SQLite keeps memory statistics behind a global mutex by default; the program never reads
// them. This must happen before SQLite starts, so it is done on the first open.
void configureSqlite();
// The reason SQLite gives for its last failure, in words a user can act on where it can;
// otherwise SQLite's own, with the system's where there is one.
Messages::Bilingual sqliteReason(sqlite3* db);
SqliteDb openDb(const QString& path, int flags);
void execOn(sqlite3* db, const QByteArray& sql);
// The folder where SQLite keeps its journal: the file's own, beyond any link to it.
bool folderWritable(const QString& path);
AppError changedByAnotherProgram();
Messages::Bilingual readFailure(const QString& path, const Messages::Bilingual& reason);
Messages::Bilingual writeFailure(const QString& path, const Messages::Bilingual& reason);

} // namespace SqliteSupport
