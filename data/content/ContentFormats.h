#pragma once

// The readers behind ContentText::extract, one for each kind of document. Each takes the file's
// bytes and gives its words, or empty; none throws.
#include <QByteArray>
#include <QString>

namespace ContentText::Formats {

// Each page's text layer, pages joined by a line break.
QString pdf(const QByteArray& bytes);
// content.xml of an OpenDocument text, spreadsheet or presentation.
QString openDocument(const QByteArray& bytes);
// A Word, Excel or PowerPoint document (told apart by the parts its package holds).
QString officeXml(const QByteArray& bytes);
QString html(const QByteArray& bytes);
QString rtf(const QByteArray& bytes);

} // namespace ContentText::Formats
