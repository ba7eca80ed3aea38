#pragma once

// Documents with known words, for the tests and the benchmark of the files' text: each function
// writes one file holding the given text, as the program that makes such files would, and returns
// false when the file could not be written. The PDFs are drawn with Qt, so a QGuiApplication
// must exist.
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace ContentCorpus {

// A PDF with a real text layer: one page for each entry, the entry's lines ("\n") drawn one
// under the other.
bool writePdf(const QString& path, const QStringList& pages);
// A PDF whose only page is a picture: a scan with no text layer.
bool writeImagePdf(const QString& path);

// The office documents, one paragraph for each entry ("\t" a tab, "\n" a line break inside it).
// In the word-processor documents the first word of four letters or more in each paragraph is
// split into two runs (or spans) of different formatting, as editors do after an edit.
// The spreadsheets have one cell for each entry in the first column, the presentations one slide
// for each entry.
bool writeDocx(const QString& path, const QStringList& paragraphs);
bool writeXlsx(const QString& path, const QStringList& paragraphs);
bool writePptx(const QString& path, const QStringList& paragraphs);
bool writeOdt(const QString& path, const QStringList& paragraphs);
bool writeOds(const QString& path, const QStringList& paragraphs);
bool writeOdp(const QString& path, const QStringList& paragraphs);

// A zip package holding these entries in this order, for documents made by hand (a damaged part,
// a zip bomb); an entry named "mimetype" is stored uncompressed, as ODF wants.
bool writePackage(const QString& path, const QList<std::pair<QString, QByteArray>>& entries);

enum class Encoding { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Latin1 };
bool writeText(const QString& path, const QString& text, Encoding encoding);

// A page with a <style>, a <script> holding HtmlScriptWord, the title in <title> and <h1>, and
// each paragraph a <p>; characters other than ASCII written as entities (&egrave;, &#8364;).
bool writeHtml(const QString& path, const QString& title, const QStringList& paragraphs);
inline constexpr char HtmlScriptWord[] = "scriptonlyword";

// A document with a font table, colour table, style sheet, information group (which hold the
// word RtfHiddenWord) and each paragraph ended by \par; characters of Windows-1252 outside ASCII
// written as \'hh, the others as \uN with a fallback.
bool writeRtf(const QString& path, const QStringList& paragraphs);
inline constexpr char RtfHiddenWord[] = "hiddenheaderword";

} // namespace ContentCorpus
