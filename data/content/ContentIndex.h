#pragma once

#include "data/find/ContentHits.h"
#include "data/store/StoreFile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The index of the catalogued files' text, `Fascicolario.idx` beside the catalogue: an SQLite file
// of its own (the catalogue is never touched) holding, for each file read, its path as the
// catalogue has it, the size and modified time it had when read, and its words in a full-text
// table. It can be made again from the files at any time, so a damaged one is set aside and made
// anew rather than reported.
class ContentIndex final {
public:
    // Marks the file as ours (PRAGMA application_id: "Fidx") and its layout (user_version).
    static constexpr int ApplicationId = 0x46696478;
    static constexpr int Version = 1;
    // The most words a match looks for: one bit each.
    static constexpr int MaxWords = ContentHits::MaxWords;

    // What a file was like when it was read: its size in bytes and its modified time in
    // milliseconds since 1970.
    struct Stamp {
        qint64 size = -1;
        qint64 modified = 0;
        bool operator==(const Stamp&) const = default;
    };

    static QString fileFor(const QString& catalogueFile);
    // Where a damaged or foreign file found in the index's place is moved.
    static QString setAsideFileFor(const QString& indexFile);

    // The records whose text holds any of `words` (case and accents aside; a word also matches the
    // words it begins). From any thread, on a connection of its own that only reads; an index that
    // is missing, damaged or not ours gives no hits.
    static ContentHits match(const QString& indexFile, const QStringList& words);

    // Opens the index for writing; one that is missing is made, one that is damaged or not ours
    // is set aside and made anew. Throws AppError when it cannot be written, naming the file.
    explicit ContentIndex(const QString& indexFile);
    ~ContentIndex();
    ContentIndex(const ContentIndex&) = delete;
    ContentIndex& operator=(const ContentIndex&) = delete;

    const QString& file() const { return m_file; }
    // Whether the file found in its place was set aside on opening.
    bool wasSetAside() const { return m_setAside; }

    // Every path in the index and its stamp.
    QHash<QString, Stamp> stamps() const;

    // Changes go in a transaction: begin, any number of them, commit. A failure throws (what was
    // written since begin() is then undone).
    void begin();
    void commit();
    void rollback() noexcept;
    // A file's stamp and text, in place of those it had.
    void put(const QString& path, Stamp stamp, const QString& text);
    void remove(const QString& path);

    // The one integer a statement gives on a connection; nullopt when it fails.
    static std::optional<qint64> integerOf(sqlite3* db, const char* sql);

private:
    void open(bool mayCreate);
    bool isOurs();
    void createSchema();
    void setAside();
    [[noreturn]] void fail() const;

    QString m_file;
    SqliteDb m_db;
    bool m_setAside = false;
    std::unique_ptr<sqlite3_stmt, SqliteFinalize> m_findId, m_insertFile, m_updateFile,
        m_deleteFile, m_insertWords, m_deleteWords;
};
