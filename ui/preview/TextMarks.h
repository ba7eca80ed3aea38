#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where the words typed in the find box occur in a text that the preview shows, compared as the
// find compares them: case and accents do not count ("Perché" is found by "perche").
namespace TextMarks {

struct Span {
    qsizetype start;  // in the text's UTF-16 units
    qsizetype length; //
    bool operator==(const Span&) const = default;
};

// The words of the find box's text, as the PDF search takes them.
QStringList wordsOf(const QString& findText);

// Every occurrence of each word of `findText` in `text`, in order, at most `limit` of them.
QList<Span> find(const QString& text, const QString& findText, qsizetype limit = 5000);

} // namespace TextMarks
