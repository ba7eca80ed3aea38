/*
 * Keeps the catalogue's rows in blocks, with each block's first index, and keeps the rows in view
 * as merged runs, with the rows in view before each run. Both find a position the same way:
 * upper_bound over those starting points, less one, gives the last block or run that starts at or
 * before it. Every change recounts the starting points from the changed block or run on.
 */
#include "data/records/RowStorage.h"

#include <algorithm>

// ---- RowList ----

size_t RowList::blockOf(size_t i) const
{
    // Example: starts {0, 4096, 8192} and i = 5000 give upper_bound at index 2, so block 1, at
    // offset 904. i must be below size().
    return size_t(std::upper_bound(m_starts.begin(), m_starts.end(), i) - m_starts.begin()) - 1;
}

CatalogueRow& RowList::operator[](size_t i)
{
    const size_t b = blockOf(i);
    return m_blocks[b][i - m_starts[b]];
}

const CatalogueRow& RowList::operator[](size_t i) const
{
    const size_t b = blockOf(i);
    return m_blocks[b][i - m_starts[b]];
}

void RowList::recountFrom(size_t block)
{
    m_starts.resize(m_blocks.size());
    // The start table is resized first, because a split or removed block changes the block count.
    // Each start follows the one before it, which is still right.
    size_t start = block == 0 ? 0 : m_starts[block - 1] + m_blocks[block - 1].size();
    for (size_t b = block; b < m_blocks.size(); ++b) {
        m_starts[b] = start;
        start += m_blocks[b].size();
    }
    m_size = start;
}

void RowList::assign(std::vector<CatalogueRow> rows)
{
    m_blocks.clear();
    for (size_t i = 0; i < rows.size(); i += BlockSize) {
        const auto from = rows.begin() + ptrdiff_t(i);
        const auto to = rows.begin() + ptrdiff_t(std::min(i + BlockSize, rows.size()));
        m_blocks.emplace_back(std::make_move_iterator(from), std::make_move_iterator(to));
    }
    recountFrom(0);
}

void RowList::insert(size_t pos, CatalogueRow row)
{
    if (m_blocks.empty())
        m_blocks.emplace_back();
    // the end of the list belongs to the last block
    const size_t b = pos == m_size ? m_blocks.size() - 1 : blockOf(pos);
    std::vector<CatalogueRow>& block = m_blocks[b];
    // Right after the first block is made, the start table is still empty, so that block starts at
    // 0.
    block.insert(block.begin() + ptrdiff_t(pos - (b < m_starts.size() ? m_starts[b] : 0)),
                 std::move(row));
    // A block is split only once it passes 8192 rows: 8193 rows leave 4096 here and put 4097 in a
    // new block right after it.
    if (block.size() > 2 * BlockSize) {
        std::vector<CatalogueRow> upper(std::make_move_iterator(block.begin() + BlockSize),
                                        std::make_move_iterator(block.end()));
        block.resize(BlockSize);
        m_blocks.insert(m_blocks.begin() + ptrdiff_t(b) + 1, std::move(upper));
    }
    recountFrom(b);
}

void RowList::erase(size_t pos)
{
    const size_t b = blockOf(pos);
    std::vector<CatalogueRow>& block = m_blocks[b];
    block.erase(block.begin() + ptrdiff_t(pos - m_starts[b]));
    // An emptied block goes, so no block is ever left empty.
    if (block.empty())
        m_blocks.erase(m_blocks.begin() + ptrdiff_t(b));
    recountFrom(std::min(b, m_blocks.size()));
}

// ---- RowSpans ----

quint32 RowSpans::row(size_t place) const
{
    // Example: runs {10,3},{20,5} with before {0,3}: place 4 falls in run 1, so row 20 + (4 - 3) =
    // 21. place must be below size().
    const size_t r =
        size_t(std::upper_bound(m_before.begin(), m_before.end(), place) - m_before.begin()) - 1;
    return m_runs[r].first + quint32(place - m_before[r]);
}

size_t RowSpans::placeOf(quint32 row) const
{
    // the last run that starts at or before the row
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), row,
                                        [](quint32 r, const Run& run) { return r < run.first; });
    if (after == m_runs.begin())
        return 0;
    const size_t r = size_t(after - m_runs.begin()) - 1;
    // A row past the end of its run counts as just after it. With runs {10,3},{20,5}, row 11 gives
    // 1, row 15 gives 3 and row 22 gives 5.
    return m_before[r] + std::min<size_t>(row - m_runs[r].first, m_runs[r].count);
}

void RowSpans::clear()
{
    m_runs.clear();
    m_before.clear();
}

void RowSpans::append(quint32 first, quint32 count)
{
    if (count == 0)
        return;
    // A run that starts where the last one ends is merged into it: {10,3} then {13,2} make {10,5}.
    if (!m_runs.empty() && m_runs.back().first + m_runs.back().count == first) {
        m_runs.back().count += count;
        return;
    }
    m_before.push_back(size());
    m_runs.push_back({first, count});
}

void RowSpans::rebuild(std::vector<Run> runs)
{
    clear();
    for (const Run& run : runs)
        append(run.first, run.count);
}

void RowSpans::rowInserted(quint32 row, bool shown)
{
    std::vector<Run> runs;
    runs.reserve(m_runs.size() + 2);
    bool placed = !shown;
    for (const Run& run : m_runs) {
        if (run.first >= row) {
            if (!placed) {
                runs.push_back({row, 1});
                placed = true;
            }
            runs.push_back({run.first + 1, run.count});
        } else if (row < run.first + run.count) { // the new row lands inside this run
            // The run is split at the new row, and its rest moves up by one. Example: run {10,5}
            // with row 12 shown gives {10,2},{12,1},{13,3}, which rebuild merges back into {10,6}.
            // When row 12 is hidden, {10,2},{13,3} stay apart.
            runs.push_back({run.first, row - run.first});
            if (!placed) {
                runs.push_back({row, 1});
                placed = true;
            }
            runs.push_back({row + 1, run.count - (row - run.first)});
        } else {
            runs.push_back(run);
        }
    }
    if (!placed)
        runs.push_back({row, 1});
    rebuild(std::move(runs));
}

void RowSpans::rowRemoved(quint32 row)
{
    std::vector<Run> runs;
    runs.reserve(m_runs.size());
    for (const Run& run : m_runs) {
        // The run that holds the row loses one, and rebuild drops it if it is now empty. Runs that
        // now touch are merged: {10,2},{13,3} less row 12 become {10,5}.
        if (run.first > row)
            runs.push_back({run.first - 1, run.count});
        else if (row < run.first + run.count)
            runs.push_back({run.first, run.count - 1});
        else
            runs.push_back(run);
    }
    rebuild(std::move(runs));
}
