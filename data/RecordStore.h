#pragma once

#include "data/Fields.h"
#include "data/NamePool.h"
#include "data/RowStorage.h"
#include "data/TextArena.h"

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

class StoreFile;

// The catalogue table: records kept in category order, an optional filter on the first letters
// of a field, a current record, at most one pending new record, and the file it lives in. Every
// stored or deleted record is in the file when the call returns; a change the file refuses
// throws AppError and is not made here either. A store never opened on a file is kept in
// memory only.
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
    // Drops a pending record and lets go of the file; makes an empty catalogue there when no
    // file exists. Throws AppError when it cannot be made.
    void close();

    // Records in view: all of them, or those that pass the filter.
    int count() const { return int(m_filtered ? m_visible.size() : m_rows.size()); }
    int totalCount() const { return int(m_rows.size()); }
    QString value(int row, Field f) const { return valueOf(rowIndex(row), f); }
    // At most the first `maxChars` characters of a value, without decoding the rest.
    QString valueStart(int row, Field f, int maxChars) const;

    // The record the bound controls show: the pending one, else the current row.
    int currentRow() const { return m_current; }
    bool isPending() const { return m_pending.has_value(); }
    bool hasCurrent() const { return isPending() || m_current >= 0; }
    QString currentValue(Field f) const;
    void setCurrentRow(int row);

    void insert();
    void post();
    void cancel();
    void setPendingValue(Field f, const QString& value);

    void first();
    void prior();
    void next();
    void last();
    void deleteCurrent();

    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setFilter(const QString& expression);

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
    static QByteArrayView restPart(const char* rest, int part);
    QByteArrayView utf8(const Row& row, Field f) const;
    QString valueOf(quint32 rowIndex, Field f) const;
    quint32 rowIndex(int row) const
    {
        return m_filtered ? m_visible.row(size_t(row)) : quint32(row);
    }

    void load();
    StoreFile* file();
    void sortRows(std::vector<Row>& rows);
    void showCategoriesThatPass();
    void finishPending();
    void storePending();
    void moveTo(int row);
    void applyFilter();
    bool passes(const Row& row) const;
    static std::optional<Filter> parseFilter(const QString& expression);

    TextArena m_text;
    NamePool m_categories;
    NamePool m_addressees;
    RowList m_rows;
    RowSpans m_visible; // the rows in view while filtering
    bool m_filtered = false;
    QString m_filterText;
    QString m_filterInForce;
    std::optional<Filter> m_filter;
    int m_current = -1;
    std::optional<Record> m_pending;
    bool m_pendingWritten = false;
    QString m_fileName;
    std::unique_ptr<StoreFile> m_file;
    std::array<QString, FieldCount> m_labels;
};
