/*
 * Keeps each distinct byte string once under an id given in the order first seen, and orders ids
 * by a case-sensitive collation whose sort keys are built on first use and cached. intern finds
 * earlier strings through a hash map whose keys view the pool's own copies. compare and ranks both
 * go through key, with id 0 ordered ahead of every other name.
 */
#include "data/records/NamePool.h"

#include "data/Collation.h"

#include <algorithm>
#include <numeric>

NamePool::NamePool() : m_collator(makeCollator(Qt::CaseSensitive))
{
    // compare depends on this first call: no other value can ever take id 0.
    intern(QByteArrayView()); // id 0 is the empty value
}

quint32 NamePool::intern(QByteArrayView utf8)
{
    // A null view has no data pointer, so "" gives the map a valid pointer for its zero-length
    // key.
    const std::string_view view(utf8.data() ? utf8.data() : "", size_t(utf8.size()));
    if (auto it = m_ids.find(view); it != m_ids.end())
        return it->second;
    // Taken before the push, so ids are consecutive indexes into both m_utf8 and m_keys.
    const quint32 id = size();
    m_utf8.emplace_back(utf8.toByteArray());
    m_keys.emplace_back();
    // the map's key views the pool's own copy, whose bytes never move
    m_ids.emplace(std::string_view(m_utf8.back().constData(), size_t(m_utf8.back().size())), id);
    return id;
}

const QCollatorSortKey& NamePool::key(quint32 id) const
{
    if (!m_keys[id])
        m_keys[id].emplace(m_collator.sortKey(text(id)));
    return *m_keys[id];
}

int NamePool::compare(quint32 a, quint32 b) const
{
    if (a == b)
        return 0;
    // the empty value comes before everything, whatever the collation makes of it
    if (a == 0 || b == 0)
        return a == 0 ? -1 : 1;
    return key(a).compare(key(b));
}

std::vector<quint32> NamePool::ranks() const
{
    std::vector<quint32> order(size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [this](quint32 a, quint32 b) { return compare(a, b) < 0; });
    std::vector<quint32> rank(size());
    quint32 r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // Neighbours the collation holds equal share a rank: names sorting as x, y, y, z get ranks
        // 0, 1, 1, 2.
        if (i > 0 && compare(order[i - 1], order[i]) < 0)
            ++r;
        rank[order[i]] = r;
    }
    return rank;
}
