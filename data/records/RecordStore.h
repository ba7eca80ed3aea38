#pragma once

#include "data/find/RecordView.h"
#include "data/records/Catalogue.h"
#include "data/records/RecordCursor.h"

#include <QObject>

// The catalogue with its records in view and its current record, made together and in the order
// they follow one another: the view follows the catalogue, the cursor both.
class RecordStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordStore)

public:
    explicit RecordStore(QObject* parent = nullptr);

    Catalogue& catalogue() { return m_catalogue; }
    const Catalogue& catalogue() const { return m_catalogue; }
    RecordView& view() { return m_view; }
    const RecordView& view() const { return m_view; }
    RecordCursor& cursor() { return m_cursor; }
    const RecordCursor& cursor() const { return m_cursor; }

    // Reads the catalogue's file (see Catalogue::open).
    void open(const QString& path) { m_catalogue.open(path); }
    // Drops a pending record and lets go of the file (see Catalogue::close).
    void close();

    // ---- temporary forwarders ----
    using FolderMove = Catalogue::FolderMove;
    using MovedFiles = Catalogue::MovedFiles;
    using MoveCount = Catalogue::MoveCount;
    using RecordRef = Catalogue::RecordRef;
    using FindProbe = RecordView::FindProbe;
    using Utf8Record = ::Utf8Record;
    static constexpr size_t FindPartRows = RecordView::FindPartRows;
    void setFileName(const QString& path) { m_catalogue.setFileName(path); }
    QString fileName() const { return m_catalogue.fileName(); }
    void setReadOnly(const Messages::Bilingual& reason) { m_catalogue.setReadOnly(reason); }
    void reload() { m_catalogue.reload(); }
    bool reloadIfChanged() { return m_catalogue.reloadIfChanged(); }
    int count() const { return m_view.count(); }
    int totalCount() const { return m_view.totalCount(); }
    QString value(int row, Field f) const { return m_view.value(row, f); }
    QString valueStart(int row, Field f, int maxChars) const
    {
        return m_view.valueStart(row, f, maxChars);
    }
    QByteArrayView utf8Value(int row, Field f) const { return m_view.utf8Value(row, f); }
    int currentRow() const { return m_cursor.currentRow(); }
    bool isPending() const { return m_cursor.isPending(); }
    bool hasCurrent() const { return m_cursor.hasCurrent(); }
    QString currentValue(Field f) const { return m_cursor.currentValue(f); }
    void setCurrentRow(int row) { m_cursor.setCurrentRow(row); }
    void insert() { m_cursor.insert(); }
    void finishPending() { m_cursor.finishPending(); }
    void post() { m_cursor.post(); }
    void cancel() { m_cursor.cancel(); }
    void setPendingValue(Field f, const QString& v) { m_cursor.setPendingValue(f, v); }
    void edit() { m_cursor.edit(); }
    bool isEditing() const { return m_cursor.isEditing(); }
    void setFile(int row, const QString& path);
    std::optional<RecordRef> currentRecord() const { return m_cursor.currentRecord(); }
    bool makeCurrent(const RecordRef& r) { return m_cursor.makeCurrent(r); }
    static std::optional<FolderMove> proposeMove(QByteArrayView oldPath, const QString& newFolder,
                                                 const QString& baseDir)
    {
        return Catalogue::proposeMove(oldPath, newFolder, baseDir);
    }
    MovedFiles movedFiles(const FolderMove& m, const QString& b) const
    {
        return m_catalogue.movedFiles(m, b);
    }
    static MoveCount countFound(const MovedFiles& f, const std::function<void()>& alive = {})
    {
        return Catalogue::countFound(f, alive);
    }
    MoveCount countMove(const FolderMove& m, const QString& b) const
    {
        return m_catalogue.countMove(m, b);
    }
    int moveFolder(const MoveCount& c) { return m_catalogue.moveFolder(c); }
    RecordFiles recordFiles() const { return m_catalogue.recordFiles(); }
    int relink(const PathChanges& c) { return m_catalogue.relink(c); }
    size_t textBytes() const { return m_catalogue.textBytes(); }
    size_t deadTextBytes() const { return m_catalogue.deadTextBytes(); }
    void first() { m_cursor.first(); }
    void prior() { m_cursor.prior(); }
    void next() { m_cursor.next(); }
    void last() { m_cursor.last(); }
    void deleteCurrent() { m_cursor.deleteCurrent(); }
    void setFiltered(bool on) { m_view.setFiltered(on); }
    bool filtered() const { return m_view.filtered(); }
    void setFilter(const QString& e) { m_view.setFilter(e); }
    void setFindText(const QString& t) { m_view.setFindText(t); }
    QString findText() const { return m_view.findText(); }
    bool finding() const { return m_view.finding(); }
    bool findRunning() const { return m_view.findRunning(); }
    void waitForFind() { m_view.waitForFind(); }
    void setFindProbe(FindProbe* p) { m_view.setFindProbe(p); }
    void setFindPartRows(size_t rows) { m_view.setFindPartRows(rows); }
    bool addRecords(const std::vector<Utf8Record>& records, const Progress& progress = {})
    {
        return m_catalogue.addRecords(records, progress);
    }
    QString displayLabel(Field f) const { return m_view.displayLabel(f); }
    void setDisplayLabel(Field f, const QString& label) { m_view.setDisplayLabel(f, label); }

signals:
    void finishing();
    void currentChanged();
    void discarded();
    void displayLabelChanged(Field f);
    void aboutToReset();
    void wasReset();
    void aboutToInsertRow(int row);
    void rowInserted();
    void aboutToRemoveRow(int row);
    void rowRemoved();
    void rowsChanged();
    void findFinished();

private:
    Catalogue m_catalogue;
    RecordView m_view;
    RecordCursor m_cursor;
};
