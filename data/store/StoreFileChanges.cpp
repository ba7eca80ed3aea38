// Changing a store file's rows: one, many, a column of many, the first row.
#include "data/store/StoreFile.h"

#include "data/AppError.h"
#include "data/store/SqliteSupport.h"
#include "i18n/Messages.h"

#include <QStringList>
#include <algorithm>
#include <sqlite3.h>

using Messages::asIs;
using Messages::Bilingual;
using Messages::both;
using Id = Messages::Id;
using namespace SqliteSupport;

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
