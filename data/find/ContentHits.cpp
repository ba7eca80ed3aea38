/*
 * Each found file's word bits go into a map keyed by its path bytes, and one bit of m_maybe is set
 * from the path's length and last eight bytes. wordsIn tests that bit first, so most absent paths
 * are ruled out before the whole path is hashed.
 */
#include "data/find/ContentHits.h"

#include <cstring>

size_t ContentHits::quickHash(QByteArrayView path)
{
    quint64 tail = 0;
    const qsizetype n = std::min<qsizetype>(path.size(), sizeof tail);
    if (n > 0)
        std::memcpy(&tail, path.data() + path.size() - n, size_t(n));
    const quint64 mixed =
        (tail ^ quint64(path.size()) * 0x9E3779B97F4A7C15ull) * 0xFF51AFD7ED558CCDull;
    return size_t(mixed >> 48); // 16 bits: one of the 65 536 bits of m_maybe
}

void ContentHits::add(QByteArrayView path, quint64 words)
{
    const size_t bit = quickHash(path);
    m_maybe[bit / 64] |= quint64(1) << (bit % 64);
    // |= lets a path added twice keep the words of both adds.
    m_words[std::string(path.data(), size_t(path.size()))] |= words;
}

quint64 ContentHits::wordsIn(QByteArrayView path) const
{
    const size_t bit = quickHash(path);
    if (!(m_maybe[bit / 64] >> (bit % 64) & 1))
        return 0;
    const auto it = m_words.find(std::string_view(path.data(), size_t(path.size())));
    return it == m_words.end() ? 0 : it->second;
}
