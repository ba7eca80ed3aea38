/*
 * Writes a header row and then every record of the view as CSV into a buffer, which goes to a
 * WholeFile about a mebibyte at a time. The file is committed only after the last flush and a
 * final progress check. appendValue quotes a value only when QuoteFor marks one of its bytes, and
 * doubles each quote inside it.
 */
#include "data/exchange/CsvExport.h"

#include "data/find/RecordView.h"
#include "data/store/ReplaceFile.h"

#include <array>
#include <cstring>

namespace CsvExport {

namespace {

// Bytes that make a value go in quotes.
constexpr std::array<bool, 256> QuoteFor = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {',', '"', '\r', '\n'})
        table[c] = true;
    return table;
}();

bool needsQuotes(QByteArrayView value)
{
    const auto* p = reinterpret_cast<const unsigned char*>(value.data());
    const auto* end = p + value.size();
    for (; p != end; ++p)
        if (QuoteFor[*p])
            return true;
    return false;
}

// What is collected before it goes to the file: large writes, few system calls.
constexpr qsizetype BufferBytes = qsizetype(1) << 20;
// Records between two reports of progress.
constexpr int Step = 1024;

} // namespace

void appendValue(QByteArray& out, QByteArrayView value)
{
    if (!needsQuotes(value)) {
        out.append(value);
        return;
    }
    out.append('"');
    qsizetype from = 0;
    // Each pass copies the bytes up to and including the next quote, then adds one more quote, so
    // a"b becomes "a""b".
    for (qsizetype at = value.indexOf('"'); at >= 0; at = value.indexOf('"', from)) {
        out.append(value.sliced(from, at + 1 - from)); // the quote itself, then once more
        out.append('"');
        from = at + 1;
    }
    out.append(value.sliced(from));
    out.append('"');
}

Result write(const RecordView& view, const QString& path, const Progress& progress)
{
    WholeFile file(path);
    if (!file.open())
        return {Status::Failed, file.errorString()};
    QByteArray buffer;
    // The extra 64 KiB past BufferBytes lets a row that is appended just before a flush usually
    // fit without growing the buffer.
    buffer.reserve(BufferBytes + (qsizetype(64) << 10));
    const auto flush = [&] {
        const bool ok = file.write(buffer);
        buffer.clear(); // keeps its capacity
        return ok;
    };
    for (int f = 0; f < FieldCount; ++f) {
        if (f > 0)
            buffer.append(',');
        buffer.append(Fields[f].name);
    }
    buffer.append("\r\n");

    const int count = view.count();
    for (int row = 0; row < count; ++row) {
        // Progress is asked at rows 0, 1024, 2048 and so on.
        if (row % Step == 0 && !goOn(progress, row, count)) {
            file.cancel();
            return {Status::Cancelled, {}};
        }
        for (int f = 0; f < FieldCount; ++f) {
            if (f > 0)
                buffer.append(',');
            appendValue(buffer, view.utf8Value(row, Field(f)));
        }
        buffer.append("\r\n");
        if (buffer.size() >= BufferBytes && !flush())
            return {Status::Failed, file.errorString()};
    }
    if (!flush())
        return {Status::Failed, file.errorString()};
    // This check runs after every byte is written but before commit, so a stop here still leaves
    // the old file at path as it was.
    if (!goOn(progress, count, count)) {
        file.cancel();
        return {Status::Cancelled, {}};
    }
    if (!file.commit())
        return {Status::Failed, file.errorString()};
    return {Status::Written, {}};
}

} // namespace CsvExport
