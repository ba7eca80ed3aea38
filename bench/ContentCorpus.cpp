/*
 * Writes the corpus's PDF, plain-text, HTML and RTF files to disk, and each function returns false
 * when any step of writing fails. The two PDF writers share a template. It opens the target file,
 * lets a callback draw each page through a QPainter at 300 dots per inch, and then checks
 * painting, flushing and the file's error state. The text, HTML and RTF writers build the whole
 * file in memory, encode it to bytes and pass it to writeFile. HTML and RTF each escape text
 * through a helper of their own, so every character outside ASCII reaches the file as an entity or
 * a control word.
 */
#include "bench/ContentCorpus.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QStringEncoder>

namespace ContentCorpus {

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write returns the count of bytes it wrote, so a short write fails just as an error does;
    // flush pushes Qt's buffer to the device before close.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // Closing can fail too, so the error state is read only after close.
    return written && file.error() == QFileDevice::NoError;
}

// Draws on the pages of a PDF written to `path`; false when any part of it failed.
template <typename Draw> bool paintPdf(const QString& path, int pageCount, Draw draw)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The painter and writer live in the inner block, so both are destroyed while the file is
    // still open, before it is flushed and closed below.
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Fascicolario corpus"));
        QPainter painter;
        if (painter.begin(&writer)) {
            for (int i = 0; i < pageCount; ++i) {
                // The writer starts on its first page, so a new page is asked for only before the
                // second and later ones.
                if (i > 0)
                    writer.newPage();
                draw(painter, i);
            }
            // end() finishes the document, and its result alone decides painted; a painter that
            // never began leaves painted false.
            painted = painter.end();
        }
    }
    const bool flushed = file.flush();
    file.close();
    return painted && flushed && file.error() == QFileDevice::NoError;
}

} // namespace

bool writePdf(const QString& path, const QStringList& pages)
{
    return paintPdf(path, int(pages.size()), [&](QPainter& painter, int page) {
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        // Lines are spaced one and a half font heights apart: a font 40 device units high puts the
        // baselines 60 apart.
        const int lineHeight = painter.fontMetrics().height() * 3 / 2;
        // At the 300 dots per inch that paintPdf sets, 150 is half an inch in from the page's
        // edge; y is the first line's baseline.
        int y = 150;
        for (const QString& line : pages[page].split(u'\n')) {
            painter.drawText(150, y, line);
            y += lineHeight;
        }
    });
}

bool writeImagePdf(const QString& path)
{
    // a "scan": letters as pixels only
    QImage scan(600, 300, QImage::Format_RGB32);
    // A new QImage's pixels are undefined, so the image is filled white before the text and border
    // are drawn.
    scan.fill(Qt::white);
    {
        // The block ends this painter before scan is drawn into the PDF below.
        QPainter onScan(&scan);
        onScan.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
        onScan.drawText(20, 60, QStringLiteral("scanned page"));
        onScan.drawRect(10, 10, 580, 280);
    }
    return paintPdf(path, 1, [&](QPainter& painter, int) {
        // The 600 by 300 image is scaled into 1800 by 900 device pixels, three for each pixel of
        // scan. At 300 dpi that is six by three inches, set half an inch in.
        painter.drawImage(QRect(150, 150, 1800, 900), scan);
    });
}

bool writeText(const QString& path, const QString& text, Encoding encoding)
{
    QByteArray bytes;
    switch (encoding) {
    case Encoding::Utf8:
        bytes = text.toUtf8();
        break;
    case Encoding::Utf8Bom:
        // The three bytes are UTF-8's byte order mark, put ahead of the encoded text.
        bytes = "\xEF\xBB\xBF" + text.toUtf8();
        break;
    case Encoding::Utf16LeBom:
        // WriteBom makes the encoder emit the UTF-16 byte order mark first, in the same byte order
        // as the text.
        bytes = QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(text);
        break;
    case Encoding::Utf16BeBom:
        bytes = QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(text);
        break;
    case Encoding::Latin1:
        bytes = text.toLatin1();
        break;
    }
    return writeFile(path, bytes);
}

namespace {

QString htmlEscaped(const QString& text)
{
    // Static, so the table is built once and then shared by every call.
    static const QHash<char16_t, QString> named = {
        {u'&', QStringLiteral("&amp;")},       {u'<', QStringLiteral("&lt;")},
        {u'>', QStringLiteral("&gt;")},        {u'"', QStringLiteral("&quot;")},
        {u'à', QStringLiteral("&agrave;")},    {u'è', QStringLiteral("&egrave;")},
        {u'é', QStringLiteral("&eacute;")},    {u'ì', QStringLiteral("&igrave;")},
        {u'ò', QStringLiteral("&ograve;")},    {u'ù', QStringLiteral("&ugrave;")},
        {u'È', QStringLiteral("&Egrave;")},    {u'ç', QStringLiteral("&ccedil;")},
        {u'ü', QStringLiteral("&uuml;")},      {u'ß', QStringLiteral("&szlig;")},
        {u'\u00A0', QStringLiteral("&nbsp;")},
    };
    QString out;
    for (const QChar c : text) {
        // The named table is tried first. Other characters above 0x7E become decimal references,
        // so € (U+20AC) gives &#8364;. Everything up to 0x7E that is not in the table passes
        // through as it is.
        if (const auto it = named.find(c.unicode()); it != named.end())
            out += *it;
        else if (c.unicode() > 0x7E)
            out += QStringLiteral("&#%1;").arg(c.unicode());
        else
            out += c;
    }
    return out;
}

} // namespace

bool writeHtml(const QString& path, const QString& title, const QStringList& paragraphs)
{
    // .arg binds tighter than +, so it applies only to the literal holding the script; the escaped
    // title is never scanned for %1. The script's "<p>" and "1 < 2", the CSS word and the comment
    // stay raw beside the real body.
    QString page =
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>") +
        htmlEscaped(title) +
        QStringLiteral("</title>\n<style>p { color: #333; } .x::after { content: "
                       "'styleword'; }</style>\n<script type=\"text/javascript\">\n"
                       "var s = \"<p>%1</p>\"; if (1 < 2) document.title = s;\n"
                       "</script>\n</head>\n<body>\n<!-- a comment -->\n<h1>")
            .arg(QLatin1String(HtmlScriptWord)) +
        htmlEscaped(title) + QStringLiteral("</h1>\n");
    for (const QString& p : paragraphs)
        page += QStringLiteral("<p class=\"x\">") + htmlEscaped(p) + QStringLiteral("</p>\n");
    page += QStringLiteral("</body></html>\n");
    // After escaping, the page holds only ASCII, so the UTF-8 it is written in matches the
    // declared charset.
    return writeFile(path, page.toUtf8());
}

namespace {

// A character's byte in Windows-1252, or 0 where it has none (or this Qt cannot say).
uchar windows1252(QChar c)
{
    // These converters are looked up by name and may be unavailable. In that case the code falls
    // back to Latin-1's one-to-one bytes for U+0000 to U+00FF.
    QStringEncoder toWindows("windows-1252");
    QStringDecoder fromWindows("windows-1252");
    if (!toWindows.isValid() || !fromWindows.isValid())
        return c.unicode() <= 0xFF ? uchar(c.unicode()) : 0;
    const QByteArray b = toWindows(QString(c));
    // A character counts only if it encodes to one byte that decodes back to itself. € gives 0x80;
    // a character missing from the code page fails this round trip and gives 0.
    return b.size() == 1 && QString(fromWindows(b)) == QString(c) ? uchar(b[0]) : 0;
}

QString rtfEscaped(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Braces and backslashes are RTF syntax, so they are escaped with a backslash. Tab and
        // newline become the \tab and \line control words.
        if (u == u'\\' || u == u'{' || u == u'}')
            out += u'\\' + QString(c);
        else if (u == u'\t')
            out += QStringLiteral("\\tab ");
        else if (u == u'\n')
            out += QStringLiteral("\\line ");
        else if (u < 0x80)
            out += c;
        else if (const uchar b = windows1252(c))
            out += QStringLiteral("\\'%1").arg(b, 2, 16, QChar(u'0'));
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

} // namespace

bool writeRtf(const QString& path, const QStringList& paragraphs)
{
    const QString hidden = QLatin1String(RtfHiddenWord);
    // arg replaces every %1, so the hidden word lands in the title, the author and the generator,
    // all inside groups that hold no body text.
    QString doc =
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                       "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fmodern Courier "
                       "New;}}\n{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
                       "\n{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}}\n"
                       "{\\info{\\title %1}{\\author %1}}\n{\\*\\generator %1;}\n"
                       "\\viewkind4\\pard\\f0\\fs22 ")
            .arg(hidden);
    for (const QString& p : paragraphs)
        doc += rtfEscaped(p) + QStringLiteral("\\par\n");
    doc += u'}';
    // After escaping, every character is ASCII, so toLatin1 loses nothing.
    return writeFile(path, doc.toLatin1());
}

} // namespace ContentCorpus
