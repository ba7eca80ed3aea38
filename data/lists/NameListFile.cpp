#include "data/lists/NameListFile.h"

#include "data/AppError.h"
#include "data/store/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace NameListFile {

namespace {

QString fullPath(const QString& fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

// Every line is decoded on its own, so a broken sequence cannot reach into the next line, and
// a byte-order mark is text like any other (Qt's decoders drop a leading one by default).
// A line that is not valid in the system's code page (say a list written on Windows, read
// where the code page is UTF-8) is taken byte for byte as Latin-1: every letter survives the
// next rewrite, instead of becoming a replacement character.
QString decode(QByteArrayView line)
{
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless |
                                                         QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(line);
    return decoder.hasError() ? QString::fromLatin1(line) : text;
}

// Likewise every name is encoded on its own: a broken one never spills into the next line.
QByteArray encode(const QString& name)
{
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    return encoder(name);
}

} // namespace

QStringList parse(QByteArrayView bytes)
{
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes.truncate(zero);
    QStringList names;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        names << decode(bytes.sliced(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        names << decode(bytes.sliced(start));
    return names;
}

QByteArray format(const QStringList& names)
{
    QByteArray bytes;
    for (const QString& name : names) {
        bytes += encode(name);
        bytes += "\r\n";
    }
    return bytes;
}

QStringList read(const QString& fileName)
{
    QFile file(fileName);
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly)) {
        // the frame is the same in both languages; a reason of the program's own is not
        const Messages::Bilingual reason = QFileInfo(fileName).isDir()
                                               ? Messages::both(Messages::Id::ListIsAFolder)
                                               : Messages::asIs(file.errorString());
        throw AppError(Messages::asIs(QStringLiteral("Cannot open file \"%1\". %2"))
                           .arg(fullPath(fileName), reason));
    }
    return parse(file.readAll());
}

void write(const QString& fileName, const QStringList& names)
{
    WholeFile file(fileName);
    if (!file.open() || !file.write(format(names)) || !file.commit())
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2")
                           .arg(fullPath(fileName), file.errorString()));
}

} // namespace NameListFile
