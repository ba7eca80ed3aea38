// The office documents of the corpus: zip packages of XML, written with libzip.
#include "bench/ContentCorpus.h"

#include "bench/CorpusPackage.h"

namespace ContentCorpus {

namespace {

// ---- Office Open XML

const QString OoxmlRel =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
// Prefix that contentTypes puts before each override's type, unless the type already starts with
// application/.
const QString OoxmlType = QStringLiteral("application/vnd.openxmlformats-officedocument.");

// Builds [Content_Types].xml: defaults for .rels and .xml parts, then one Override per (part,
// type) pair. For example, ("word/document.xml", "wordprocessingml.document.main+xml") gives
// PartName "/word/document.xml" with ContentType
// "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml".
QString contentTypes(const QList<std::pair<QString, QString>>& overrides)
{
    QString xml =
        XmlHead +
        QStringLiteral(
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
    for (const auto& [part, type] : overrides)
        xml += QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2%3\"/>")
                   .arg(part, type.startsWith(u"application/") ? QString() : OoxmlType, type);
    return xml + QStringLiteral("</Types>");
}

// Relationships: (type, target) numbered rId1, rId2, …
QString relationships(const QList<std::pair<QString, QString>>& rels)
{
    QString xml =
        XmlHead +
        QStringLiteral("<Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    // Callers that name rIdN elsewhere depend on the order of the list they pass: the third pair
    // always becomes rId3.
    int id = 0;
    for (const auto& [type, target] : rels)
        xml += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2%3\" Target=\"%4\"/>")
                   .arg(++id)
                   .arg(OoxmlRel, type, target);
    return xml + QStringLiteral("</Relationships>");
}

QString docxRuns(const QString& paragraph)
{
    const auto [first, second] = splitInWord(paragraph);
    auto run = [](const QString& text, const QString& props) {
        // A part with no text yields no run at all, so a paragraph without a cut is a single plain
        // run.
        return text.isEmpty() ? QString()
                              : QStringLiteral("<w:r>") + props +
                                    marked(text, QStringLiteral("<w:t xml:space=\"preserve\">"),
                                           QStringLiteral("</w:t>"), QStringLiteral("<w:tab/>"),
                                           QStringLiteral("<w:br/>")) +
                                    QStringLiteral("</w:r>");
    };
    // The first part keeps default formatting. The second carries <w:b/>, bold, in run properties
    // placed before its text; tab and line break go to marked as <w:tab/> and <w:br/>.
    return run(first, {}) + run(second, QStringLiteral("<w:rPr><w:b/></w:rPr>"));
}

// DrawingML runs, as in slides and in shared strings (`prefix` "a:" or "").
QString richRuns(const QString& paragraph, const QString& prefix, const QString& boldProps)
{
    const auto [first, second] = splitInWord(paragraph);
    // Slides break lines with <a:br/>. The shared-string runs use no break element, so there a
    // line break stays a literal newline inside the text.
    const QString lineBreak = prefix.isEmpty() ? QStringLiteral("\n") : QStringLiteral("<a:br/>");
    auto run = [&](const QString& text, const QString& props) {
        if (text.isEmpty())
            return QString();
        // With prefix "a:" and the slide's bold props, open is <a:r><a:rPr b="1"/><a:t
        // xml:space="preserve">. arg fills both %1 with the prefix and %2 with the props.
        const QString open =
            QStringLiteral("<%1r>%2<%1t xml:space=\"preserve\">").arg(prefix, props);
        const QString close = QStringLiteral("</%1t></%1r>").arg(prefix);
        // A tab is its own run: the text closes, a literal tab is written between the same opening
        // and closing tags, and the text reopens with the same formatting.
        return marked(text, open, close, open + u'\t' + close, lineBreak);
    };
    return run(first, {}) + run(second, boldProps);
}

} // namespace

bool writeDocx(const QString& path, const QStringList& paragraphs)
{
    QString body;
    // Each paragraph becomes one <w:p> holding the runs from docxRuns.
    for (const QString& p : paragraphs)
        body += QStringLiteral("<w:p>") + docxRuns(p) + QStringLiteral("</w:p>\n");
    ZipWriter zip(path);
    // A minimal package has three parts: content types, the root relationships naming
    // word/document.xml as the office document, and the document itself.
    zip.add(QStringLiteral("[Content_Types].xml"),
            contentTypes({{QStringLiteral("word/document.xml"),
                           QStringLiteral("wordprocessingml.document.main+xml")}}));
    zip.add(QStringLiteral("_rels/.rels"), relationships({{QStringLiteral("officeDocument"),
                                                           QStringLiteral("word/document.xml")}}));
    zip.add(QStringLiteral("word/document.xml"),
            XmlHead +
                QStringLiteral("<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                               "wordprocessingml/2006/main\"><w:body>\n") +
                body + QStringLiteral("<w:sectPr/></w:body></w:document>"));
    return zip.close();
}

bool writeXlsx(const QString& path, const QStringList& paragraphs)
{
    // even rows from the shared strings (as rich text), odd rows as inline strings
    const QString ns = QStringLiteral(
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
    QString shared;
    QString rows;
    int sharedCount = 0;
    // Paragraph i goes to cell A(i + 1). At even i it goes into the shared string table with runs,
    // cut and bold kept, and the cell stores its index; paragraphs 0 and 2 become A1 → 0 and A3 →
    // 1. At odd i it is an inline string of plain escaped text, with no cut.
    for (int i = 0; i < paragraphs.size(); ++i) {
        const QString ref = QStringLiteral("A%1").arg(i + 1);
        QString cell;
        if (i % 2 == 0) {
            shared += QStringLiteral("<si>") +
                      richRuns(paragraphs[i], {}, QStringLiteral("<rPr><b/></rPr>")) +
                      QStringLiteral("</si>");
            // The post-increment gives each cell the position its <si> has in shared, counting
            // from 0.
            cell = QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(sharedCount++);
        } else {
            cell = QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2"
                                  "</t></is></c>")
                       .arg(ref, paragraphs[i].toHtmlEscaped());
        }
        // %1 appears both as the row number and in B%1, so column B holds the row's own number:
        // row 4 gets <c r="B4"><v>4</v></c>.
        rows += QStringLiteral("<row r=\"%1\">%2<c r=\"B%1\"><v>%1</v></c></row>\n")
                    .arg(i + 1)
                    .arg(cell);
    }
    ZipWriter zip(path);
    zip.add(QStringLiteral("[Content_Types].xml"),
            contentTypes({{QStringLiteral("xl/workbook.xml"),
                           QStringLiteral("spreadsheetml.sheet.main+xml")},
                          {QStringLiteral("xl/worksheets/sheet1.xml"),
                           QStringLiteral("spreadsheetml.worksheet+xml")},
                          {QStringLiteral("xl/sharedStrings.xml"),
                           QStringLiteral("spreadsheetml.sharedStrings+xml")}}));
    zip.add(QStringLiteral("_rels/.rels"),
            relationships({{QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml")}}));
    // The worksheet is listed first, making it rId1, which the <sheet> in workbook.xml names; the
    // shared strings become rId2.
    zip.add(
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        relationships({{QStringLiteral("worksheet"), QStringLiteral("worksheets/sheet1.xml")},
                       {QStringLiteral("sharedStrings"), QStringLiteral("sharedStrings.xml")}}));
    zip.add(QStringLiteral("xl/workbook.xml"),
            XmlHead + QStringLiteral("<workbook %1><sheets><sheet name=\"Foglio1\" sheetId=\"1\" "
                                     "r:id=\"rId1\"/></sheets></workbook>")
                          .arg(ns));
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
            XmlHead + QStringLiteral("<worksheet %1><sheetData>\n").arg(ns) + rows +
                QStringLiteral("</sheetData></worksheet>"));
    zip.add(
        QStringLiteral("xl/sharedStrings.xml"),
        XmlHead +
            QStringLiteral("<sst %1 count=\"%2\" uniqueCount=\"%2\">").arg(ns).arg(sharedCount) +
            shared + QStringLiteral("</sst>"));
    return zip.close();
}

namespace {

// Namespaces shared by every presentation part written below.
const QString PresentationNs = QStringLiteral(
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"");

// The shape tree that every slide, the layout and the master start from. The group itself has id
// 1, and %1 marks where shapes go, empty in the master and layout.
const QString EmptyTree = QStringLiteral(
    "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
    "</p:nvGrpSpPr><p:grpSpPr/>%1</p:spTree></p:cSld>");

QString slide(const QString& paragraph)
{
    // The text box has id 2, after the group's 1. Offsets and sizes are in EMU, 914400 to the
    // inch, so it sits half an inch from the corner and is 9 inches wide and 1.5 high.
    const QString shape = QStringLiteral(
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Testo 1\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/>"
        "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"457200\"/><a:ext cx=\"8229600\" "
        "cy=\"1371600\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>"
        "<p:txBody><a:bodyPr/><a:lstStyle/><a:p>%1</a:p></p:txBody></p:sp>");
    // The runs fill the shape's %1, and the shape fills the tree's %1. Bold is given as the b
    // attribute of <a:rPr>.
    return XmlHead + QStringLiteral("<p:sld %1>").arg(PresentationNs) +
           EmptyTree.arg(shape.arg(
               richRuns(paragraph, QStringLiteral("a:"), QStringLiteral("<a:rPr b=\"1\"/>")))) +
           QStringLiteral("<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
}

QString slideMaster()
{
    // clrMap maps background and text roles onto the theme's colour names. The single layout id
    // refers to rId1, which holds because the master's relationships list the layout first.
    return XmlHead + QStringLiteral("<p:sldMaster %1>").arg(PresentationNs) +
           EmptyTree.arg(QString()) +
           QStringLiteral(
               "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
               "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
               "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/><p:sldLayoutIdLst>"
               "<p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>");
}

QString theme()
{
    QString colours;
    const char* names[] = {"dk1",     "lt1",     "dk2",     "lt2",     "accent1", "accent2",
                           "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
    const char* values[] = {"000000", "FFFFFF", "1F497D", "EEECE1", "4F81BD", "C0504D",
                            "9BBB59", "8064A2", "4BACC6", "F79646", "0000FF", "800080"};
    // names and values pair by index, and 12 is the length of both arrays.
    for (int i = 0; i < 12; ++i)
        colours += QStringLiteral("<a:%1><a:srgbClr val=\"%2\"/></a:%1>")
                       .arg(QLatin1String(names[i]), QLatin1String(values[i]));
    const QString fill = QStringLiteral("<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>");
    const QString line = QStringLiteral("<a:ln w=\"9525\">%1</a:ln>").arg(fill);
    // Every style list repeats its entry three times: %2 for fills and background fills, %3 for
    // lines, %4 for effects. The fills use the placeholder colour phClr.
    return XmlHead +
           QStringLiteral(
               "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
               "name=\"Corpus\"><a:themeElements><a:clrScheme name=\"Corpus\">%1"
               "</a:clrScheme><a:fontScheme name=\"Corpus\"><a:majorFont><a:latin "
               "typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
               "</a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/><a:ea "
               "typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
               "<a:fmtScheme name=\"Corpus\"><a:fillStyleLst>%2%2%2</a:fillStyleLst>"
               "<a:lnStyleLst>%3%3%3</a:lnStyleLst><a:effectStyleLst>%4%4%4"
               "</a:effectStyleLst><a:bgFillStyleLst>%2%2%2</a:bgFillStyleLst>"
               "</a:fmtScheme></a:themeElements></a:theme>")
               .arg(colours, fill, line,
                    QStringLiteral("<a:effectStyle><a:effectLst/></a:effectStyle>"));
}

} // namespace

bool writePptx(const QString& path, const QStringList& paragraphs)
{
    // The four fixed parts come first; the loop appends one override per slide.
    QList<std::pair<QString, QString>> types = {
        {QStringLiteral("ppt/presentation.xml"),
         QStringLiteral("presentationml.presentation.main+xml")},
        {QStringLiteral("ppt/slideMasters/slideMaster1.xml"),
         QStringLiteral("presentationml.slideMaster+xml")},
        {QStringLiteral("ppt/slideLayouts/slideLayout1.xml"),
         QStringLiteral("presentationml.slideLayout+xml")},
        {QStringLiteral("ppt/theme/theme1.xml"), QStringLiteral("theme+xml")}};
    // Order fixes the ids. rId1 is the slide master, which presentation.xml's sldMasterId names,
    // and rId2 is the theme. The loop then gives slide i rId(i + 2).
    QList<std::pair<QString, QString>> rels = {
        {QStringLiteral("slideMaster"), QStringLiteral("slideMasters/slideMaster1.xml")},
        {QStringLiteral("theme"), QStringLiteral("theme/theme1.xml")}};
    QString slideIds;
    for (int i = 1; i <= paragraphs.size(); ++i) {
        types.append({QStringLiteral("ppt/slides/slide%1.xml").arg(i),
                      QStringLiteral("presentationml.slide+xml")});
        rels.append({QStringLiteral("slide"), QStringLiteral("slides/slide%1.xml").arg(i)});
        // Slide ids start at 256: slide 1 gets id 256 and rId3, slide 2 gets id 257 and rId4,
        // matching the relationships appended above.
        slideIds += QStringLiteral("<p:sldId id=\"%1\" r:id=\"rId%2\"/>").arg(255 + i).arg(i + 2);
    }
    ZipWriter zip(path);
    zip.add(QStringLiteral("[Content_Types].xml"), contentTypes(types));
    // The root relationships name ppt/presentation.xml as the office document, so it is rId1
    // there.
    zip.add(QStringLiteral("_rels/.rels"),
            relationships(
                {{QStringLiteral("officeDocument"), QStringLiteral("ppt/presentation.xml")}}));
    zip.add(QStringLiteral("ppt/_rels/presentation.xml.rels"), relationships(rels));
    zip.add(QStringLiteral("ppt/presentation.xml"),
            XmlHead + QStringLiteral("<p:presentation %1><p:sldMasterIdLst><p:sldMasterId "
                                     "id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                                     "<p:sldIdLst>%2</p:sldIdLst><p:sldSz cx=\"9144000\" "
                                     "cy=\"6858000\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>"
                                     "</p:presentation>")
                          .arg(PresentationNs, slideIds));
    zip.add(QStringLiteral("ppt/slideMasters/slideMaster1.xml"), slideMaster());
    // The layout is listed first so that it is rId1, as sldLayoutIdLst in slideMaster() expects;
    // the theme is rId2.
    zip.add(QStringLiteral("ppt/slideMasters/_rels/slideMaster1.xml.rels"),
            relationships({{QStringLiteral("slideLayout"),
                            QStringLiteral("../slideLayouts/slideLayout1.xml")},
                           {QStringLiteral("theme"), QStringLiteral("../theme/theme1.xml")}}));
    // The one layout has an empty shape tree and takes its colour mapping from the master.
    zip.add(QStringLiteral("ppt/slideLayouts/slideLayout1.xml"),
            XmlHead + QStringLiteral("<p:sldLayout %1>").arg(PresentationNs) +
                EmptyTree.arg(QString()) +
                QStringLiteral("<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>"));
    zip.add(QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"),
            relationships({{QStringLiteral("slideMaster"),
                            QStringLiteral("../slideMasters/slideMaster1.xml")}}));
    zip.add(QStringLiteral("ppt/theme/theme1.xml"), theme());
    // the last slide first: the package's order is not the slides' order
    for (qsizetype i = paragraphs.size(); i >= 1; --i) {
        // Slide i holds paragraph i - 1. Its relationships name only the layout, so that is each
        // slide's rId1.
        zip.add(QStringLiteral("ppt/slides/slide%1.xml").arg(i), slide(paragraphs[i - 1]));
        zip.add(QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(i),
                relationships({{QStringLiteral("slideLayout"),
                                QStringLiteral("../slideLayouts/slideLayout1.xml")}}));
    }
    return zip.close();
}

} // namespace ContentCorpus
