/*
 * Finds where the find box's words occur in a shown text. The text is folded the way the find
 * folds it, one source character at a time, and each folded character remembers the span of text
 * it came from. A word is searched for in the folded text, and each hit is mapped back through
 * those spans to UTF-16 positions, so a mark covers whole characters even when folding changes the
 * length.
 */
#include "ui/preview/TextMarks.h"

#include "data/find/FindQuery.h"

#include <QRegularExpression>

#include <algorithm>
#include <string>
#include <vector>

namespace TextMarks {

namespace {

// The text folded as the find folds it, with, for each folded character, where the character
// it comes from begins and ends in the text.
struct Folded {
    std::u32string chars;
    std::vector<qsizetype> from;
    std::vector<qsizetype> to;
};

Folded fold(const QString& text)
{
    Folded out;
    out.chars.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is folded as one character; a lone surrogate is taken as one unit on
        // its own.
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        // One character may fold to several folded characters; each of them points back to the
        // same source span.
        for (char32_t c : foldForFind(text.sliced(i, length))) {
            out.chars.push_back(c);
            out.from.push_back(i);
            out.to.push_back(i + length);
        }
        i += length;
    }
    return out;
}

} // namespace

QStringList wordsOf(const QString& findText)
{
    return findText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

QList<Span> find(const QString& text, const QString& findText, qsizetype limit)
{
    const FindQuery query(findText);
    if (query.isEmpty() || text.isEmpty())
        return {};
    const Folded folded = fold(text);
    QList<Span> spans;
    for (const FindWord& word : query.words()) {
        const std::u32string& w = word.folded();
        // The search goes on one past the last hit, so overlapping hits all count: "aa" in "aaa"
        // gives spans at 0 and 1.
        for (size_t at = folded.chars.find(w); at != std::u32string::npos;
             at = folded.chars.find(w, at + 1)) {
            const qsizetype start = folded.from[at];
            // The span runs from where the first matched character begins to where the last one
            // ends in the original text.
            spans.append({start, folded.to[at + w.size() - 1] - start});
            // This stops only the current word; later words may still add spans, and the final cut
            // keeps the first `limit` by position among those collected.
            if (spans.size() >= limit)
                break;
        }
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    return spans.first(std::min(spans.size(), limit));
}

} // namespace TextMarks
