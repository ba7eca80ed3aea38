#include "data/exchange/CsvImport.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace {

using Bytes = const unsigned char*;

// Bytes that end a value not in quotes (a quote there is an error).
constexpr std::array<bool, 256> EndsValue = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {',', '"', '\r', '\n'})
        table[c] = true;
    return table;
}();

bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool validUtf8(QByteArrayView text)
{
    auto p = reinterpret_cast<Bytes>(text.data());
    const auto end = p + text.size();
    while (p < end) {
        // most text is ASCII: eight bytes at a time while it is
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        const ptrdiff_t left = end - p;
        if (c < 0x80) {
            ++p;
        } else if (c < 0xC2) {
            return false;
        } else if (c < 0xE0) {
            if (left < 2 || !continuation(p[1]))
                return false;
            p += 2;
        } else if (c < 0xF0) {
            if (left < 3 || !continuation(p[1]) || !continuation(p[2]) ||
                (c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0))
                return false;
            p += 3;
        } else if (c < 0xF5) {
            if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]) ||
                (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90))
                return false;
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

constexpr QByteArrayView Bom("\xEF\xBB\xBF");

// A value as the record will keep it. A leading U+FEFF goes first, as it goes from a name of a
// list: a name that begins a list file with one would read back as another name in any program
// that takes it for a byte-order mark.
QByteArrayView fieldBytes(Field f, QByteArrayView value)
{
    while (value.startsWith(Bom))
        value = value.sliced(Bom.size());
    return RecordRules::storedValue(f, value);
}

} // namespace

struct CsvImport::Parser {
    CsvImport& owner;
    Bytes begin;
    Bytes p;
    Bytes end;
    qint64 line = 1;
    std::vector<QByteArrayView> values; // of the line being read

    Status fail(Problem problem, qint64 at, QString detail = {}, int found = 0, int expected = 0)
    {
        owner.m_error = {problem, at, std::move(detail), found, expected};
        return Status::Failed;
    }
    bool atLineEnd() const { return p == end || *p == '\r' || *p == '\n'; }
    void skipLineEnd()
    {
        if (p == end)
            return;
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        ++p;
        ++line;
    }
    // Line ends inside a quoted value, for the line numbers of the records after it.
    void countLines(Bytes from, Bytes to)
    {
        for (Bytes q = from; q < to; ++q)
            if (*q == '\n' || (*q == '\r' && (q + 1 == to || q[1] != '\n')))
                ++line;
    }

    // Reads the values of one line (a quoted value may span several) and its line end.
    Status readLine(qint64 startLine)
    {
        values.clear();
        for (;;) {
            QByteArrayView value;
            if (p < end && *p == '"') {
                if (const Status s = readQuoted(value, startLine); s != Status::Read)
                    return s;
            } else {
                const Bytes from = p;
                while (p < end && !EndsValue[*p])
                    ++p;
                if (p < end && *p == '"')
                    return fail(Problem::QuoteInValue, startLine);
                value = QByteArrayView(from, p - from);
            }
            values.push_back(value);
            if (p < end && *p == ',') {
                ++p;
                continue;
            }
            skipLineEnd();
            return Status::Read;
        }
    }

    Status readQuoted(QByteArrayView& value, qint64 startLine)
    {
        const Bytes from = ++p;
        bool doubled = false;
        for (;;) {
            const auto* quote = static_cast<Bytes>(std::memchr(p, '"', size_t(end - p)));
            if (!quote)
                return fail(Problem::UnclosedQuote, startLine);
            if (quote + 1 < end && quote[1] == '"') {
                doubled = true;
                p = quote + 2;
                continue;
            }
            countLines(from, quote);
            value = QByteArrayView(from, quote - from);
            p = quote + 1;
            break;
        }
        if (!atLineEnd() && *p != ',')
            return fail(Problem::TextAfterQuote, startLine);
        if (doubled) {
            QByteArray single;
            single.reserve(value.size());
            for (qsizetype i = 0; i < value.size(); ++i) {
                single.append(value[i]);
                if (value[i] == '"')
                    ++i; // its twin
            }
            owner.m_unquoted.push_back(std::move(single));
            value = owner.m_unquoted.back();
        }
        return Status::Read;
    }

    Status run(const Progress& progress)
    {
        // Lines between two reports of progress.
        constexpr size_t Step = 4096;
        if (QByteArrayView(p, end - p).startsWith(Bom))
            p += Bom.size();
        if (atLineEnd())
            return fail(Problem::NoHeader, 1);
        std::array<int, FieldCount> columnOf{}; // the field of each column
        int columns = 0;
        if (const Status s = readLine(1); s != Status::Read)
            return s;
        for (QByteArrayView name : values) {
            if (!validUtf8(name))
                return fail(Problem::InvalidUtf8, 1);
            const QString text = QString::fromUtf8(name).trimmed();
            const auto* field = std::find_if(Fields.begin(), Fields.end(), [&](const FieldInfo& f) {
                return text.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0;
            });
            if (field == Fields.end())
                return fail(Problem::UnknownColumn, 1, text);
            const int index = int(field - Fields.begin());
            if (std::find(columnOf.begin(), columnOf.begin() + columns, index) !=
                columnOf.begin() + columns)
                return fail(Problem::RepeatedColumn, 1, text);
            columnOf[size_t(columns++)] = index;
        }

        std::vector<Utf8Record>& records = owner.m_records;
        records.reserve(size_t(end - p) / 128);
        for (size_t lines = 0; p < end; ++lines) {
            if (lines % Step == 0 && !goOn(progress, p - begin, end - begin))
                return Status::Cancelled;
            if (atLineEnd()) { // a blank line
                skipLineEnd();
                continue;
            }
            const qint64 at = line;
            if (const Status s = readLine(at); s != Status::Read)
                return s;
            if (values.size() != size_t(columns))
                return fail(Problem::WrongValueCount, at, {},
                            int(std::min<size_t>(values.size(), INT_MAX)), columns);
            Utf8Record record{};
            for (int c = 0; c < columns; ++c) {
                if (!validUtf8(values[size_t(c)]))
                    return fail(Problem::InvalidUtf8, at);
                const Field f = Field(columnOf[size_t(c)]);
                record[size_t(columnOf[size_t(c)])] = fieldBytes(f, values[size_t(c)]);
            }
            if (const auto broken = RecordRules::firstBroken(record, RecordRules::Origin::Outside);
                broken != RecordRules::Broken::Nothing) {
                fail(Problem::BrokenRule, at);
                owner.m_error.broken = broken;
                return Status::Failed;
            }
            records.push_back(record);
        }
        return goOn(progress, end - begin, end - begin) ? Status::Read : Status::Cancelled;
    }
};

CsvImport::Status CsvImport::fail(Problem problem, QString detail, qint64 size)
{
    m_bytes.clear();
    m_records.clear();
    m_error = {};
    m_error.problem = problem;
    m_error.detail = std::move(detail);
    m_error.size = size;
    return Status::Failed;
}

CsvImport::Status CsvImport::read(const QString& path, const Progress& progress)
{
    // Looked at before it is opened: opening a pipe waits for a writer that may never come, and
    // a device (/dev/zero) never ends.
    const QFileInfo info(path);
    if (info.isDir())
        return fail(Problem::IsFolder);
    if (info.exists() && !info.isFile())
        return fail(Problem::NotAFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Problem::CannotRead, file.errorString());
    if (file.isSequential()) // put in its place since it was looked at
        return fail(Problem::NotAFile);
    const qint64 size = file.size();
    if (size > MaxFileBytes)
        return fail(Problem::TooLarge, {}, size);
    // Checking counts as much as reading: each takes half of the progress.
    if (const Status s = readBytes(file, size, progress); s != Status::Read)
        return s;
    const qint64 read = m_bytes.size();
    return parse(m_bytes,
                 [&](qint64 done, qint64) { return goOn(progress, read + done, 2 * read); });
}

// Read whole, not mapped: the records point into these bytes while dialogs run the event loop,
// and another program may shorten or remove the file meanwhile. Read in pieces, so that a slow
// disk shows its progress and can be cancelled; what the file holds beyond the size it had when
// it was opened is not read.
CsvImport::Status CsvImport::readBytes(QFile& file, qint64 size, const Progress& progress)
{
    constexpr qint64 Piece = qint64(1) << 20;
    m_bytes.resize(size);
    qint64 done = 0;
    while (done < size) {
        if (!goOn(progress, done, 2 * size)) {
            m_bytes.clear();
            return Status::Cancelled;
        }
        const qint64 got = file.read(m_bytes.data() + done, std::min(Piece, size - done));
        if (got < 0)
            return fail(Problem::CannotRead, file.errorString());
        if (got == 0) // shortened meanwhile
            break;
        done += got;
    }
    m_bytes.truncate(done);
    return Status::Read;
}

CsvImport::Status CsvImport::parse(QByteArrayView bytes, const Progress& progress)
{
    m_records.clear();
    m_error = {};
    const auto begin = reinterpret_cast<Bytes>(bytes.data());
    Parser parser{*this, begin, begin, begin + bytes.size(), 1, {}};
    const Status status = parser.run(progress);
    if (status != Status::Read)
        m_records.clear();
    return status;
}

void CsvImport::respell(Field f, const QHash<QString, QString>& spelling)
{
    if (spelling.isEmpty())
        return;
    QHash<QByteArray, QByteArrayView> to;
    for (auto it = spelling.cbegin(); it != spelling.cend(); ++it) {
        m_unquoted.push_back(it.value().toUtf8());
        to.insert(it.key().toUtf8(), m_unquoted.back());
    }
    for (Utf8Record& r : m_records) {
        QByteArrayView& value = r[fieldIndex(f)];
        const auto it = to.constFind(QByteArray::fromRawData(value.data(), value.size()));
        if (it != to.cend())
            value = *it;
    }
}

QStringList CsvImport::distinct(Field f) const
{
    QStringList names;
    std::unordered_set<std::string_view> seen;
    for (const Utf8Record& r : m_records) {
        const QByteArrayView v = r[fieldIndex(f)];
        if (!v.isEmpty() && seen.emplace(v.data(), size_t(v.size())).second)
            names << QString::fromUtf8(v);
    }
    return names;
}
