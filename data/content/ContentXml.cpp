/*
 * Turns the XML of a document part into plain words in one streaming pass. Each XmlWords holds
 * five sets of namespace-qualified element names: those whose characters are text, those followed
 * by a line break, those that stand for a blank or a line break, and those whose whole subtree is
 * ignored. XmlWordsRules::make fills these sets for one namespace, and each format's rules are
 * built once as a function static. of() keeps two depth counters and writes through separate and
 * append, so at most one blank or one line break ever lies between two words.
 */
#include "data/content/ContentXml.h"

#include <QXmlStreamReader>

namespace ContentText::Formats {

namespace {

// These URIs are compared with the reader's namespaceUri(), so whatever prefixes a file uses make
// no difference.
const QString Word = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString Sheet = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString Drawing = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString OdfText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString OdfTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString OdfOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");

// Puts one separator between what came before and what comes next: none at the start, and a
// line break wins over a blank.
void separate(QString& out, QChar separator)
{
    if (out.isEmpty() || out.back() == u'\n')
        return;
    if (out.back() == u' ') {
        // A blank already written turns into the line break: "a " followed by a line gives "a\n".
        if (separator == u'\n')
            out.back() = u'\n';
        return;
    }
    out += separator;
}

// Text as it is shown: any run of white space is one blank.
void append(QString& out, QStringView text)
{
    for (const QChar c : text) {
        // Each white space character goes through separate, so "a \n\t b" becomes "a b".
        if (c.isSpace())
            separate(out, u' ');
        else
            out += c;
    }
}

} // namespace

struct XmlWordsRules {
    // Every name is put in the one namespace `ns`; names from other namespaces are inserted
    // afterwards, as openDocument does.
    static XmlWords make(const QString& ns, std::initializer_list<const char*> text,
                         std::initializer_list<const char*> lineAfter,
                         std::initializer_list<const char*> blank,
                         std::initializer_list<const char*> line,
                         std::initializer_list<const char*> skip)
    {
        XmlWords words;
        const auto fill = [&](XmlWords::Names& names, std::initializer_list<const char*> locals) {
            for (const char* local : locals)
                names.insert({ns, QString::fromLatin1(local)});
        };
        fill(words.m_text, text);
        fill(words.m_lineAfter, lineAfter);
        fill(words.m_blank, blank);
        fill(words.m_line, line);
        fill(words.m_skip, skip);
        return words;
    }
};

const XmlWords& XmlWords::wordprocessing()
{
    // deleted text (w:delText) and field codes (w:instrText) are not in w:t, so never read
    static const XmlWords words =
        XmlWordsRules::make(Word, {"t"}, {"p"}, {"tab", "ptab"}, {"br", "cr"}, {});
    return words;
}

const XmlWords& XmlWords::spreadsheet()
{
    // a cell's value <v> and formula <f> are not text; phonetic runs repeat the text
    static const XmlWords words = XmlWordsRules::make(Sheet, {"t"}, {"si", "is"}, {}, {}, {"rPh"});
    return words;
}

const XmlWords& XmlWords::drawing()
{
    static const XmlWords words = XmlWordsRules::make(Drawing, {"t"}, {"p"}, {}, {"br"}, {});
    return words;
}

const XmlWords& XmlWords::openDocument()
{
    static const XmlWords words = [] {
        // text:p and text:h are both text and followed by a line; text:s, a run of spaces, becomes
        // a single blank.
        XmlWords w = XmlWordsRules::make(OdfText, {"p", "h"}, {"p", "h"}, {"tab", "s"},
                                         {"line-break"}, {"tracked-changes"});
        // Table cells live in the table namespace, so each cell is followed by a line break of its
        // own.
        w.m_lineAfter.insert({OdfTable, QStringLiteral("table-cell")});
        w.m_skip.insert({OdfOffice, QStringLiteral("annotation")});
        return w;
    }();
    return words;
}

QString XmlWords::of(const QByteArray& xml) const
{
    QXmlStreamReader reader(xml);
    QString out;
    // Depths rather than flags, so that text or skipped elements nested inside one another are
    // still counted back to zero.
    int inText = 0;
    int skipping = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const Name name{reader.namespaceUri().toString(), reader.name().toString()};
            // Inside a skipped subtree every start counts, whatever its name, so the matching ends
            // bring the count to zero exactly at the skipped element's own end.
            if (skipping > 0 || m_skip.contains(name)) {
                ++skipping;
            } else if (m_text.contains(name)) {
                ++inText;
            } else if (m_line.contains(name)) {
                separate(out, u'\n');
            } else if (m_blank.contains(name)) {
                separate(out, u' ');
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            const Name name{reader.namespaceUri().toString(), reader.name().toString()};
            // Ends inside a skipped subtree, the skipped element's own end among them, only unwind
            // the count, and write no separator.
            if (skipping > 0) {
                --skipping;
                break;
            }
            if (m_text.contains(name))
                --inText;
            // This comes after the text check, so a name in both sets (ODF p) closes its text and
            // then adds the line.
            if (m_lineAfter.contains(name))
                separate(out, u'\n');
            break;
        }
        case QXmlStreamReader::Characters:
            // Characters outside any text element, such as the white space between tags, are
            // dropped.
            if (skipping == 0 && inText > 0)
                append(out, reader.text());
            break;
        default:
            break;
        }
    }
    // Trimming removes the line break that the last paragraph's end added.
    return out.trimmed();
}

} // namespace ContentText::Formats
