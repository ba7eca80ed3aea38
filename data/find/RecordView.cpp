// The records in view: which rows they are, kept as the catalogue changes.
#include "data/find/RecordView.h"

RecordView::RecordView(Catalogue& catalogue, QObject* parent)
    : QObject(parent), m_catalogue(catalogue)
{
    for (int i = 0; i < FieldCount; ++i)
        m_labels[i] = QString::fromUtf8(Fields[i].label);
    m_catalogue.addWatcher(this);
}

RecordView::~RecordView()
{
    cancelFind();
    m_findThreads.waitForDone();
}

QString RecordView::valueStart(int row, Field f, int maxChars) const
{
    const QByteArrayView bytes = utf8Value(row, f);
    // No character takes more than four bytes: these hold the first maxChars whole, and a
    // character cut at the end falls beyond them.
    const qsizetype enough = qsizetype(maxChars) * 4;
    if (bytes.size() <= enough)
        return QString::fromUtf8(bytes).left(maxChars);
    return QString::fromUtf8(bytes.first(enough)).left(maxChars);
}

namespace {
bool holds(const RowSpans& spans, quint32 row)
{
    const size_t place = spans.placeOf(row);
    return place < spans.size() && spans.row(place) == row;
}
} // namespace

bool RecordView::shows(quint32 row) const
{
    return !restricted() || holds(m_visible, row) || holds(m_byContent, row);
}

int RecordView::placeOf(quint32 row) const
{
    if (!restricted())
        return int(row);
    if (holds(m_byContent, row))
        return int(m_visible.size() + m_byContent.placeOf(row));
    return int(m_visible.placeOf(row));
}

void RecordView::setDisplayLabel(Field f, const QString& label)
{
    if (m_labels[fieldIndex(f)] == label)
        return;
    m_labels[fieldIndex(f)] = label;
    emit displayLabelChanged(f);
}

void RecordView::finishEdits()
{
    if (m_finishEdits)
        m_finishEdits();
}

// ---- following the catalogue ----

void RecordView::beforeInsert(quint32 row, const CatalogueRow& record)
{
    noteChange(true, row, record);
    m_changeShown = !restricted() || passes(record);
    m_changeByContent = !m_changeShown && m_finding && foundByContent(m_findShown, record);
    if (m_changeShown)
        emit aboutToInsertRow(placeOf(row));
    else if (m_changeByContent)
        emit aboutToInsertRow(int(m_visible.size() + m_byContent.placeOf(row)));
}

void RecordView::afterInsert(quint32 row)
{
    if (restricted()) {
        m_visible.rowInserted(row, m_changeShown);
        m_byContent.rowInserted(row, m_changeByContent);
    }
    if (m_changeShown || m_changeByContent)
        emit rowInserted();
}

void RecordView::beforeRemove(quint32 row)
{
    noteChange(false, row, m_catalogue.rows()[row]);
    m_changeShown = shows(row);
    if (m_changeShown)
        emit aboutToRemoveRow(placeOf(row));
}

void RecordView::afterRemove(quint32 row)
{
    if (restricted()) {
        m_visible.rowRemoved(row);
        m_byContent.rowRemoved(row);
    }
    if (m_changeShown)
        emit rowRemoved();
}

// A search still running looks at the rows as they were: it starts again on them once they
// changed. One that reads text about to go is waited for.
void RecordView::beforeChange(Change change)
{
    m_searching = m_findJob != nullptr;
    m_resetting = change == Change::Replaced || change == Change::Reloaded ||
                  (change == Change::Relinked && (restricted() || m_searching));
    if (m_resetting || change == Change::TextMoved)
        cancelFind();
    if (change == Change::TextMoved || change == Change::Reloaded)
        m_findThreads.waitForDone();
    if (m_resetting)
        emit aboutToReset(); // a filter or a find may pass other records now
}

void RecordView::afterChange(Change change)
{
    if (m_resetting)
        showAgain();
    else if (change == Change::Relinked)
        emit rowsChanged();
    if ((m_resetting || change == Change::TextMoved) && m_searching)
        startFind(FindQuery(m_findText));
    m_resetting = m_searching = false;
}

void RecordView::showAgain()
{
    if (m_filtered) {
        applyFilter();
    } else if (m_finding) {
        m_visible.clear();
        m_byContent.clear();
        quint32 index = 0;
        for (const std::vector<Row>& block : m_catalogue.rows().blocks())
            for (const Row& row : block) {
                if (foundBy(m_findShown, row))
                    m_visible.append(index, 1);
                else if (foundByContent(m_findShown, row))
                    m_byContent.append(index, 1);
                ++index;
            }
    }
    emit wasReset();
}
