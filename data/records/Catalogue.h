#pragma once

#include "data/Fields.h"
#include "data/Progress.h"
#include "data/files/RecordFiles.h"
#include "data/records/NamePool.h"
#include "data/records/RowStorage.h"
#include "data/records/TextArena.h"
#include "i18n/Messages.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class StoreFile;

// Told of every change to the catalogue's rows, before and after it, in the order the watchers
// were added: the records in view first, then the current record. A row is a catalogue row index
// (category order). Called once per change, never once per row of a pass.
class CatalogueWatcher {
public:
    // What changed in many rows at once.
    enum class Change {
        Replaced, // the rows are new: read from the file, or many records added
        Reloaded, // the file was read again: the same records where they are still there
        Relinked, // some rows have other files, in place
        TextMoved // the text moved to new memory; the rows are the same
    };
    virtual void beforeInsert(quint32 row, const CatalogueRow& record) = 0;
    virtual void afterInsert(quint32 row) = 0;
    virtual void beforeRemove(quint32 row) = 0;
    virtual void afterRemove(quint32 row) = 0;
    virtual void beforeChange(Change change) = 0;
    virtual void afterChange(Change change) = 0;

protected:
    ~CatalogueWatcher() = default;
};

// The catalogue: its records kept in category order (rows holding ids of shared names and their
// other text in an arena), and the file they live in. Every stored, changed or deleted record is
// in the file when the call returns; a change the file refuses throws AppError and is not made
// here either. A catalogue never opened on a file is kept in memory only.
//
// A change touches exactly the record it was made for: once another program changed the file,
// every change is refused (AppError of kind ChangedElsewhere) until reload() has read it again.
class Catalogue final {
    Q_DISABLE_COPY_MOVE(Catalogue)

public:
    using Row = CatalogueRow;
    using Values = std::array<QByteArray, FieldCount>;

    Catalogue();
    ~Catalogue();

    void addWatcher(CatalogueWatcher* watcher) { m_watchers.push_back(watcher); }
    // Called before a change to many records (relinking, adding): whoever holds an unfinished
    // record finishes it first.
    void setFinishEdits(std::function<void()> finish) { m_finishEdits = std::move(finish); }

    // Reads the file when it exists and is not empty; otherwise the catalogue starts empty and
    // the file is made with the first change. Throws AppError when the file is not a readable
    // catalogue (or is locked by another program); it is then untouched.
    void open(const QString& path);
    void setFileName(const QString& path) { m_fileName = path; }
    QString fileName() const { return m_fileName; }
    // Refuses every change to the file from now on, the catalogue being only viewed: each
    // throws AppError naming the file, with `reason` (a sentence, in both languages) as the
    // reason, and no file is made, not even at close(). An empty reason lets changes through
    // again.
    void setReadOnly(const Messages::Bilingual& reason) { m_readOnly = reason; }
    // Lets go of the file; makes an empty catalogue there when there was no file when it was
    // opened, and none was made since (a catalogue deleted or moved away meanwhile is never
    // replaced by an empty one). Throws AppError when it cannot be made.
    void close();
    // Reads the file again, with what other programs changed in it. Throws AppError when the
    // file cannot be read; the records are then as they were.
    void reload();
    // Reads the file again when another program changed it since it was read; returns whether
    // it did.
    bool reloadIfChanged();

    size_t size() const { return m_rows.size(); }
    const RowList& rows() const { return m_rows; }
    const NamePool& categories() const { return m_categories; }
    const NamePool& addressees() const { return m_addressees; }
    // A value's UTF-8 bytes as kept; valid until the catalogue changes.
    QByteArrayView utf8(const Row& row, Field f) const;
    QByteArrayView utf8(quint32 row, Field f) const { return utf8(m_rows[row], f); }
    Values values(quint32 row) const;

    // Oggetto, Note and File are kept in a row's `rest`: three 32-bit lengths, then the bytes.
    static constexpr size_t RestHeader = 3 * sizeof(quint32);
    static std::array<quint32, 3> restLengths(const char* rest);
    static QByteArrayView restPart(const char* rest, int part);

    // A new record, in the file first, then after those of its category. Returns its row.
    quint32 add(const Values& values);
    // A record's values changed, matched in the file by its row and the values it held.
    void replace(quint32 row, const Values& values);
    void remove(quint32 row);
    // A stored record, known by its row in the file: it stays the same record whatever moves
    // meanwhile.
    struct RecordRef {
        quint32 category;
        qint64 rowId;
    };
    // Gives a record another file; nothing when it is gone.
    void setFile(const RecordRef& record, const QString& path);

    // The row of the record stored at `rowId` of the file, of category `category`.
    std::optional<quint32> indexOfRow(quint32 category, qint64 rowId) const;
    // The row that holds `values` (of `category`): the one with `rowId` if it still holds them,
    // else the first that does (another program's VACUUM gives records other row ids).
    std::optional<quint32> indexOfSame(quint32 category, qint64 rowId, const Values& values) const;
    // Where a record goes among those of its category: in the order they were stored, which is
    // the order of their row ids, where reading the file again would put it.
    size_t placeInOrder(quint32 category, qint64 rowId) const;

    // A folder whose records' files moved to another one: `from` as the records keep it (bytes,
    // which need not be text), absolute, never a root; `to` as chosen.
    struct FolderMove {
        QByteArray from;
        QString to;
    };
    // The move that puts `oldPath`'s folder in `newFolder`: the folders the two paths end with in
    // common are left out, so that a whole moved tree is named by its top, but neither becomes
    // the root of a disk. A relative `oldPath` is taken from `baseDir`. Nothing for a file that
    // lies in a root: a whole disk is never moved. A folder's name that is not text matches the
    // name a file dialog shows for it.
    static std::optional<FolderMove> proposeMove(QByteArrayView oldPath, const QString& newFolder,
                                                 const QString& baseDir);
    // The records whose file lies in `from` or below it (a relative path taken from `baseDir`),
    // copied, so that their files can be looked for on another thread (a folder on a network
    // share may not answer for minutes) while the catalogue goes on.
    struct MovedFiles {
        FolderMove move;
        QString baseDir;
        RecordFiles files;
    };
    MovedFiles movedFiles(const FolderMove& move, const QString& baseDir) const;
    // What a move would change: a record changes only when its file is missing now and is there
    // in the new folder; a record whose file is there is never touched.
    struct MoveCount {
        int records = 0;     // files in `from` or below it, in the whole catalogue
        int missing = 0;     // of those, the files that are not there
        int found = 0;       // of those, the files that are where the move puts them
        PathChanges changes; // the records found, to their new paths
    };
    // Looks for the files, on any thread; `alive` is called as the looking goes on.
    static MoveCount countFound(const MovedFiles& files, const std::function<void()>& alive = {});
    // Both at once, on this thread.
    MoveCount countMove(const FolderMove& move, const QString& baseDir) const;
    // Makes the changes counted: one transaction. Returns how many records changed.
    int moveFolder(const MoveCount& count) { return relink(count.changes); }

    // Every record's file, for another thread (see MovedFiles): the paths are not copied, the
    // text they lie in is kept, unchanged, for as long as the result is.
    RecordFiles recordFiles() const;
    // Gives records other files, in one transaction, each record matched by its row and the path
    // it held (one that no longer holds it is left as it is). Returns how many records changed.
    int relink(const PathChanges& changes);

    // Stores many records at once, each taken as it is (the caller has made and checked its
    // values), in one transaction: all are in the file when this returns true, or none is.
    // `progress` counts records; when it says stop, nothing is stored and this returns false. It
    // is asked inside the file's transaction: it must not run the event loop.
    // Each record goes after those of its category, as a Save puts it. Throws AppError as a Save
    // does.
    bool addRecords(const std::vector<Utf8Record>& records, const Progress& progress = {});

    // The text the records keep, in bytes handed out and of those no longer used (for tests:
    // changes must not make it grow for good).
    size_t textBytes() const { return m_text.usedBytes(); }
    size_t deadTextBytes() const { return m_text.deadBytes(); }

private:
    using Change = CatalogueWatcher::Change;

    Row makeRow(quint32 category, quint32 addressee, QByteArrayView subject, QByteArrayView note,
                QByteArrayView file, qint64 rowId);
    Row rowFrom(const Values& values, qint64 rowId);
    static size_t restSize(const char* rest);
    void load();
    std::vector<Row> readRows();
    void sortRows(std::vector<Row>& rows);
    StoreFile* file();
    std::vector<QByteArrayView> valuesOf(const Row& row) const;
    void finishEdits();
    // Puts a row in its place (returned), or takes one out, telling the watchers.
    quint32 putRow(Row row);
    void takeRow(quint32 row);
    // Changes many rows at once, telling the watchers before and after.
    void changeRows(Change change, const std::function<void()>& apply);
    // A row's text no longer used; the text copied into a new arena when enough of it is dead.
    void dropText(const Row& row);
    void compactText();

    TextArena m_text;
    NamePool m_categories;
    NamePool m_addressees;
    RowList m_rows;
    qint64 m_memoryRowId = 0; // the last row id given by a catalogue without a file
    QString m_fileName;
    Messages::Bilingual m_readOnly; // why changes are refused, when they are
    bool m_hadFile = false;         // a file was there when opened, or was made since
    std::unique_ptr<StoreFile> m_file;
    std::vector<CatalogueWatcher*> m_watchers;
    std::function<void()> m_finishEdits;
};
