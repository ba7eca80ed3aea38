// The office documents: zip packages of XML parts, read from memory with libzip, their words
// taken out with QXmlStreamReader.
#include "data/content/ContentFormats.h"
#include "data/content/ContentText.h"
#include "data/content/ContentXml.h"

#include <QRegularExpression>
#include <algorithm>
#include <zip.h>

namespace ContentText::Formats {

namespace {

// A package opened from bytes in memory; the bytes must outlive it.
class Package {
public:
    explicit Package(const QByteArray& bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        // A freep of 0 means the source never frees the bytes, which is why they must outlive the
        // package.
        zip_source_t* source = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, &error);
        if (source) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            // If opening fails, the archive never took the source, so it is freed here; once open,
            // the archive owns it and zip_discard frees it.
            if (!m_zip)
                zip_source_free(source);
        }
        zip_error_fini(&error);
    }
    ~Package()
    {
        // zip_discard closes without writing anything back, which suits a read-only package.
        if (m_zip)
            zip_discard(m_zip);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    QStringList names() const
    {
        QStringList list;
        // A package that did not open lists no names, so officeXml finds none of its marker parts
        // and returns empty.
        const zip_int64_t count = m_zip ? zip_get_num_entries(m_zip, 0) : 0;
        for (zip_int64_t i = 0; i < count; ++i)
            if (const char* name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
                list << QString::fromUtf8(name);
        return list;
    }

    // An entry's bytes, inflated no further than MaxPartBytes nor past what is left of
    // MaxInflatedBytes for the whole package: a zip bomb stops there. Empty when it is missing,
    // encrypted or damaged from its start.
    QByteArray read(const QString& name)
    {
        // zip_fopen fails for a missing entry and for an encrypted one opened without a password.
        zip_file_t* file = m_zip ? zip_fopen(m_zip, name.toUtf8().constData(), 0) : nullptr;
        if (!file)
            return {};
        QByteArray data;
        // Example: after 100 MiB already inflated, cap = min(64, 128 - 100) = 28 MiB; once 128 MiB
        // are used, cap is 0 and nothing more is read.
        const qint64 cap = std::min(MaxPartBytes, MaxInflatedBytes - m_inflated);
        char chunk[64 * 1024];
        while (data.size() < cap) {
            const zip_int64_t got = zip_fread(
                file, chunk, zip_uint64_t(std::min<qint64>(sizeof chunk, cap - data.size())));
            // Zero ends the entry, and a negative value means damaged data; either way the bytes
            // already read are kept.
            if (got <= 0)
                break;
            data.append(chunk, qsizetype(got));
        }
        zip_fclose(file);
        // What was kept counts against the shared total, so later parts of the same package get
        // less room.
        m_inflated += data.size();
        return data;
    }

private:
    zip_t* m_zip = nullptr;
    qint64 m_inflated = 0;
};

// The entries named `pattern` with a number in it ("slide(\\d+)\\.xml"), in the numbers' order.
QStringList numbered(const QStringList& names, const QString& pattern)
{
    // The anchored pattern must match the whole name, so "word/header1.xml.rels" is not taken for
    // "word/header1.xml".
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    QList<std::pair<qint64, QString>> found;
    for (const QString& name : names)
        if (const auto m = re.match(name); m.hasMatch())
            found.append({m.captured(1).toLongLong(), name});
    // Pairs sort by number first, so slide2 comes before slide10, which plain string order would
    // reverse.
    std::sort(found.begin(), found.end());
    QStringList ordered;
    for (const auto& entry : found)
        ordered << entry.second;
    return ordered;
}

QString partsText(Package& package, const QStringList& parts, const XmlWords& words)
{
    QStringList texts;
    // Parts that are missing or give no words add no empty line.
    for (const QString& part : parts)
        if (const QString text = words.of(package.read(part)); !text.isEmpty())
            texts << text;
    return texts.join(u'\n');
}

QString wordText(Package& package, const QStringList& names)
{
    // The body comes first, then headers, footers, footnotes and endnotes; any that is absent
    // reads as empty and is skipped.
    QStringList parts{QStringLiteral("word/document.xml")};
    parts << numbered(names, QStringLiteral("word/header(\\d+)\\.xml"))
          << numbered(names, QStringLiteral("word/footer(\\d+)\\.xml"));
    parts << QStringLiteral("word/footnotes.xml") << QStringLiteral("word/endnotes.xml");
    return partsText(package, parts, XmlWords::wordprocessing());
}

QString spreadsheetText(Package& package, const QStringList& names)
{
    const QString shared =
        partsText(package, {QStringLiteral("xl/sharedStrings.xml")}, XmlWords::spreadsheet());
    const QString inlined =
        partsText(package, numbered(names, QStringLiteral("xl/worksheets/sheet(\\d+)\\.xml")),
                  XmlWords::spreadsheet());
    // Shared strings and the sheets' inline strings are joined by a line break only when both have
    // text, so no blank line leads or trails.
    return shared.isEmpty() || inlined.isEmpty() ? shared + inlined : shared + u'\n' + inlined;
}

QString presentationText(Package& package, const QStringList& names)
{
    return partsText(package, numbered(names, QStringLiteral("ppt/slides/slide(\\d+)\\.xml")),
                     XmlWords::drawing());
}

} // namespace

QString openDocument(const QByteArray& bytes)
{
    Package package(bytes);
    return package.isOpen()
               ? XmlWords::openDocument().of(package.read(QStringLiteral("content.xml")))
               : QString();
}

QString officeXml(const QByteArray& bytes)
{
    Package package(bytes);
    const QStringList names = package.names();
    // The first marker part found decides the format; a package with none of them gives no text.
    if (names.contains(QStringLiteral("word/document.xml")))
        return wordText(package, names);
    if (names.contains(QStringLiteral("xl/workbook.xml")))
        return spreadsheetText(package, names);
    if (names.contains(QStringLiteral("ppt/presentation.xml")))
        return presentationText(package, names);
    return {};
}

} // namespace ContentText::Formats
