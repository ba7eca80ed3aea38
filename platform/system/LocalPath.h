#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// Paths as the catalogue keeps them: bytes. A path that is text is kept as its UTF-8 (toUtf8()
// and fromUtf8() go between the two), but on Unix a file's name is any bytes, and a path kept
// from another program may not be valid UTF-8: its bytes are still the file's name, which a
// QString cannot hold (Qt reads such a name with U+FFFD in place of what it could not decode).
// These functions take the bytes as the file's name.
namespace LocalPath {

// Whether a file or a folder is there (a link: whether what it points to is there).
bool exists(QByteArrayView path);
bool isFolder(QByteArrayView path);
// The folder `path` lies in, or the nearest one above it that exists (a moved file's folder may
// be gone too); empty when none does.
QByteArray nearestFolder(QByteArrayView path);
// The file:// address of exactly that file, for the system's opener. A relative path is taken
// from the current folder.
QUrl fileUrl(QByteArrayView path);

// Hands `name` the names in a folder, as bytes, each of something that is there (a link only
// when what it points to is). False when the folder cannot be read (it is not there, not a
// folder, or not readable).
using NameVisitor = std::function<void(QByteArrayView name)>;
bool entries(QByteArrayView folder, const NameVisitor& name);

// Every file in `folder` and below it (links to folders are not followed), handed to `file`
// as its path (`folder`, a separator and the names below it) and the length of the path before
// its own name; `file` returning false stops the walk. Folders that cannot be read are passed
// over. Returns the reason when `folder` itself cannot be read, else an empty text.
using FileVisitor = std::function<bool(QByteArrayView path, qsizetype nameAt)>;
QString walkFiles(QByteArrayView folder, const FileVisitor& file);

// Whether the bytes of a path (a dropped file's address) can be kept as text.
bool isText(QByteArrayView path);
// Whether a path a file dialog gave names what the user chose: the dialog reads a name that is
// not text with U+FFFD in place of what it could not decode, and such a path names no file.
bool canBeKept(const QString& chosen);

} // namespace LocalPath
