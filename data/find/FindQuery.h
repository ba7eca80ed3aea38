#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <span>
#include <string>
#include <vector>

// One word of a find, folded so that case and accents do not count ("Perché" and "perche" are
// the same word), and the search for it in UTF-8 text. Every character is literal.
class FindWord final {
public:
    explicit FindWord(std::u32string folded);

    const std::u32string& folded() const { return m_folded; }

    // Whether the word appears in the text.
    bool foundIn(QByteArrayView utf8) const;
    // Whether the word appears within one of several texts that follow each other in memory,
    // of the given lengths: never across the end of one and the start of the next.
    bool foundInParts(const char* text, std::span<const quint32> lengths) const;

    bool operator==(const FindWord& other) const { return m_folded == other.m_folded; }

private:
    bool matchesAt(const unsigned char* at, const unsigned char* end) const;
    template <bool Pair, class Check>
    bool scan(const unsigned char* text, size_t size, Check check) const;

    std::u32string m_folded;
    // The bytes that can start an occurrence and that can follow its first byte: the ASCII
    // bytes that fold to the word's first (second) character, in both cases; any byte from
    // 0x80 up may be part of a character that folds to it and is always a candidate.
    std::array<unsigned char, 2> m_first{};
    std::array<unsigned char, 2> m_second{};
    std::array<bool, 256> m_canStart{};
    std::array<bool, 256> m_canFollow{};
};

// What the user typed in the find box: the words a record must all contain, each within one of
// its fields.
class FindQuery final {
public:
    FindQuery() = default;
    explicit FindQuery(const QString& text);

    bool isEmpty() const { return m_words.empty(); }
    // Longest first: the longer a word, the sooner it rules a record out.
    const std::vector<FindWord>& words() const { return m_words; }
    // Whether every record this query finds is also found by `wider` (each of its words is part
    // of one of ours), so that searching among `wider`'s result is enough.
    bool narrows(const FindQuery& wider) const;
    // Whether each of `wider`'s words begins one of ours: then a file's text that holds words
    // beginning with ours holds words beginning with `wider`'s too.
    bool extends(const FindQuery& wider) const;
    // The words, folded, in the order of words(): what the files' text is searched for.
    QStringList contentWords() const;

    bool operator==(const FindQuery& other) const { return m_words == other.m_words; }

private:
    std::vector<FindWord> m_words;
};

// Asks for the first few hundred bytes of a text to be brought into the cache, as a search is
// about to read them.
void prefetchForFind(const char* text);

// Case and accents folded away, character by character: the text a find compares.
std::u32string foldForFind(const QString& text);
