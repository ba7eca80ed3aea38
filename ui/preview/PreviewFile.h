#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

// What the preview reads of a record's file, on a thread of the drive queue: a lookup on a drive
// that does not answer may wait there for minutes. The file is only read, never locked or
// changed; what is not an ordinary file (a folder, a pipe, a device) is not opened at all.
namespace PreviewFile {

enum class Kind {
    Pdf,      // its pages
    Image,    // as Qt's image plugins read it
    Text,     // the first TextBytes, as text
    Document, // ODF and OOXML: the text they hold
    Other,    // what the file is: name, folder, size, date, type
};

// How much of a text file is read, and what of the others: larger files are not read whole.
constexpr qint64 TextBytes = 256 * 1024;
constexpr qint64 HeadBytes = 4096; // to tell a file's type by its first bytes
constexpr qint64 ImageBytes = qint64(64) << 20;

// By the file's name alone: nothing is looked up.
Kind kindOf(const QString& fileName);

struct Read {
    enum class State {
        Read,       // `bytes` holds what is read of its kind
        Missing,    // nothing is there
        NotAFile,   // a folder, a pipe, a device or a socket: not opened
        TooLarge,   // more than its kind is read whole: only its first bytes were read
        Unreadable, // there, but refused (`reason`)
        Dropped,    // no longer wanted
    };
    State state = State::Missing;
    bool folder = false;
    qint64 size = 0;
    QDateTime modified;
    QByteArray bytes;
    QString reason;
};

// Reads the file at `path` as `kind` wants it. `wanted` is asked between pieces (false: it stops
// and says Dropped); `alive` is called after each, a sign that the drive answers.
Read read(const QByteArray& path, Kind kind, const std::function<bool()>& wanted,
          const std::function<void()>& alive);

// A text file's first bytes decoded, the last character cut off when the read split it.
QString decodeStart(QByteArray bytes, bool cut);

} // namespace PreviewFile
