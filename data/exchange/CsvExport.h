#pragma once

#include "data/Progress.h"

#include <QByteArray>
#include <QString>

class RecordView;

// Writes records as comma-separated values: UTF-8 without a byte-order mark, CR LF after every
// line, a header row naming the fields, and a value in double quotes (its quotes doubled) when
// it holds a comma, a quote, a CR or an LF. Other programs (spreadsheets, databases) read it.
namespace CsvExport {

enum class Status { Written, Cancelled, Failed };
struct Result {
    Status status;
    QString reason; // why writing failed, in the system's words
};

// Writes the records in view of `view`, in their order, to the file at `path`. The file is
// replaced only once the new one is whole: when writing fails or `progress` (counting records)
// says stop, whatever was at `path` stays as it was.
Result write(const RecordView& view, const QString& path, const Progress& progress = {});

// Appends one value as a field of a line.
void appendValue(QByteArray& out, QByteArrayView value);

} // namespace CsvExport
