/*
 * Folds text so that case and accents do not count, and finds folded words in UTF-8 bytes.
 * foldForFind folds a query's text through the shared FoldTable. FindWord keeps a folded word and
 * the bytes that can start it. scan picks candidate places, sixteen bytes at a time where SSE2
 * exists, and matchesAt decodes and folds the text from each place. FindQuery splits the typed
 * text into such words, dropping duplicates and words inside longer ones.
 */
#include "data/find/FindQuery.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define FASC_FIND_SSE2 1
#endif

namespace {

// What one character becomes once case and accents are folded away: usually one character,
// none for an accent on its own, a few for some letters.
struct Folding {
    std::array<char32_t, 3> chars{};
    quint8 size = 0;
};

// Decomposed, without its accents (non-spacing marks), case-folded.
Folding computeFolding(char32_t c)
{
    Folding f;
    // Values outside Unicode and surrogates are kept as themselves rather than passed to
    // QString::fromUcs4.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        f.chars[f.size++] = c;
        return f;
    }
    // Decomposed again after case folding, so that any composed character the folding yields is
    // also split before its marks are dropped.
    const QString folded = QString::fromUcs4(&c, 1)
                               .normalized(QString::NormalizationForm_D)
                               .toCaseFolded()
                               .normalized(QString::NormalizationForm_D);
    for (char32_t part : folded.toUcs4())
        if (QChar::category(part) != QChar::Mark_NonSpacing && f.size < f.chars.size())
            f.chars[f.size++] = part;
    return f;
}

// The foldings of the characters European text is written in, worked out once; others are
// worked out when met.
class FoldTable final {
public:
    // Entries for U+0000 to U+2FFF, all worked out when foldTable() is first called.
    static constexpr char32_t Size = 0x3000;
    FoldTable() : m_table(Size)
    {
        for (char32_t c = 0; c < Size; ++c)
            m_table[c] = computeFolding(c);
    }
    Folding operator()(char32_t c) const { return c < Size ? m_table[c] : computeFolding(c); }

private:
    std::vector<Folding> m_table;
};

const FoldTable& foldTable()
{
    // A function-local static: built once, on first use, and its initialisation is thread-safe in
    // C++11 and later.
    static const FoldTable table;
    return table;
}

char32_t asciiFolded(unsigned char b)
{
    // For ASCII this gives the same result as the table, without the lookup.
    return b >= 'A' && b <= 'Z' ? char32_t(b - 'A' + 'a') : char32_t(b);
}

// The character at `at` (not ASCII), moving past it; a malformed sequence is one byte that
// stands for itself as U+FFFD.
char32_t decode(const unsigned char*& at, const unsigned char* end)
{
    const unsigned char lead = *at;
    int more = 0;
    char32_t c = 0;
    // The lead byte gives the count of continuation bytes and its payload bits. For example, 0xC3
    // 0xA9 gives ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) = 0xE9.
    if (lead >= 0xC0 && lead < 0xE0) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        more = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        more = 3;
        c = lead & 0x07;
    }
    // A lead that is a continuation byte or 0xF8 and up, or a sequence that would run past `end`,
    // takes a single byte.
    if (more == 0 || end - at <= more) {
        ++at;
        return 0xFFFD;
    }
    for (int k = 1; k <= more; ++k) {
        if ((at[k] & 0xC0) != 0x80) {
            // Only one byte is passed over, so the bytes after it are decoded again on their own.
            ++at;
            return 0xFFFD;
        }
        c = (c << 6) | (at[k] & 0x3F);
    }
    at += more + 1;
    return c;
}

} // namespace

std::u32string foldForFind(const QString& text)
{
    const FoldTable& table = foldTable();
    std::u32string out;
    for (char32_t c : text.toUcs4()) {
        const Folding f = table(c);
        out.append(f.chars.data(), f.size);
    }
    return out;
}

void prefetchForFind(const char* text)
{
#ifdef FASC_FIND_SSE2
    // Four 64-byte lines, the first 256 bytes.
    for (int line = 0; line < 4; ++line)
        _mm_prefetch(text + 64 * line, _MM_HINT_T0);
#else
    Q_UNUSED(text);
#endif
}

// ---- FindWord ----

FindWord::FindWord(std::u32string folded) : m_folded(std::move(folded))
{
    // An ASCII character gives itself and its upper case, as the folded word holds lower case. For
    // example, 'k' gives {'k','K'}.
    const auto bytesFor = [](char32_t c) -> std::array<unsigned char, 2> {
        if (c >= 0x80) // only bytes from 0x80 up, which are candidates anyway
            return {0x80, 0x80};
        const auto b = static_cast<unsigned char>(c);
        return {b, b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 'a' + 'A') : b};
    };
    if (!m_folded.empty())
        m_first = bytesFor(m_folded[0]);
    if (m_folded.size() > 1)
        m_second = bytesFor(m_folded[1]);
    for (int b = 0; b < 256; ++b) {
        m_canStart[b] = b >= 0x80 || b == m_first[0] || b == m_first[1];
        m_canFollow[b] = b >= 0x80 || b == m_second[0] || b == m_second[1];
    }
}

bool FindWord::matchesAt(const unsigned char* at, const unsigned char* end) const
{
    // A continuation byte always passes the candidate filter, since every byte from 0x80 up does,
    // and it is rejected here.
    if ((*at & 0xC0) == 0x80) // inside a character
        return false;
    const FoldTable& table = foldTable();
    const char32_t* word = m_folded.data();
    const size_t size = m_folded.size();
    size_t j = 0;
    while (at != end) {
        if (*at < 0x80) {
            if (asciiFolded(*at) != word[j])
                return false;
            ++at;
            if (++j == size)
                return true;
            continue;
        }
        // decode moves `at` past the character. A folding with several characters must match that
        // many word characters in a row, and the word may end partway through it. A folding with
        // none, such as a lone accent, is passed over without moving j.
        const Folding f = table(decode(at, end));
        for (quint8 k = 0; k < f.size; ++k) {
            if (f.chars[k] != word[j])
                return false;
            if (++j == size)
                return true;
        }
    }
    // The text ended before the word did.
    return false;
}

// Calls `check` with each place where the word may start, until it says yes. Most text is
// ASCII: sixteen bytes at a time, only places whose byte (and, for `Pair`, the next byte) can
// belong to the word's first (second) character are candidates.
template <bool Pair, class Check>
bool FindWord::scan(const unsigned char* text, size_t size, Check check) const
{
    size_t i = 0;
#ifdef FASC_FIND_SSE2
    // The Pair load reads 16 bytes from i + 1, so each block needs 17 bytes. For example, with
    // size 40, blocks start at 0 and 16, and bytes 32 to 39 go to the byte loop below.
    if (size >= 17) {
        const __m128i f0 = _mm_set1_epi8(char(m_first[0]));
        const __m128i f1 = _mm_set1_epi8(char(m_first[1]));
        const __m128i s0 = _mm_set1_epi8(char(m_second[0]));
        const __m128i s1 = _mm_set1_epi8(char(m_second[1]));
        for (; i + 17 <= size; i += 16) {
            // a byte's top bit set counts as a candidate: movemask takes only that bit
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            // cmpeq sets a matching byte to 0xFF, and the OR with x sets the top bit of any byte
            // from 0x80 up.
            __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, f0), _mm_cmpeq_epi8(x, f1)), x);
            if constexpr (Pair) {
                const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1));
                m = _mm_and_si128(
                    m, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(y, s0), _mm_cmpeq_epi8(y, s1)), y));
            }
            // Clearing the lowest set bit each time hands the candidates to `check` in the order
            // of the text.
            for (auto mask = unsigned(_mm_movemask_epi8(m)); mask != 0; mask &= mask - 1)
                if (check(i + size_t(std::countr_zero(mask))))
                    return true;
        }
    }
#endif
    for (; i < size; ++i)
        if (m_canStart[text[i]] && (!Pair || i + 1 >= size || m_canFollow[text[i + 1]]) && check(i))
            return true;
    return false;
}

bool FindWord::foundIn(QByteArrayView utf8) const
{
    const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto size = size_t(utf8.size());
    const auto check = [&](size_t i) { return matchesAt(text + i, text + size); };
    return m_folded.size() > 1 ? scan<true>(text, size, check) : scan<false>(text, size, check);
}

bool FindWord::foundInParts(const char* parts, std::span<const quint32> lengths) const
{
    const auto* text = reinterpret_cast<const unsigned char*>(parts);
    size_t size = 0;
    for (quint32 l : lengths)
        size += l;
    // Finds the end of the part holding i, so that matchesAt stops there. For example, with
    // lengths {5, 3} and i = 6, end is 8.
    const auto check = [&](size_t i) {
        size_t end = 0;
        for (quint32 l : lengths) {
            end += l;
            if (i < end)
                break;
        }
        return matchesAt(text + i, text + end);
    };
    return m_folded.size() > 1 ? scan<true>(text, size, check) : scan<false>(text, size, check);
}

// ---- FindQuery ----

FindQuery::FindQuery(const QString& text)
{
    // Words are split at QChar::isSpace. A word that folds to nothing, such as accents alone, is
    // dropped.
    std::vector<std::u32string> words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text[i].isSpace();
        if (!blank && start < 0)
            start = i;
        if (blank && start >= 0) {
            std::u32string w = foldForFind(text.mid(start, i - start));
            if (!w.empty())
                words.push_back(std::move(w));
            start = -1;
        }
    }
    // Longest first, equal lengths in code order: duplicates end up next to each other for
    // std::unique, and every longer word comes before any shorter one.
    std::sort(words.begin(), words.end(), [](const std::u32string& a, const std::u32string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    words.erase(std::unique(words.begin(), words.end()), words.end());
    // a word inside a longer one adds nothing
    for (size_t i = 0; i < words.size(); ++i) {
        const bool inside = std::any_of(words.begin(), words.begin() + ptrdiff_t(i),
                                        [&](const std::u32string& longer) {
                                            return longer.find(words[i]) != std::u32string::npos;
                                        });
        if (!inside)
            m_words.emplace_back(words[i]);
    }
}

bool FindQuery::narrows(const FindQuery& wider) const
{
    // Each of `wider`'s words must lie within one of ours. For example, "abc" narrows "ab".
    return std::all_of(wider.m_words.begin(), wider.m_words.end(), [&](const FindWord& w) {
        return std::any_of(m_words.begin(), m_words.end(), [&](const FindWord& mine) {
            return mine.folded().find(w.folded()) != std::u32string::npos;
        });
    });
}

bool FindQuery::extends(const FindQuery& wider) const
{
    return std::all_of(wider.m_words.begin(), wider.m_words.end(), [&](const FindWord& w) {
        return std::any_of(m_words.begin(), m_words.end(), [&](const FindWord& mine) {
            return mine.folded().starts_with(w.folded());
        });
    });
}

// Word i here is bit i of the ContentHits the search returns, in longest-first order.
QStringList FindQuery::contentWords() const
{
    QStringList words;
    for (const FindWord& w : m_words)
        words.append(QString::fromUcs4(w.folded().data(), qsizetype(w.folded().size())));
    return words;
}
