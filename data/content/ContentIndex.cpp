#include "data/content/ContentIndex.h"

#include "data/AppError.h"
#include "data/store/SqliteSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

using namespace SqliteSupport;
namespace {

// A connection that only reads, to a file that is ours; null otherwise.
SqliteDb openToRead(const QString& indexFile)
{
    configureSqlite();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(indexFile).constData(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteDb db(raw);
    if (rc != SQLITE_OK)
        return {};
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    sqlite3_exec(raw, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
    if (ContentIndex::integerOf(raw, "PRAGMA application_id") != ContentIndex::ApplicationId ||
        ContentIndex::integerOf(raw, "PRAGMA user_version") != ContentIndex::Version)
        return {};
    return db;
}

// An FTS5 query for the words that begin with `word`: a quoted string, so that no character in
// it is taken for the query language's own.
QByteArray prefixQuery(const QString& word)
{
    QString quoted = word;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return ('"' + quoted + QStringLiteral("\"*")).toUtf8();
}

// The rowids of the texts holding each word, as masks of the words.
bool matchWords(sqlite3* db, const QStringList& words, QHash<qint64, quint64>& masks)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid FROM words WHERE words MATCH ?", -1, &raw, nullptr) !=
        SQLITE_OK)
        return false;
    SqliteStatement statement(raw);
    const int count = std::min<int>(int(words.size()), ContentIndex::MaxWords);
    for (int i = 0; i < count; ++i) {
        if (words[i].trimmed().isEmpty())
            continue;
        const QByteArray query = prefixQuery(words[i]);
        sqlite3_reset(raw);
        sqlite3_bind_text(raw, 1, query.constData(), int(query.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
            masks[sqlite3_column_int64(raw, 0)] |= quint64(1) << i;
        // A word that holds no word character at all makes no query: it finds nothing.
        if (rc != SQLITE_DONE && rc != SQLITE_ERROR)
            return false;
    }
    return true;
}

void addPath(ContentHits& hits, sqlite3_stmt* statement, quint64 mask)
{
    const char* path = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    hits.add(QByteArrayView(path, sqlite3_column_bytes(statement, 0)), mask);
}

// The paths of the rowids found: looked up one by one when they are few, else read in one pass.
bool addPaths(sqlite3* db, const QHash<qint64, quint64>& masks, ContentHits& hits)
{
    const qint64 files = ContentIndex::integerOf(db, "SELECT max(id) FROM files").value_or(0);
    const bool fewHits = masks.size() * qint64(16) < files;
    sqlite3_stmt* raw = nullptr;
    const char* sql =
        fewHits ? "SELECT path FROM files WHERE id = ?" : "SELECT path, id FROM files";
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return false;
    SqliteStatement statement(raw);
    int rc = SQLITE_DONE;
    if (fewHits) {
        // In the order of the table, so that each of its pages is read once.
        QList<qint64> ids = masks.keys();
        std::sort(ids.begin(), ids.end());
        for (auto id = ids.cbegin(); id != ids.cend() && rc == SQLITE_DONE; ++id) {
            sqlite3_reset(raw);
            sqlite3_bind_int64(raw, 1, *id);
            if ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
                addPath(hits, raw, masks.value(*id));
                rc = sqlite3_step(raw);
            }
        }
        return rc == SQLITE_DONE;
    }
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const quint64 mask = masks.value(sqlite3_column_int64(raw, 1));
        if (mask)
            addPath(hits, raw, mask);
    }
    return rc == SQLITE_DONE;
}

} // namespace

QString ContentIndex::fileFor(const QString& catalogueFile)
{
    return QFileInfo(catalogueFile).absoluteDir().filePath(QStringLiteral("Fascicolario.idx"));
}

QString ContentIndex::setAsideFileFor(const QString& indexFile)
{
    return indexFile + QStringLiteral(".damaged");
}

ContentHits ContentIndex::match(const QString& indexFile, const QStringList& words)
{
    ContentHits hits;
    if (words.isEmpty() || !QFileInfo(indexFile).isFile())
        return hits;
    const SqliteDb db = openToRead(indexFile);
    if (!db)
        return hits;
    QHash<qint64, quint64> masks;
    // A read that fails half-way (a damaged file) gives nothing rather than part of the answer.
    if (sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        !matchWords(db.get(), words, masks) || !addPaths(db.get(), masks, hits))
        return {};
    return hits;
}
