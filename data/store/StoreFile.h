#pragma once

#include "i18n/Messages.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A store file is an SQLite database holding one table with known columns.
struct StoreColumn {
    const char* name;
    const char* type; // declared type, compared without regard to case
};

struct StoreTable {
    const char* name;
    std::vector<StoreColumn> columns;
};

struct SqliteClose {
    void operator()(sqlite3* db) const;
};
struct SqliteFinalize {
    void operator()(sqlite3_stmt* statement) const;
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteClose>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

// A store file open for the whole run. Whatever else the file holds (columns, tables, indexes,
// settings) is left as it is. Every change is one transaction, on disk when the call returns;
// a change that fails throws AppError naming the file and the reason, and the file is as it
// was before the call returns (what a write cut short left for SQLite to undo is undone then,
// not left beside the file). A file that cannot be written (a read-only folder or medium, no
// permission) is still read: only changes are refused.
//
// Rows are changed only on the file as it was when its rows were last read: once another
// program changed it, or where a row no longer holds the values read, the change is refused
// with an AppError of kind ChangedElsewhere, until the rows are read again.
class StoreFile final {
public:
    // Opens an existing file and checks its table. Throws AppError ("Cannot read file ...")
    // when it is not a readable store; the file is then untouched.
    StoreFile(const QString& path, const StoreTable& table);
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Makes a new store file with the table and no rows, in one step: the file appears whole
    // or not at all. A link at `path` keeps pointing where it did; the file is made there.
    static void create(const QString& path, const StoreTable& table);
    // Opens the file at `path`, first making it when there is none (or an empty one).
    static std::unique_ptr<StoreFile> openOrCreate(const QString& path, const StoreTable& table);

    // The table's rows, in the file's order; each with its row id. They are read through a
    // small cache: reading them adds little to the program's memory beyond what it keeps.
    class Rows final {
    public:
        ~Rows();
        Rows(Rows&&) = delete;
        bool next();
        qint64 rowId() const;
        QByteArrayView text(int column) const; // UTF-8; empty for NULL
        qint64 integer(int column) const;

    private:
        friend class StoreFile;
        Rows(const StoreFile& file, SqliteStatement statement);
        const StoreFile& m_file;
        SqliteStatement m_statement;
    };
    Rows rows() const;

    // Whether another program changed the file since its rows were last read.
    bool changedElsewhere() const;

    // Adds a row of text values (empty is stored as NULL; columns the file has beyond the
    // table's get their defaults) and returns its row id.
    qint64 insert(const std::vector<QByteArrayView>& utf8);
    // Removes the row with that id, which must hold `old`: its values as they were read, one
    // for each of the table's columns (empty for NULL).
    void remove(qint64 rowId, const std::vector<QByteArrayView>& old);
    // Sets every column of the row with that id (as insert() does), which must hold `old`.
    void update(qint64 rowId, const std::vector<QByteArrayView>& old,
                const std::vector<QByteArrayView>& utf8);
    // One row's new value for a column: the row with that id, which must hold `old` (its values
    // as they were read, one for each of the table's columns, as update() takes them).
    struct ColumnChange {
        qint64 rowId;
        const QByteArrayView* old;
        QByteArrayView value; // empty is stored as NULL
    };
    // Sets a column of `count` rows in one transaction, `changeOf(i)` giving row i's change in the
    // order of their row ids (what it points to need only last until the next call): all of them
    // change or none does; a row that no longer holds what it held refuses them all, as update()
    // does. `tableRows`: about how many rows the table has (a large share of them is changed in
    // one pass over the table rather than one statement each).
    void setColumn(int column, qint64 count, const std::function<ColumnChange(qint64 i)>& changeOf,
                   qint64 tableRows);
    // Sets a column of the first row, adding a row when there is none (whoever changed the file).
    void setFirstRow(int column, qint64 value);
    // Adds `count` rows in one transaction: `row(i)` gives row i's text values, one for each of
    // the table's columns (as insert() takes them). `goOn(done, count)` is asked now and then;
    // when it says stop, the transaction is rolled back and this returns false. Otherwise every
    // row is on disk when it returns true, and `rowIds` holds their ids in order.
    bool insertMany(qint64 count, const std::function<const QByteArrayView*(qint64 i)>& row,
                    const std::function<bool(qint64 done, qint64 count)>& goOn,
                    std::vector<qint64>& rowIds);

private:
    enum class Check { Unchanged, Nothing };
    [[noreturn]] void failToRead(const Messages::Bilingual& reason) const;
    [[noreturn]] void failToWrite(const Messages::Bilingual& reason) const;
    Messages::Bilingual reason() const;
    void checkTable() const;
    void checkWritable() const;
    SqliteStatement prepare(const QByteArray& sql) const;
    void exec(const char* sql) const;
    void execChange(const char* sql) const;
    qint64 dataVersion() const;
    // Runs `work` as one transaction, committed when it returns true and rolled back when it
    // returns false or throws; `check` says whether the file must be as it was last read.
    bool change(const std::function<bool()>& work, Check check = Check::Unchanged);
    Messages::Bilingual undoFailedChange(const Messages::Bilingual& reason, int failure,
                                         bool asRead);
    void bindTexts(sqlite3_stmt* statement, int first, std::span<const QByteArrayView> utf8,
                   bool emptyIsNull);
    void step(sqlite3_stmt* statement) const;
    void requireOneRowChanged() const;
    QString oldValuesMatch() const;
    void setColumnByRow(int column, qint64 count,
                        const std::function<ColumnChange(qint64 i)>& changeOf);
    void setColumnInOnePass(int column, qint64 count,
                            const std::function<ColumnChange(qint64 i)>& changeOf);
    sqlite3_stmt* insertStatement();

    QString m_path;
    StoreTable m_table;
    SqliteDb m_db;
    Messages::Bilingual m_readOnly; // why changes are refused, empty when they are not
    SqliteStatement m_version;
    mutable qint64 m_dataVersion = 0; // the file's data version when its rows were last read
    SqliteStatement m_insert;
    SqliteStatement m_remove;
    SqliteStatement m_update;
    SqliteStatement m_setColumn;
    int m_setColumnIndex = -1; // the column m_setColumn sets
};
