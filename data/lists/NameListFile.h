#pragma once

#include <QByteArray>
#include <QStringList>

// The category and addressee list files: one name a line, in the system's 8-bit code page.
namespace NameListFile {

// Names in the bytes of a list file. A line ends at CR, LF or CR LF; text after the last line
// end is one more name; a zero byte ends the text.
QStringList parse(QByteArrayView bytes);
// The bytes of a list file: every name followed by CR LF.
QByteArray format(const QStringList& names);

// Reads a list file, named relative to the current directory. Throws AppError
// ("Cannot open file ...") when it cannot be opened.
QStringList read(const QString& fileName);
// Replaces a list file as a whole. Throws AppError ("Cannot create file ...") when it cannot
// be written; the old file is then intact.
void write(const QString& fileName, const QStringList& names);

} // namespace NameListFile
