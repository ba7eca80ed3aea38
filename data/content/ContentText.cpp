#include "data/content/ContentText.h"

#include "data/content/ContentFormats.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

namespace ContentText {

namespace {

QHash<QString, Kind> kindsBySuffix()
{
    QHash<QString, Kind> kinds;
    const auto add = [&](Kind kind, std::initializer_list<const char*> suffixes) {
        for (const char* suffix : suffixes)
            kinds.insert(QString::fromLatin1(suffix), kind);
    };
    add(Kind::Pdf, {"pdf"});
    add(Kind::OpenDocument, {"odt", "ods", "odp"});
    add(Kind::OfficeXml, {"docx", "xlsx", "pptx"});
    add(Kind::Html, {"html", "htm", "xhtml"});
    add(Kind::Rtf, {"rtf"});
    // text, data and configuration files
    add(Kind::PlainText, {"txt", "text", "md", "markdown", "rst", "csv", "tsv", "log", "ini", "cfg",
                          "conf", "json", "xml", "yaml", "yml", "toml", "tex", "srt"});
    // source code
    add(Kind::PlainText,
        {"c",    "h",     "cc",   "cpp",   "cxx", "hpp",  "hh",  "py",  "js",  "mjs",   "ts",
         "tsx",  "jsx",   "java", "kt",    "cs",  "go",   "rs",  "rb",  "php", "pl",    "pm",
         "lua",  "swift", "m",    "scala", "sh",  "bash", "ps1", "bat", "cmd", "sql",   "css",
         "scss", "less",  "vue",  "r",     "pas", "dpr",  "vb",  "bas", "f90", "cmake", "mk"});
    return kinds;
}

// Where the system has an 8-bit code page of its own (Windows), that; elsewhere the system's
// encoding is UTF-8, which the bytes have just failed, so Windows-1252, the 8-bit encoding most
// such files are in (Latin-1 where this Qt has no converter for it).
QString decodeEightBit(const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    return QStringDecoder(QStringConverter::System)(bytes);
#else
    QStringDecoder windows("windows-1252");
    if (windows.isValid())
        return windows(bytes);
    return QString::fromLatin1(bytes);
#endif
}

} // namespace

Kind kindOf(const QString& fileName)
{
    static const QHash<QString, Kind> kinds = kindsBySuffix();
    return kinds.value(QFileInfo(fileName).suffix().toLower(), Kind::None);
}

QString extract(const QByteArray& bytes, Kind kind)
{
    if (bytes.isEmpty())
        return {};
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::Pdf:
        return Formats::pdf(bytes);
    case Kind::OpenDocument:
        return Formats::openDocument(bytes);
    case Kind::OfficeXml:
        return Formats::officeXml(bytes);
    case Kind::PlainText:
        return decodeText(bytes);
    case Kind::Html:
        return Formats::html(bytes);
    case Kind::Rtf:
        return Formats::rtf(bytes);
    }
    return {};
}

QString decodeText(const QByteArray& bytes)
{
    // a byte order mark says; it is not part of the text
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? decodeEightBit(bytes) : text;
}

} // namespace ContentText
