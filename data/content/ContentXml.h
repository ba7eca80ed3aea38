#pragma once

// The words of an XML part of an office document: which elements hold text, which stand for a
// blank or a line break, which are left out. Elements are named by namespace and local name, so
// any prefix the writing program chose will do.
#include <QByteArray>
#include <QSet>
#include <QString>

namespace ContentText::Formats {

class XmlWords {
public:
    static const XmlWords& wordprocessing(); // DOCX word/*.xml
    static const XmlWords& spreadsheet();    // XLSX shared strings and inline strings
    static const XmlWords& drawing();        // PPTX slides
    static const XmlWords& openDocument();   // ODF content.xml

    // The words, one blank or line break between those the elements set apart; what the XML
    // held before an error in it, when it is damaged or cut short.
    QString of(const QByteArray& xml) const;

private:
    struct Name {
        QString ns;
        QString local;
        friend bool operator==(const Name&, const Name&) = default;
        friend size_t qHash(const Name& n, size_t seed = 0)
        {
            return qHashMulti(seed, n.ns, n.local);
        }
    };
    using Names = QSet<Name>;

    Names m_text;      // character data inside these counts (and only there)
    Names m_lineAfter; // paragraphs, cells: a line break after them
    Names m_blank;     // tabs: a blank
    Names m_line;      // line breaks: a line break
    Names m_skip;      // left out with all they hold

    friend struct XmlWordsRules;
};

} // namespace ContentText::Formats
