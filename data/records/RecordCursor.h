#pragma once

#include "data/Fields.h"
#include "data/records/Catalogue.h"

#include <QObject>
#include <QScopedValueRollback>
#include <optional>

class RecordView;

// The record the bound controls show and the moves between the records in view: the current
// one, or a pending record (new, or the values of a stored one being edited) until it is stored
// or thrown away. Storing and deleting go through to the catalogue, and so to its file.
class RecordCursor final : public QObject, private CatalogueWatcher {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordCursor)

public:
    RecordCursor(Catalogue& catalogue, RecordView& view, QObject* parent = nullptr);

    // Records in view.
    int count() const;
    // The record the bound controls show: the pending one, else the current row.
    int currentRow() const { return m_current; }
    bool isPending() const { return m_pending.has_value(); }
    bool hasCurrent() const { return isPending() || m_current >= 0; }
    QString currentValue(Field f) const;
    // The same as the catalogue keeps it (a name that is not text stays as it was read).
    QByteArray currentUtf8(Field f) const;
    void setCurrentRow(int row);

    void insert();
    // Finishes the pending record, if any: stored as by post() when a field was written since
    // it was begun, dropped otherwise. When the file refuses it (AppError), it stays pending.
    void finishPending();
    void post();
    void cancel();
    void setPendingValue(Field f, const QString& value);
    // Throws the pending record away without a word (the catalogue is being closed).
    void dropPending();

    // Editing a stored record: its values become the pending record, which post() then puts in
    // the record's place (the record keeps its row in the file and takes its place in category
    // order, current if in view); cancel() leaves the record as it was.
    void edit();
    bool isEditing() const { return m_editing.has_value(); }

    // A stored record, known by its row in the file: it stays the same record whatever moves
    // in view meanwhile (a find's result arriving, for one).
    using RecordRef = Catalogue::RecordRef;
    std::optional<RecordRef> currentRecord() const;
    // Makes that record the current one; false when it is gone or not in view.
    bool makeCurrent(const RecordRef& record);

    void first();
    void prior();
    void next();
    void last();
    void deleteCurrent();

signals:
    // Emitted before a pending record is stored or finished: bound controls hand over the
    // values the user changed but did not yet write.
    void finishing();
    void currentChanged();
    // The pending record was thrown away: edits not yet written into it go with it.
    void discarded();

private:
    // A stored record as it was when copied, so that it can be found again.
    struct Copy {
        quint32 category;
        qint64 rowId;
        Catalogue::Values values;
    };
    Copy copyOf(quint32 row) const;
    void moveTo(int row);
    void storePending();
    void storeEdit();
    Catalogue::Values pendingUtf8() const;

    // CatalogueWatcher
    void beforeInsert(quint32, const CatalogueRow&) override {}
    void afterInsert(quint32 row) override;
    void beforeRemove(quint32) override {}
    void afterRemove(quint32) override {}
    void beforeChange(Change change) override;
    void afterChange(Change change) override;
    void reloaded();

    Catalogue& m_catalogue;
    RecordView& m_view;
    int m_current = -1;
    std::optional<Record> m_pending;
    std::optional<Copy> m_editing;           // the stored record the pending one replaces
    std::optional<Copy> m_currentBeforeRead; // while the file is read again
    bool m_pendingWritten = false;
    bool m_storing = false; // the rows change by this cursor's own doing
};
