#pragma once

#include <QByteArray>
#include <QString>

// The text of a catalogued file, for the index the find searches and for the preview: what kind
// of document a file is, known from its name, and the words it holds. Everything here works on
// bytes already read, so that it never waits for a drive, and may run on any thread.
namespace ContentText {

enum class Kind {
    None,         // nothing is read from it
    Pdf,          // its text layer
    OpenDocument, // .odt .ods .odp: content.xml
    OfficeXml,    // .docx .xlsx .pptx: the document's XML parts
    PlainText,    // .txt .md .csv, source code
    Html,         // tags dropped
    Rtf,          // control words dropped
};

// Files larger than this are not read for their text.
constexpr qint64 MaxBytes = qint64(256) << 20;
// An office document's parts are inflated to at most this much each, and this much together: a
// small file that would inflate to gigabytes (a zip bomb) gives only the words before that.
constexpr qint64 MaxPartBytes = qint64(64) << 20;
constexpr qint64 MaxInflatedBytes = qint64(128) << 20;

// By the name's suffix, case ignored.
Kind kindOf(const QString& fileName);

// The words of a document held in memory (the file's bytes), one blank or line break between
// those that are apart in it; empty when it has none or cannot be read (damaged, encrypted, not
// what its name says). Never throws, never crashes on bad bytes.
QString extract(const QByteArray& bytes, Kind kind);

// A text file's characters: UTF-8, UTF-16 with a byte order mark, else the system's 8-bit
// encoding.
QString decodeText(const QByteArray& bytes);

} // namespace ContentText
