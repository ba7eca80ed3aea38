#pragma once

#include <QByteArrayView>
#include <QString>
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

// Reads a store file row by row. The file is opened read-only and checked for the table and
// its columns first; every failure throws AppError naming the file and the reason.
class StoreReader final {
public:
    StoreReader(const QString& path, const StoreTable& table);
    ~StoreReader();
    StoreReader(const StoreReader&) = delete;
    StoreReader& operator=(const StoreReader&) = delete;

    bool next();
    QByteArrayView text(int column) const; // UTF-8; empty for NULL
    qint64 integer(int column) const;

private:
    [[noreturn]] void fail(const QString& reason) const;

    QString m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_rows = nullptr;
};

// Writes a whole store file: rows go into a temporary file beside the target, which replaces
// the target only once it is complete and on disk. Until commit() the old file is untouched;
// a writer destroyed without commit() removes its temporary file.
class StoreWriter final {
public:
    StoreWriter(const QString& path, const StoreTable& table);
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    void setText(int column, QByteArrayView utf8); // empty is stored as NULL
    void setInteger(int column, qint64 value);
    void addRow();
    void commit();

    // The temporary name used while a store is written, so that a start after a crash can
    // recognise (and remove) what an interrupted write left.
    static QString temporaryPath(const QString& path);

private:
    [[noreturn]] void fail(const QString& reason);
    void exec(const QByteArray& sql);
    void discard();

    QString m_path;
    QString m_temp;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};
