#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// What the catalogued files' text holds of a find's words: for each file found, by its path as
// the records hold it (UTF-8), which of the words (bit i for word i) its text holds.
class ContentHits final {
public:
    static constexpr int MaxWords = 64;

    void add(QByteArrayView path, quint64 words);
    // The words a file's text holds; 0 for a file not found. Cheap for most paths that are not
    // there: no hash of the whole path is taken for them.
    quint64 wordsIn(QByteArrayView path) const;
    bool isEmpty() const { return m_words.empty(); }
    size_t size() const { return m_words.size(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    static size_t quickHash(QByteArrayView path);

    std::unordered_map<std::string, quint64, Hash, std::equal_to<>> m_words;
    // a bit for each path's length and last bytes: clear, and the path is surely not there
    std::array<quint64, 1024> m_maybe{};
};

// Looks the words up in the files' text (on a search's thread): the words folded for the find,
// in the find's order.
using ContentSearch = std::function<ContentHits(const QStringList& words)>;
