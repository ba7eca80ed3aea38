// The catalogue in view: the filter on the first letters of a field.
#include "data/find/RecordView.h"

#include "data/AppError.h"

#include <algorithm>

// ---- filter ----

std::optional<RecordView::Filter> RecordView::parseFilter(const QString& expression)
{
    // The expression has the form [field] = 'constant', with spaces allowed around each part; a
    // blank expression means no filter rather than an error.
    const QString text = expression.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const auto invalid = [&] {
        return AppError(Messages::both(Messages::Id::InvalidFilter).arg(expression));
    };
    // The first ']' ends the field name, so a name cannot hold one.
    const qsizetype close = text.indexOf(u']');
    if (!text.startsWith(u'[') || close < 0)
        throw invalid();
    const QString name = text.mid(1, close - 1);
    // Names are compared ignoring case, and the match's index in Fields becomes the Field value
    // below.
    const auto field = std::find_if(Fields.begin(), Fields.end(), [&](const FieldInfo& fi) {
        return name.compare(QString::fromUtf8(fi.name), Qt::CaseInsensitive) == 0;
    });
    const QString rest = text.mid(close + 1).trimmed();
    if (field == Fields.end() || !rest.startsWith(u'='))
        throw invalid();
    const QString quotedConstant = rest.mid(1).trimmed();
    if (quotedConstant.size() < 2 || !quotedConstant.startsWith(u'\'') ||
        !quotedConstant.endsWith(u'\''))
        throw invalid();
    const QString inner = quotedConstant.mid(1, quotedConstant.size() - 2);
    QString constant;
    // Within the quotes a doubled quote stands for one: 'O''Brien' gives O'Brien, while a lone
    // quote throws.
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\'') {
            if (i + 1 >= inner.size() || inner[i + 1] != u'\'')
                throw invalid();
            ++i;
        }
        constant += inner[i];
    }
    Filter filter{Field(field - Fields.begin()), {}, true};
    // A trailing star makes a prefix match: 'Ab*' keeps values starting with Ab. A lone '*' is too
    // short, so it stays an exact match for a star.
    if (constant.size() >= 2 && constant.endsWith(u'*')) {
        constant.chop(1);
        filter.exact = false;
    }
    filter.prefix = constant.toUtf8();
    return filter;
}

bool RecordView::passes(const Row& row) const
{
    // While a find decides the view, passes tests the find instead, so applyFilter and
    // showCategoriesThatPass serve both.
    if (m_finding)
        return foundBy(m_findShown, row);
    if (!m_filter)
        return true;
    return m_filter->matches(m_catalogue.utf8(row, m_filter->field));
}

void RecordView::applyFilter()
{
    m_visible.clear();
    if (!m_filter) {
        // With no filter, one run covers every row.
        m_visible.append(0, quint32(m_catalogue.size()));
        return;
    }
    // Category names are far fewer than rows, so they are tested by name, not row by row.
    if (m_filter->field == Field::Categoria) {
        showCategoriesThatPass();
        return;
    }
    quint32 index = 0;
    for (const std::vector<Row>& block : m_catalogue.rows().blocks())
        for (const Row& row : block) {
            if (passes(row))
                m_visible.append(index, 1);
            ++index;
        }
}

// The rows are in category order, so the categories that pass make runs of rows found by
// binary search: the cost follows the number of categories, not of records.
void RecordView::showCategoriesThatPass()
{
    // rank gives each category id its place in the rows' order, and several ids may share a rank.
    const std::vector<quint32> rank = m_catalogue.categories().ranks();
    struct Group {
        bool any = false;
        bool all = true;
    };
    // One group per rank: any tells whether some name of that rank passes, all whether every one
    // does.
    std::vector<Group> groups(rank.empty() ? 0 : *std::max_element(rank.begin(), rank.end()) + 1);
    for (quint32 id = 0; id < m_catalogue.categories().size(); ++id) {
        const bool pass = m_filter->matches(m_catalogue.categories().utf8(id));
        groups[rank[id]].any |= pass;
        groups[rank[id]].all &= pass;
    }
    // the first row whose category ranks at or after r
    const auto firstAtOrAfter = [&](quint32 r) {
        size_t low = 0;
        size_t high = m_catalogue.size();
        // The search finds the first row whose rank is not below r. It holds only because the rows
        // are sorted by rank.
        while (low < high) {
            const size_t mid = (low + high) / 2;
            if (rank[m_catalogue.rows()[mid].category] < r)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    };
    for (quint32 r = 0; r < groups.size(); ++r) {
        if (!groups[r].any)
            continue;
        const size_t from = firstAtOrAfter(r);
        const size_t to = firstAtOrAfter(r + 1);
        // When every name of the rank passes, the whole run from..to is added at once.
        if (groups[r].all) {
            m_visible.append(quint32(from), quint32(to - from));
            continue;
        }
        // names the collation holds equal but that do not all pass: row by row
        for (size_t i = from; i < to; ++i)
            if (passes(m_catalogue.rows()[i]))
                m_visible.append(quint32(i), 1);
    }
}

void RecordView::setFiltered(bool on)
{
    // Parsing comes before anything changes, so a bad expression throws and leaves the view as it
    // was.
    const auto filter = on ? parseFilter(m_filterText) : std::nullopt;
    finishEdits();
    // Filter and find exclude each other: turning the filter on drops the find and its search.
    if (on) {
        cancelFind();
        m_finding = false;
        m_findShown = {};
        m_hitsShown.reset();
        m_byContent.clear();
        m_findText.clear();
    }
    emit aboutToReset();
    m_filtered = on;
    m_filter = filter;
    m_filterInForce = on ? m_filterText : QString();
    if (on)
        applyFilter();
    else if (!m_finding) // turning off a filter that was not on leaves a find alone
        m_visible.clear();
    emit wasReset();
    emit restarted();
}

void RecordView::setFilter(const QString& expression)
{
    // While filtering is off, the text is only kept until setFiltered(true) parses it.
    if (!m_filtered) {
        m_filterText = expression;
        return;
    }
    const auto filter = parseFilter(expression);
    m_filterText = expression;
    finishEdits();
    // An unchanged expression keeps the rows in view and only emits restarted.
    if (expression != m_filterInForce) {
        emit aboutToReset();
        m_filter = filter;
        m_filterInForce = expression;
        applyFilter();
        emit wasReset();
    }
    emit restarted();
}
