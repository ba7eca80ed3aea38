/*
 * Tells a file's preview kind from its name, then reads its bytes in pieces up to as many as that
 * kind takes, and decodes the start of a cut text. kindOf asks ContentText first and falls back to
 * the suffix. read looks the file up, lets toRead settle how many bytes to take, then loops over
 * pieces: it asks `wanted` before each and calls `alive` after each. decodeStart drops a character
 * split at the end before ContentText decodes the rest.
 */
#include "ui/preview/PreviewFile.h"

#include "data/content/ContentText.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace PreviewFile {

namespace {

// One mebibyte: a 3.5 MiB image is read as four pieces, so `wanted` is asked four times.
constexpr qint64 Piece = qint64(1) << 20;

bool isImageSuffix(const QString& suffix)
{
    // The plugins' formats are listed once, on the first call; the suffix must already be lower
    // case to match.
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return !suffix.isEmpty() && formats.contains(suffix.toLatin1());
}

// How many bytes of a file of `size` its kind reads, or -1 when it is too large to be read.
qint64 toRead(Kind kind, qint64 size)
{
    // Text and Other are cut to their caps and never refused: a 1 MiB text gives 256 KiB. Image,
    // Pdf and Document are read whole or not at all.
    switch (kind) {
    case Kind::Text:
        return std::min(size, TextBytes);
    case Kind::Other:
        return std::min(size, HeadBytes);
    case Kind::Image:
        return size <= ImageBytes ? size : -1;
    case Kind::Pdf:
    case Kind::Document:
        return size <= ContentText::MaxBytes ? size : -1;
    }
    return -1;
}

} // namespace

Kind kindOf(const QString& fileName)
{
    using C = ContentText::Kind;
    // ContentText's kinds win, so a suffix it knows never reaches the image check below.
    switch (ContentText::kindOf(fileName)) {
    case C::Pdf:
        return Kind::Pdf;
    case C::OpenDocument:
    case C::OfficeXml:
        return Kind::Document;
    case C::PlainText:
    case C::Html:
    case C::Rtf:
        return Kind::Text;
    case C::None:
        break;
    }
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"pdf") // until the text of PDF files is read for the find too
        return Kind::Pdf;
    // An empty suffix is never an image.
    return isImageSuffix(suffix) ? Kind::Image : Kind::Other;
}

Read read(const QByteArray& path, Kind kind, const std::function<bool()>& wanted,
          const std::function<void()>& alive)
{
    Read r;
    const QFileInfo info(QFile::decodeName(path));
    if (!info.exists())
        return r;
    // Set before the NotAFile check, so the facts of a folder still say it is one.
    r.folder = info.isDir();
    r.modified = info.lastModified();
    if (!info.isFile()) {
        r.state = Read::State::NotAFile;
        return r;
    }
    r.size = info.size();
    qint64 wants = toRead(kind, r.size);
    r.state = wants < 0 ? Read::State::TooLarge : Read::State::Read;
    // A refused file still has its first HeadBytes read, for telling its type. For example, a 100
    // MiB image gets -1, so it is TooLarge, and 4096 bytes are read.
    if (wants < 0)
        wants = std::min(r.size, HeadBytes);
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        r.state = Read::State::Unreadable;
        r.reason = file.errorString();
        return r;
    }
    while (r.bytes.size() < wants) {
        if (!wanted()) {
            r.state = Read::State::Dropped;
            return r;
        }
        // The last piece takes only what is left: wanting 2.5 MiB reads 1, 1 and 0.5 MiB.
        const QByteArray piece = file.read(std::min(Piece, wants - r.bytes.size()));
        if (piece.isEmpty())
            break; // shorter than it was: what was read is shown
        r.bytes += piece;
        alive();
    }
    return r;
}

// Only `cut` texts are trimmed, since a whole file ends where its writer ended it.
QString decodeStart(QByteArray bytes, bool cut)
{
    if (cut) {
        // Only a byte order mark makes it UTF-16, and then an odd last byte is dropped. Otherwise
        // the bytes are taken as UTF-8.
        const bool utf16 = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff");
        if (utf16) {
            bytes.chop(bytes.size() % 2);
        } else {
            // a UTF-8 character begun in the last three bytes and not ended
            for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
                // The walk goes back over continuation bytes to the lead byte. For an ending of E2
                // 82, back 2 finds E2, which opens a 3-byte character, and 3 > 2 chops both bytes.
                // For E2 82 AC, length 3 is not > 3, so all three stay.
                const auto c = uchar(bytes.at(bytes.size() - back));
                if ((c & 0xC0) == 0x80)
                    continue; // a continuation byte
                const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                if (length > back)
                    bytes.chop(back);
                break;
            }
        }
    }
    return ContentText::decodeText(bytes);
}

} // namespace PreviewFile
