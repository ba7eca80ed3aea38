// The OpenDocument files of the corpus: a zip package whose first entry, "mimetype", is stored.
#include "bench/ContentCorpus.h"

#include "bench/CorpusPackage.h"

namespace ContentCorpus {

namespace {

// Blanks after the first of a row are <text:s/> in ODF, which otherwise collapses them.
QString odfText(const QString& text)
{
    QString out;
    bool afterBlank = false;
    for (const QChar c : text) {
        const bool blank = c == u' ';
        // A blank that follows a blank becomes <text:s/>, so "a   b" gives "a
        // <text:s/><text:s/>b". Any other character resets the run and is escaped for XML on its
        // own.
        out += blank && afterBlank ? QStringLiteral("<text:s/>") : QString(c).toHtmlEscaped();
        afterBlank = blank;
    }
    return out;
}

// A paragraph's inside: its first long word cut into a plain part and a bold span.
QString odfParagraph(const QString& paragraph)
{
    // When the second part is empty, the paragraph is written whole with no span.
    const auto [first, second] = splitInWord(paragraph);
    auto part = [](const QString& text) {
        QString out;
        const QStringList lines = text.split(u'\n');
        for (qsizetype l = 0; l < lines.size(); ++l) {
            if (l > 0)
                out += QStringLiteral("<text:line-break/>");
            // toHtmlEscaped leaves tabs as they are, so they are swapped for <text:tab/>
            // afterwards. Lines within each part are joined by <text:line-break/>.
            out += odfText(lines[l]).replace(u'\t', QStringLiteral("<text:tab/>"));
        }
        return out;
    };
    QString out = part(first);
    // T1 is the bold automatic style that writeOdf declares in content.xml.
    if (!second.isEmpty())
        out += QStringLiteral("<text:span text:style-name=\"T1\">") + part(second) +
               QStringLiteral("</text:span>");
    return out;
}

bool writeOdf(const QString& path, const QString& kind, const QString& body)
{
    // kind is the type's last word: "text" gives application/vnd.oasis.opendocument.text. The same
    // string goes into mimetype and into the manifest's root entry.
    const QString mime = QStringLiteral("application/vnd.oasis.opendocument.") + kind;
    ZipWriter zip(path);
    // mimetype is added first and with the third argument true, the flag that writePackage sets
    // only for an entry of that name.
    zip.add(QStringLiteral("mimetype"), mime, true);
    // The manifest lists the package root with its media type, and content.xml; no other entry is
    // written.
    zip.add(QStringLiteral("META-INF/manifest.xml"),
            XmlHead + QStringLiteral(
                          "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:"
                          "xmlns:manifest:1.0\" manifest:version=\"1.2\"><manifest:file-entry "
                          "manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type="
                          "\"%1\"/><manifest:file-entry manifest:full-path=\"content.xml\" "
                          "manifest:media-type=\"text/xml\"/></manifest:manifest>")
                          .arg(mime));
    // Every namespace the three bodies use is declared here, so one wrapper serves text,
    // spreadsheet and presentation. The only automatic style is T1, bold, which odfParagraph's
    // spans name.
    zip.add(
        QStringLiteral("content.xml"),
        XmlHead +
            QStringLiteral(
                "<office:document-content "
                "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
                "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
                "office:version=\"1.2\"><office:automatic-styles><style:style "
                "style:name=\"T1\" style:family=\"text\"><style:text-properties "
                "fo:font-weight=\"bold\"/></style:style></office:automatic-styles><office:body>") +
            body + QStringLiteral("</office:body></office:document-content>"));
    return zip.close();
}

} // namespace

bool writePackage(const QString& path, const QList<std::pair<QString, QByteArray>>& entries)
{
    ZipWriter zip(path);
    // Entries go in list order. Only an entry named exactly "mimetype" gets true, so a hand-made
    // package can put it anywhere or leave it out.
    for (const auto& [name, bytes] : entries)
        zip.add(name, bytes, name == u"mimetype");
    return zip.close();
}

bool writeOdt(const QString& path, const QStringList& paragraphs)
{
    // the first paragraph as a heading
    QString body = QStringLiteral("<office:text>\n");
    // Paragraph 0 becomes a level-1 heading and every later one a plain paragraph; each passes
    // through odfParagraph for its cut and markup.
    for (qsizetype i = 0; i < paragraphs.size(); ++i)
        body += (i == 0 ? QStringLiteral("<text:h text:outline-level=\"1\">%1</text:h>\n")
                        : QStringLiteral("<text:p>%1</text:p>\n"))
                    .arg(odfParagraph(paragraphs[i]));
    return writeOdf(path, QStringLiteral("text"), body + QStringLiteral("</office:text>"));
}

bool writeOds(const QString& path, const QStringList& paragraphs)
{
    // Two columns are declared: the paragraph's text goes in the first, a number in the second.
    QString body = QStringLiteral("<office:spreadsheet><table:table table:name=\"Foglio1\">"
                                  "<table:table-column table:number-columns-repeated=\"2\"/>\n");
    // Paragraph i fills row i + 1, and that row's second cell holds i + 1 as a float: the third
    // paragraph gives office:value="3".
    for (qsizetype i = 0; i < paragraphs.size(); ++i)
        body += QStringLiteral("<table:table-row><table:table-cell office:value-type=\"string\">"
                               "<text:p>%1</text:p></table:table-cell><table:table-cell "
                               "office:value-type=\"float\" office:value=\"%2\"/>"
                               "</table:table-row>\n")
                    .arg(odfParagraph(paragraphs[i]))
                    .arg(i + 1);
    return writeOdf(path, QStringLiteral("spreadsheet"),
                    body + QStringLiteral("</table:table></office:spreadsheet>"));
}

bool writeOdp(const QString& path, const QStringList& paragraphs)
{
    QString body = QStringLiteral("<office:presentation>\n");
    // Each paragraph becomes its own page, named page1, page2 and so on. The text sits in one 20
    // cm by 5 cm frame set 2 cm from the top-left corner.
    for (qsizetype i = 0; i < paragraphs.size(); ++i)
        body += QStringLiteral("<draw:page draw:name=\"page%1\"><draw:frame svg:x=\"2cm\" "
                               "svg:y=\"2cm\" svg:width=\"20cm\" svg:height=\"5cm\">"
                               "<draw:text-box><text:p>%2</text:p></draw:text-box></draw:frame>"
                               "</draw:page>\n")
                    .arg(i + 1)
                    .arg(odfParagraph(paragraphs[i]));
    return writeOdf(path, QStringLiteral("presentation"),
                    body + QStringLiteral("</office:presentation>"));
}

} // namespace ContentCorpus
