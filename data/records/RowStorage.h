#pragma once

#include <QtGlobal>
#include <vector>

// One record as the catalogue keeps it in memory: ids of its category and addressee (shared
// names), the rest of its text in one block held by the catalogue (see Catalogue), and the id of
// its row in the file.
struct CatalogueRow {
    quint32 category;
    quint32 addressee;
    const char* rest;
    qint64 rowId;
};

// The catalogue's rows in order, kept in blocks of a few thousand, so that putting a row in or
// taking one out moves one block's rows, not all of them.
class RowList final {
public:
    size_t size() const { return m_size; }
    CatalogueRow& operator[](size_t i);
    const CatalogueRow& operator[](size_t i) const;

    void assign(std::vector<CatalogueRow> rows);
    void insert(size_t pos, CatalogueRow row);
    void erase(size_t pos);

    // The rows block by block, in order, for passes over all of them.
    const std::vector<std::vector<CatalogueRow>>& blocks() const { return m_blocks; }
    // Changes every row where it is, in order.
    template <typename Change> void forEachRow(Change change)
    {
        for (std::vector<CatalogueRow>& block : m_blocks)
            for (CatalogueRow& row : block)
                change(row);
    }

private:
    static constexpr size_t BlockSize = 4096; // a block is split when it grows past twice this

    size_t blockOf(size_t i) const;
    void recountFrom(size_t block);

    std::vector<std::vector<CatalogueRow>> m_blocks;
    std::vector<size_t> m_starts; // index of each block's first row
    size_t m_size = 0;
};

// The rows in view while a filter is on, as runs of consecutive rows: a filter on the category
// (by which the rows are ordered) needs a run or two, whatever the catalogue's size.
class RowSpans final {
public:
    struct Run {
        quint32 first;
        quint32 count;
    };

    size_t size() const { return m_before.empty() ? 0 : m_before.back() + m_runs.back().count; }
    // The row shown at a place in view.
    quint32 row(size_t place) const;
    // The place in view of a row, or where it would be if it were in view.
    size_t placeOf(quint32 row) const;

    void clear();
    // Adds rows after all those already in view.
    void append(quint32 first, quint32 count);
    // A row was put in at `row`: later rows move up by one; the new row is in view if `shown`.
    void rowInserted(quint32 row, bool shown);
    // The row at `row` was taken out: later rows move down by one.
    void rowRemoved(quint32 row);

    // The rows in view, run by run, in order.
    const std::vector<Run>& runs() const { return m_runs; }

private:
    void rebuild(std::vector<Run> runs);

    std::vector<Run> m_runs;
    std::vector<size_t> m_before; // rows in view before each run
};
