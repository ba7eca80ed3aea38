#pragma once

#include "data/Fields.h"
#include "data/Progress.h"
#include "data/files/RecordFiles.h"
#include "data/find/FindQuery.h"
#include "data/records/NamePool.h"
#include "data/records/RowStorage.h"
#include "data/records/TextArena.h"
#include "i18n/Messages.h"

#include <QObject>
#include <QReadWriteLock>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class StoreFile;

// The catalogue table: records kept in category order, an optional filter on the first letters
// of a field or a find of words anywhere in a record (one or the other), a current record, at most
// one pending new record, and the file it lives in. Every stored or deleted record is in the file
// when the call returns; a change the file refuses throws AppError and is not made here either. A
// store never opened on a file is kept in memory only.
//
// A change touches exactly the record shown: once another program changed the file, every change
// is refused (AppError of kind ChangedElsewhere) until reload() has read it again.
class RecordStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordStore)

public:
    explicit RecordStore(QObject* parent = nullptr);
    ~RecordStore() override;

    // Reads the file when it exists and is not empty; otherwise the table starts empty and the
    // file is made with the first change. Throws AppError when the file is not a readable
    // catalogue (or is locked by another program); it is then untouched.
    void open(const QString& path);
    void setFileName(const QString& path) { m_fileName = path; }
    QString fileName() const { return m_fileName; }
    // Refuses every change to the file from now on, the catalogue being only viewed: each
    // throws AppError naming the file, with `reason` (a sentence, in both languages) as the
    // reason, and no file is made, not even at close(). An empty reason lets changes through
    // again.
    void setReadOnly(const Messages::Bilingual& reason) { m_readOnly = reason; }
    // Drops a pending record and lets go of the file; makes an empty catalogue there when there
    // was no file when the store was opened, and none was made since (a catalogue deleted or
    // moved away meanwhile is never replaced by an empty one). Throws AppError when it cannot be
    // made.
    void close();

    // Reads the file again, with what other programs changed in it. A filter or a find stays
    // applied; the pending record stays as typed (an edit of a record that no longer holds what
    // it held becomes a new record); the current record stays current where the file still holds
    // it, else the record in view nearest to its place does. Throws AppError when the file
    // cannot be read; the records are then as they were.
    void reload();
    // Reads the file again when another program changed it since it was read; returns whether
    // it did.
    bool reloadIfChanged();

    // Records in view: all of them, or those that pass the filter or the find.
    int count() const { return int(restricted() ? m_visible.size() : m_rows.size()); }
    int totalCount() const { return int(m_rows.size()); }
    QString value(int row, Field f) const { return valueOf(rowIndex(row), f); }
    // At most the first `maxChars` characters of a value, without decoding the rest.
    QString valueStart(int row, Field f, int maxChars) const;
    // A value's UTF-8 bytes as the store keeps them; valid until the store changes.
    QByteArrayView utf8Value(int row, Field f) const { return utf8(m_rows[rowIndex(row)], f); }

    // The record the bound controls show: the pending one, else the current row.
    int currentRow() const { return m_current; }
    bool isPending() const { return m_pending.has_value(); }
    bool hasCurrent() const { return isPending() || m_current >= 0; }
    QString currentValue(Field f) const;
    void setCurrentRow(int row);

    void insert();
    // Finishes the pending record, if any: stored as by post() when a field was written since
    // it was begun, dropped otherwise. When the file refuses it (AppError), it stays pending.
    void finishPending();
    void post();
    void cancel();
    void setPendingValue(Field f, const QString& value);

    // Editing a stored record: its values become the pending record, which post() then puts in
    // the record's place (the record keeps its row in the file and takes its place in category
    // order, current if in view); cancel() leaves the record as it was.
    void edit();
    bool isEditing() const { return m_editing.has_value(); }
    // Gives the record at `row` another file.
    void setFile(int row, const QString& path);

    // A stored record, known by its row in the file: it stays the same record whatever moves
    // in view meanwhile (a find's result arriving, for one).
    struct RecordRef {
        quint32 category;
        qint64 rowId;
    };
    std::optional<RecordRef> currentRecord() const;
    // Makes that record the current one; false when it is gone or not in view.
    bool makeCurrent(const RecordRef& record);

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
    // share may not answer for minutes) while the store goes on.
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

    // Every record's file, copied (see MovedFiles).
    RecordFiles recordFiles() const;
    // Gives records other files, in one transaction, each record matched by its row and the path
    // it held (one that no longer holds it is left as it is). Returns how many records changed.
    int relink(const PathChanges& changes);

    // The text the records keep, in bytes handed out and of those no longer used (for tests:
    // changes must not make it grow for good).
    size_t textBytes() const { return m_text.usedBytes(); }
    size_t deadTextBytes() const { return m_text.deadBytes(); }

    void first();
    void prior();
    void next();
    void last();
    void deleteCurrent();

    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setFilter(const QString& expression);

    // Find: shows the records in which every word of `text` appears within one field, ignoring
    // case and accents; every character is literal. The search runs on a worker thread, so this
    // returns at once and a newer text cancels an older one's search; the records in view (first
    // one current) change when the newest text's result is in, then findFinished() is emitted.
    // A text with words switches the filter off; one without words ends the find and shows every
    // record. Records stored or deleted meanwhile are accounted for. Finishes a pending record
    // as a move does.
    void setFindText(const QString& text);
    QString findText() const { return m_findText; }
    // Whether a find decides the records in view (its result may be that of an older text while
    // a search runs).
    bool finding() const { return m_finding; }
    bool findRunning() const { return m_findJob != nullptr; }
    // Blocks until the newest text's result is in view (for tests and measurements).
    void waitForFind();

    // For tests: what the searches of a store do on their worker threads. Each part of a search
    // passes `gate` before its first row (held while a test has it locked for writing), then
    // adds the rows it searched to `rowsSearched`. It must outlive the store's searches.
    struct FindProbe {
        QReadWriteLock gate;
        std::atomic<int> parts = 0; // parts begun
        std::atomic<size_t> rowsSearched = 0;
    };
    void setFindProbe(FindProbe* probe) { m_findProbe = probe; }
    // A search is split into parts of at least this many rows, each on a thread of its own.
    static constexpr size_t FindPartRows = 65536; // fewer are not worth a second thread
    // For tests: another part size, so that a small catalogue is split too.
    void setFindPartRows(size_t rows) { m_findPartRows = std::max<size_t>(rows, 1); }

    using Utf8Record = ::Utf8Record;
    // Stores many records at once, each taken as it is (the caller has made and checked its
    // values), in one transaction: all are in the file when this returns true, or none is.
    // `progress` counts records; when it says stop, nothing is stored and this returns false. It
    // is asked inside the file's transaction: it must not run the event loop.
    // Each record goes after those of its category, as a Save puts it; the records in view are
    // worked out again and the first one becomes current. Throws AppError as a Save does.
    bool addRecords(const std::vector<Utf8Record>& records, const Progress& progress = {});

    QString displayLabel(Field f) const { return m_labels[fieldIndex(f)]; }
    void setDisplayLabel(Field f, const QString& label);

signals:
    // Emitted before a pending record is stored or finished: bound controls hand over the
    // values the user changed but did not yet write.
    void finishing();
    void currentChanged();
    // The pending record was thrown away: edits not yet written into it go with it.
    void discarded();
    void displayLabelChanged(Field f);
    // Row-level changes, for views over the records in view.
    void aboutToReset();
    void wasReset();
    void aboutToInsertRow(int row);
    void rowInserted();
    void aboutToRemoveRow(int row);
    void rowRemoved();
    // Values of rows in view changed where they are.
    void rowsChanged();
    // The result of the newest find text is in view.
    void findFinished();

private:
    // Oggetto, Note and File are kept in `rest`, in the text arena: three 32-bit lengths, then
    // the bytes.
    using Row = CatalogueRow;
    struct Filter {
        Field field;
        QByteArray prefix; // UTF-8
        bool exact;
        bool matches(QByteArrayView value) const
        {
            return exact ? value == prefix : value.startsWith(prefix);
        }
    };

    Row makeRow(quint32 category, quint32 addressee, QByteArrayView subject, QByteArrayView note,
                QByteArrayView file, qint64 rowId);
    static constexpr size_t RestHeader = 3 * sizeof(quint32);
    static std::array<quint32, 3> restLengths(const char* rest);
    static QByteArrayView restPart(const char* rest, int part);
    QByteArrayView utf8(const Row& row, Field f) const;
    QString valueOf(quint32 rowIndex, Field f) const;
    bool restricted() const { return m_filtered || m_finding; }
    quint32 rowIndex(int row) const
    {
        return restricted() ? m_visible.row(size_t(row)) : quint32(row);
    }

    void load();
    std::vector<Row> readRows();
    StoreFile* file();
    std::vector<QByteArrayView> valuesOf(const Row& row) const;
    bool sameRecord(const Row& a, const Row& b) const;
    std::optional<quint32> indexOfSame(const Row& row) const;
    size_t placeInOrder(const Row& row) const;
    void sortRows(std::vector<Row>& rows);
    void showCategoriesThatPass();
    void storePending();
    void storeEdit();
    std::array<QByteArray, FieldCount> pendingUtf8() const;
    Row rowFrom(const std::array<QByteArray, FieldCount>& utf, qint64 rowId);
    // Puts a row in its place, in view if it passes, current if in view.
    void putRow(Row row);
    void takeRow(quint32 rowIndex);
    std::optional<quint32> indexOfRow(quint32 category, qint64 rowId) const;
    void replaceRow(quint32 rowIndex, const std::array<QByteArray, FieldCount>& utf);
    // A row's text no longer used; the text copied into a new arena when enough of it is dead.
    void dropText(const Row& row);
    void compactText();
    static size_t restSize(const char* rest);
    void moveTo(int row);
    void applyFilter();
    bool passes(const Row& row) const;
    static std::optional<Filter> parseFilter(const QString& expression);

    struct FindJob;
    struct FindEntry {
        const char* rest;
        quint32 category;
        quint32 addressee;
    };
    struct FindBuffers {
        std::vector<FindEntry> rows;
        std::vector<quint32> rowIndex;
    };
    // A record stored or deleted while a search runs, to apply to its result.
    struct RowChange {
        bool inserted;
        quint32 row;
        Row record;
    };
    bool foundBy(const FindQuery& query, const Row& row) const;
    void startFind(FindQuery query);
    void cancelFind();
    void findDone(const std::shared_ptr<FindJob>& job);
    void showFound(FindJob& job);
    void endFind();
    void showAgain(const std::function<void()>& change);
    void noteChange(bool inserted, quint32 row, const Row& record);

    TextArena m_text;
    NamePool m_categories;
    NamePool m_addressees;
    RowList m_rows;
    RowSpans m_visible; // the rows in view while filtering or finding
    bool m_filtered = false;
    QString m_filterText;
    QString m_filterInForce;
    std::optional<Filter> m_filter;
    int m_current = -1;
    std::optional<Record> m_pending;
    std::optional<Row> m_editing; // the stored record the pending one replaces
    qint64 m_memoryRowId = 0;     // the last row id given by a store without a file
    bool m_pendingWritten = false;
    QString m_fileName;
    Messages::Bilingual m_readOnly; // why changes are refused, when they are
    bool m_hadFile = false;         // a file was there when opened, or was made since
    std::unique_ptr<StoreFile> m_file;
    std::array<QString, FieldCount> m_labels;

    QString m_findText;
    bool m_finding = false;
    FindQuery m_findShown;                // the query whose result is in view
    std::shared_ptr<FindJob> m_findJob;   // the search for the newest text, while it runs
    std::vector<RowChange> m_findChanges; // made since that search took its copy of the rows
    FindBuffers m_findSpare;
    size_t m_findPartRows = FindPartRows;
    FindProbe* m_findProbe = nullptr;
    QThreadPool m_findThreads; // last: gone first, once its searches have stopped
};
