/*
 * Opens the index of file text for writing and applies changes to it. The constructor opens or
 * creates the SQLite file and asks isOurs whether it carries this index's application id, layout
 * version and exact table definitions and passes a quick check. When it does not, the file and its
 * -wal and -shm companions are moved aside and a fresh file is made. createSchema then sets the
 * journal mode and makes both tables when they are missing. Six statements are prepared once and
 * reused by put and remove, which keep a files row and its words row under the same id. Callers
 * wrap changes in begin and commit, and any SQLite failure throws AppError naming the file.
 */
#include "data/content/ContentIndex.h"

#include "data/AppError.h"
#include "data/store/SqliteSupport.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using namespace SqliteSupport;
using Messages::both;
using Id = Messages::Id;

namespace {

// isOurs compares these strings with the text SQLite keeps in sqlite_schema, so changing a single
// character here makes every existing index look foreign and be set aside.
const char* const FilesTable = "CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT NOT NULL "
                               "UNIQUE, size INTEGER, modified INTEGER)";
// unicode61 with remove_diacritics 2 folds case and strips accents, so a match ignores both.
const char* const WordsTable =
    "CREATE VIRTUAL TABLE words USING fts5(text, tokenize='unicode61 remove_diacritics 2')";

// Whether the first row a statement gives is `text`.
bool firstRowIs(sqlite3* db, const char* sql, const QByteArray& bind, const QByteArray& text)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return false;
    SqliteStatement statement(raw);
    if (!bind.isNull())
        sqlite3_bind_text(raw, 1, bind.constData(), int(bind.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(raw) != SQLITE_ROW)
        return false;
    const char* value = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    // A NULL column gives a null pointer, which counts as no match.
    return value && QByteArray(value) == text;
}

} // namespace

std::optional<qint64> ContentIndex::integerOf(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return std::nullopt;
    SqliteStatement statement(raw);
    if (sqlite3_step(raw) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(raw, 0);
}

ContentIndex::ContentIndex(const QString& indexFile) : m_file(indexFile)
{
    open(true);
    // The foreign file is closed first so it can be renamed; the second open then creates an empty
    // file for createSchema to fill.
    if (!isOurs()) {
        m_db.reset();
        setAside();
        open(true);
    }
    // This also runs for an index that already exists, so that WAL and synchronous are set on this
    // connection; it returns early once user_version matches.
    createSchema();
    // If a prepare fails, fail() throws, and the statements already held are finalized by their
    // unique_ptr members as the object is unwound.
    const auto prepare = [this](const char* sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(m_db.get(), sql, -1, &raw, nullptr) != SQLITE_OK)
            fail();
        return std::unique_ptr<sqlite3_stmt, SqliteFinalize>(raw);
    };
    m_findId = prepare("SELECT id FROM files WHERE path = ?");
    m_insertFile = prepare("INSERT INTO files(path, size, modified) VALUES(?, ?, ?)");
    m_updateFile = prepare("UPDATE files SET size = ?, modified = ? WHERE id = ?");
    m_deleteFile = prepare("DELETE FROM files WHERE id = ?");
    m_insertWords = prepare("INSERT INTO words(rowid, text) VALUES(?, ?)");
    m_deleteWords = prepare("DELETE FROM words WHERE rowid = ?");
}

ContentIndex::~ContentIndex() = default;

void ContentIndex::open(bool mayCreate)
{
    try {
        m_db = openDb(m_file, SQLITE_OPEN_READWRITE | (mayCreate ? SQLITE_OPEN_CREATE : 0));
    } catch (const AppError& e) {
        // When the folder cannot be written, that is given as the reason in place of SQLite's own
        // message.
        if (!folderWritable(m_file))
            throw AppError(writeFailure(m_file, both(Id::FolderReadOnly)));
        throw AppError(writeFailure(m_file, e.message()));
    }
    // SQLite can open a file read-only even when READWRITE is asked for; that case is refused here
    // instead of failing on the first write.
    if (sqlite3_db_readonly(m_db.get(), "main") == 1)
        throw AppError(writeFailure(m_file, both(Id::FileReadOnly)));
    // With cell_size_check on, SQLite checks cells as it reads pages, so damage shows up as
    // SQLITE_CORRUPT.
    execOn(m_db.get(), "PRAGMA cell_size_check=ON");
}

// Whether the file is an index of ours, or an empty one to make it in. A file that cannot be
// read for another reason than what it holds (another program has it locked) throws.
bool ContentIndex::isOurs()
{
    sqlite3* db = m_db.get();
    const auto pageCount = integerOf(db, "PRAGMA page_count");
    if (!pageCount) {
        // Masking with 0xff turns an extended code such as SQLITE_CORRUPT_VTAB into its primary
        // code.
        const int code = sqlite3_extended_errcode(db) & 0xff;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            return false;
        fail();
    }
    // A file with no pages was just created, so it is taken as ours and the schema is made in it.
    if (*pageCount == 0)
        return true;
    return integerOf(db, "PRAGMA application_id") == ApplicationId &&
           integerOf(db, "PRAGMA user_version") == Version &&
           firstRowIs(db, "SELECT sql FROM sqlite_schema WHERE name = ?", "files", FilesTable) &&
           firstRowIs(db, "SELECT sql FROM sqlite_schema WHERE name = ?", "words", WordsTable) &&
           firstRowIs(db, "PRAGMA quick_check", {}, "ok");
}

void ContentIndex::createSchema()
{
    sqlite3* db = m_db.get();
    try {
        // Many readers (the find) while one writes; what a crash may lose is read again.
        execOn(db, "PRAGMA journal_mode=WAL");
        execOn(db, "PRAGMA synchronous=NORMAL");
        // A matching version means isOurs has already found both tables, so nothing is created.
        if (integerOf(db, "PRAGMA user_version") == Version)
            return;
        // BEGIN IMMEDIATE takes the write lock at once, so the id, the version and both tables are
        // created together or not at all.
        execOn(db, "BEGIN IMMEDIATE");
        execOn(db, QByteArrayLiteral("PRAGMA application_id=") + QByteArray::number(ApplicationId));
        execOn(db, QByteArrayLiteral("PRAGMA user_version=") + QByteArray::number(Version));
        execOn(db, FilesTable);
        execOn(db, WordsTable);
        execOn(db, "COMMIT");
    } catch (const AppError& e) {
        rollback();
        throw AppError(writeFailure(m_file, e.message()));
    }
}

// Moves the file, and what SQLite keeps beside it, to the set-aside name, in place of an older
// one: SQLite finds them there under that name, should anyone want to look.
void ContentIndex::setAside()
{
    const QString target = setAsideFileFor(m_file);
    // The empty suffix is the main file. The old set-aside copy is removed first because
    // QFile::rename does not overwrite an existing file.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(target + suffix);
        if (QFile::exists(m_file + suffix) && !QFile::rename(m_file + suffix, target + suffix)) {
            QFile failed(m_file + suffix);
            throw AppError(writeFailure(m_file, Messages::asIs(failed.errorString())));
        }
    }
    m_setAside = true;
}

void ContentIndex::fail() const
{
    throw AppError(writeFailure(m_file, sqliteReason(m_db.get())));
}

QHash<QString, ContentIndex::Stamp> ContentIndex::stamps() const
{
    QHash<QString, Stamp> stamps;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), "SELECT path, size, modified FROM files", -1, &raw,
                           nullptr) != SQLITE_OK)
        fail();
    SqliteStatement statement(raw);
    int rc;
    // Any step result other than ROW or DONE ends the loop and throws, so a partial hash is never
    // returned.
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const QString path =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                              sqlite3_column_bytes(raw, 0));
        stamps.insert(path, Stamp{sqlite3_column_int64(raw, 1), sqlite3_column_int64(raw, 2)});
    }
    if (rc != SQLITE_DONE)
        fail();
    return stamps;
}

void ContentIndex::begin()
{
    // IMMEDIATE takes the write lock here, so a busy index fails at begin rather than partway
    // through the changes.
    if (sqlite3_exec(m_db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
}

void ContentIndex::commit()
{
    if (sqlite3_exec(m_db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The error is built before the rollback, because ROLLBACK would replace the connection's
        // last error message.
        const AppError error(writeFailure(m_file, sqliteReason(m_db.get())));
        rollback();
        throw error;
    }
}

void ContentIndex::rollback() noexcept
{
    // If a failed COMMIT has already ended the transaction, autocommit is back on and nothing is
    // rolled back.
    if (!sqlite3_get_autocommit(m_db.get()))
        sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

namespace {

// Runs a statement that gives no rows, with its bindings made; false when it fails.
bool run(sqlite3_stmt* statement)
{
    // The statement is reset and its bindings cleared whether or not the step succeeded, which
    // readies it for the next call and drops pointers bound with SQLITE_STATIC.
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done;
}

std::optional<qint64> idOf(sqlite3_stmt* findId, const QByteArray& path, bool& failed)
{
    // SQLITE_STATIC does not copy the text; `path` stays alive until the reset below.
    sqlite3_bind_text(findId, 1, path.constData(), int(path.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(findId);
    std::optional<qint64> id;
    if (rc == SQLITE_ROW)
        id = sqlite3_column_int64(findId, 0);
    // DONE means no row has that path, which is neither an id nor a failure.
    failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    sqlite3_reset(findId);
    return id;
}

} // namespace

void ContentIndex::put(const QString& path, Stamp stamp, const QString& text)
{
    const QByteArray key = path.toUtf8();
    bool failed = false;
    std::optional<qint64> id = idOf(m_findId.get(), key, failed);
    if (failed)
        fail();
    // For a known path, the stamp is updated and the old words row deleted, so the new text can be
    // inserted under the same id.
    if (id) {
        sqlite3_bind_int64(m_updateFile.get(), 1, stamp.size);
        sqlite3_bind_int64(m_updateFile.get(), 2, stamp.modified);
        sqlite3_bind_int64(m_updateFile.get(), 3, *id);
        sqlite3_bind_int64(m_deleteWords.get(), 1, *id);
        if (!run(m_updateFile.get()) || !run(m_deleteWords.get()))
            fail();
    } else {
        sqlite3_bind_text(m_insertFile.get(), 1, key.constData(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int64(m_insertFile.get(), 2, stamp.size);
        sqlite3_bind_int64(m_insertFile.get(), 3, stamp.modified);
        if (!run(m_insertFile.get()))
            fail();
        // The words row takes the new files id as its rowid. In an empty index, for example, the
        // first put gives id 1 to both rows.
        id = sqlite3_last_insert_rowid(m_db.get());
    }
    const QByteArray words = text.toUtf8();
    sqlite3_bind_int64(m_insertWords.get(), 1, *id);
    sqlite3_bind_text(m_insertWords.get(), 2, words.constData(), int(words.size()), SQLITE_STATIC);
    if (!run(m_insertWords.get()))
        fail();
}

void ContentIndex::remove(const QString& path)
{
    bool failed = false;
    const std::optional<qint64> id = idOf(m_findId.get(), path.toUtf8(), failed);
    if (failed)
        fail();
    // Removing a path that is not in the index does nothing.
    if (!id)
        return;
    sqlite3_bind_int64(m_deleteWords.get(), 1, *id);
    sqlite3_bind_int64(m_deleteFile.get(), 1, *id);
    if (!run(m_deleteWords.get()) || !run(m_deleteFile.get()))
        fail();
}
