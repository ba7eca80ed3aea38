#pragma once

#include "data/find/ContentHits.h"
#include "data/find/FindQuery.h"
#include "data/records/Catalogue.h"

#include <QObject>
#include <QReadWriteLock>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The records in view, in category order: all of the catalogue's, or those that pass a filter on
// the first letters of a field, or those a find of words holds (one or the other): first those
// whose fields hold the words, then those whose file's text holds the rest. Follows every
// change to the catalogue, and says what changed row by row for views over it. The labels its
// columns are shown with are kept here too.
class RecordView final : public QObject, private CatalogueWatcher {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordView)

public:
    explicit RecordView(Catalogue& catalogue, QObject* parent = nullptr);
    ~RecordView() override;

    // Called before the records in view are worked out anew: whoever holds an unfinished record
    // finishes it first (and may throw AppError, which then stops the change).
    void setFinishEdits(std::function<void()> finish) { m_finishEdits = std::move(finish); }

    // Records in view: all of them, or those that pass the filter or the find.
    int count() const
    {
        return int(restricted() ? m_visible.size() + m_byContent.size() : m_catalogue.size());
    }
    int totalCount() const { return int(m_catalogue.size()); }
    QString value(int row, Field f) const
    {
        return QString::fromUtf8(m_catalogue.utf8(rowIndex(row), f));
    }
    // At most the first `maxChars` characters of a value, without decoding the rest.
    QString valueStart(int row, Field f, int maxChars) const;
    // A value's UTF-8 bytes as the catalogue keeps them; valid until it changes.
    QByteArrayView utf8Value(int row, Field f) const { return m_catalogue.utf8(rowIndex(row), f); }

    // The catalogue's row shown at a place in view.
    quint32 rowIndex(int place) const
    {
        if (!restricted())
            return quint32(place);
        return size_t(place) < m_visible.size() ? m_visible.row(size_t(place))
                                                : m_byContent.row(size_t(place) - m_visible.size());
    }
    // The place in view of a catalogue's row, or where it would be if it were in view.
    int placeOf(quint32 row) const;
    bool shows(quint32 row) const;

    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setFilter(const QString& expression);

    // Find: shows the records in which every word of `text` appears within one field, ignoring
    // case and accents; every character is literal. The search runs on worker threads, so this
    // returns at once and a newer text cancels an older one's search; the records in view
    // change when the newest text's result is in, then findFinished() is emitted. A text with
    // words switches the filter off; one without words ends the find and shows every record.
    // Records stored or deleted meanwhile are accounted for.
    void setFindText(const QString& text);
    QString findText() const { return m_findText; }
    // Whether a find decides the records in view (its result may be that of an older text while
    // a search runs).
    bool finding() const { return m_finding; }
    bool findRunning() const { return m_findJob != nullptr; }
    // Blocks until the newest text's result is in view (for tests and measurements).
    void waitForFind();
    // Where a find looks for words in the files' text as well; none, and it looks only at the
    // records' fields. A record is found when each word is in one of its fields or in its file's
    // text; the words of the text are matched by their beginning.
    void setContentSearch(ContentSearch search) { m_contentSearch = std::move(search); }
    // Of the records in view, how many were found only with the words of their file's text (they
    // follow the others).
    int foundByContent() const { return m_finding ? int(m_byContent.size()) : 0; }

    // For tests: what the searches do on their worker threads. Each part of a search passes
    // `gate` before its first row (held while a test has it locked for writing), then adds the
    // rows it searched to `rowsSearched`. It must outlive the view's searches.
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

    QString displayLabel(Field f) const { return m_labels[fieldIndex(f)]; }
    void setDisplayLabel(Field f, const QString& label);

signals:
    // Row-level changes, for views over the records in view.
    void aboutToReset();
    void wasReset();
    void aboutToInsertRow(int row);
    void rowInserted();
    void aboutToRemoveRow(int row);
    void rowRemoved();
    // Values of rows in view changed where they are.
    void rowsChanged();
    // A filter or a find put other records in view: the first one is to become current.
    void restarted();
    // The result of the newest find text is in view.
    void findFinished();
    void displayLabelChanged(Field f);

private:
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

    bool restricted() const { return m_filtered || m_finding; }
    void finishEdits();

    // CatalogueWatcher
    void beforeInsert(quint32 row, const CatalogueRow& record) override;
    void afterInsert(quint32 row) override;
    void beforeRemove(quint32 row) override;
    void afterRemove(quint32 row) override;
    void beforeChange(Change change) override;
    void afterChange(Change change) override;
    // The rows in view worked out again over rows changed as a whole.
    void showAgain();

    void applyFilter();
    bool passes(const Row& row) const;
    void showCategoriesThatPass();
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
    // Found, not by its fields alone, but with its file's text.
    bool foundByContent(const FindQuery& query, const Row& row) const;
    void startParts(const std::shared_ptr<FindJob>& job);
    void startFind(FindQuery query);
    void cancelFind();
    void findDone(const std::shared_ptr<FindJob>& job);
    void showFound(FindJob& job);
    void noteChange(bool inserted, quint32 row, const Row& record);

    Catalogue& m_catalogue;
    std::function<void()> m_finishEdits;
    RowSpans m_visible;   // the rows in view while filtering or finding (by their fields)
    RowSpans m_byContent; // while finding, the rows found with their file's text, shown after
    bool m_filtered = false;
    QString m_filterText;
    QString m_filterInForce;
    std::optional<Filter> m_filter;
    std::array<QString, FieldCount> m_labels;

    // what a change under way found before it was made
    bool m_changeShown = false;     // the row put in or taken out is in view
    bool m_changeByContent = false; // ... among those found with their file's text
    bool m_searching = false;       // a search ran and starts again once the change is made
    bool m_resetting = false;       // the rows in view are worked out again

    QString m_findText;
    bool m_finding = false;
    FindQuery m_findShown;                          // the query whose result is in view
    std::shared_ptr<const ContentHits> m_hitsShown; // what the files' text held of its words
    ContentSearch m_contentSearch;
    std::shared_ptr<FindJob> m_findJob;   // the search for the newest text, while it runs
    std::vector<RowChange> m_findChanges; // made since that search took its copy of the rows
    FindBuffers m_findSpare;
    size_t m_findPartRows = FindPartRows;
    FindProbe* m_findProbe = nullptr;
    QThreadPool m_findThreads; // last: gone first, once its searches have stopped
};
