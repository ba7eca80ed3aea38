#include "StoreFile.h"

#include "AppError.h"
#include "ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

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

QString sqliteReason(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

} // namespace

StoreReader::StoreReader(const QString& path, const StoreTable& table) : m_path(path)
{
    try {
        // The system's own reason (missing, a folder, no permission) is clearer than SQLite's.
        const QFileInfo fi(path);
        if (fi.isDir())
            fail(QStringLiteral("It is a folder, not a file"));
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            fail(probe.errorString());
        probe.close();

        configureSqlite();
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            fail(sqliteReason(m_db));

        sqlite3_stmt* info = nullptr;
        const QByteArray infoSql = ("PRAGMA table_info(" + quoted(table.name) + ")").toUtf8();
        if (sqlite3_prepare_v2(m_db, infoSql.constData(), -1, &info, nullptr) != SQLITE_OK)
            fail(sqliteReason(m_db));
        std::vector<std::pair<QString, QString>> found; // name, declared type
        int rc;
        while ((rc = sqlite3_step(info)) == SQLITE_ROW)
            found.emplace_back(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1))),
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 2))));
        sqlite3_finalize(info);
        if (rc != SQLITE_DONE)
            fail(sqliteReason(m_db));
        if (found.empty())
            fail(QStringLiteral("It has no table \"%1\"").arg(QString::fromUtf8(table.name)));

        for (const StoreColumn& c : table.columns) {
            const QString name = QString::fromUtf8(c.name);
            auto it = std::find_if(found.begin(), found.end(), [&](const auto& f) {
                return f.first.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (it == found.end())
                fail(QStringLiteral("The field \"%1\" is missing").arg(name));
            if (it->second.compare(QString::fromUtf8(c.type), Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("The field \"%1\" is of type \"%2\", not %3")
                         .arg(name, it->second, QString::fromUtf8(c.type)));
        }

        const QByteArray select =
            ("SELECT " + columnList(table) + " FROM " + quoted(table.name)).toUtf8();
        // Read the pages where they lie in the system's file cache instead of copying each one
        // out (SQLite caps this at its largest mapping).
        sqlite3_exec(m_db, "PRAGMA mmap_size=2147418112", nullptr, nullptr, nullptr);
        if (sqlite3_prepare_v2(m_db, select.constData(), -1, &m_rows, nullptr) != SQLITE_OK)
            fail(sqliteReason(m_db));
    } catch (...) {
        sqlite3_finalize(m_rows);
        sqlite3_close(m_db);
        throw;
    }
}

StoreReader::~StoreReader()
{
    sqlite3_finalize(m_rows);
    sqlite3_close(m_db);
}

bool StoreReader::next()
{
    const int rc = sqlite3_step(m_rows);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(sqliteReason(m_db));
    return false;
}

QByteArrayView StoreReader::text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_rows, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_rows, column)) : QByteArrayView();
}

qint64 StoreReader::integer(int column) const
{
    return sqlite3_column_int64(m_rows, column);
}

void StoreReader::fail(const QString& reason) const
{
    throw AppError(QStringLiteral("Cannot read file \"%1\". %2")
                       .arg(QDir::toNativeSeparators(m_path), reason));
}

QString StoreWriter::temporaryPath(const QString& path)
{
    return path + QStringLiteral(".saving");
}

StoreWriter::StoreWriter(const QString& path, const StoreTable& table)
    : m_path(path), m_temp(temporaryPath(path))
{
    // A writer that fails half-way is never fully built: clean up here, as no destructor runs.
    try {
        // What an interrupted earlier write left behind is of no use.
        QFile::remove(m_temp);
        {
            // Create the file ourselves first: the system's reason for a failure is clearer.
            QFile create(m_temp);
            if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                fail(create.errorString());
        }
        configureSqlite();
        if (sqlite3_open_v2(QFile::encodeName(m_temp).constData(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            fail(sqliteReason(m_db));
        // No journal: the temporary file is thrown away whole if anything goes wrong. FULL makes
        // the commit wait until the data is on disk, before the rename makes it the store.
        exec("PRAGMA journal_mode=OFF");
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA locking_mode=EXCLUSIVE");
        exec("PRAGMA cache_size=-32768");
        QStringList defs;
        QStringList marks;
        for (const StoreColumn& c : table.columns) {
            defs << quoted(c.name) + u' ' + QString::fromUtf8(c.type);
            marks << QStringLiteral("?");
        }
        exec(("CREATE TABLE " + quoted(table.name) + " (" + defs.join(u", ") + ")").toUtf8());
        exec("BEGIN");
        const QByteArray insert =
            ("INSERT INTO " + quoted(table.name) + " VALUES (" + marks.join(u", ") + ")").toUtf8();
        if (sqlite3_prepare_v2(m_db, insert.constData(), -1, &m_insert, nullptr) != SQLITE_OK)
            fail(sqliteReason(m_db));
    } catch (...) {
        discard();
        throw;
    }
}

StoreWriter::~StoreWriter()
{
    discard();
}

void StoreWriter::discard()
{
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
    if (!m_temp.isEmpty())
        QFile::remove(m_temp);
}

void StoreWriter::exec(const QByteArray& sql)
{
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sqliteReason(m_db));
}

void StoreWriter::setText(int column, QByteArrayView utf8)
{
    const int rc = utf8.isEmpty() ? sqlite3_bind_null(m_insert, column + 1)
                                  : sqlite3_bind_text(m_insert, column + 1, utf8.data(),
                                                      int(utf8.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        fail(sqliteReason(m_db));
}

void StoreWriter::setInteger(int column, qint64 value)
{
    if (sqlite3_bind_int64(m_insert, column + 1, value) != SQLITE_OK)
        fail(sqliteReason(m_db));
}

void StoreWriter::addRow()
{
    if (sqlite3_step(m_insert) != SQLITE_DONE)
        fail(sqliteReason(m_db));
    sqlite3_reset(m_insert);
}

void StoreWriter::commit()
{
    exec("COMMIT");
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    if (sqlite3_close(m_db) != SQLITE_OK)
        fail(sqliteReason(m_db));
    m_db = nullptr;
    const QString error = replaceFile(m_temp, m_path);
    if (!error.isEmpty())
        fail(error);
    m_temp.clear();
}

void StoreWriter::fail(const QString& reason)
{
    throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                       .arg(QDir::toNativeSeparators(m_path), reason));
}
