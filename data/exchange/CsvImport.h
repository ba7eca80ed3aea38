#pragma once

#include "data/Fields.h"
#include "data/Progress.h"
#include "data/records/RecordRules.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

class QFile;

// Reads records from a file of comma-separated values in the form CsvExport writes (a UTF-8
// byte-order mark is skipped; lines may also end in LF or CR alone; blank lines are skipped) and
// checks every one against the rules of a record from outside (RecordRules). The first line names
// the columns, in any order and case; a field without a column is empty. Values are made as a
// typed record's are (a leading U+FEFF dropped, as a name list drops it, then
// RecordRules::storedValue) and kept byte for byte otherwise, line breaks in notes included.
class CsvImport final {
    Q_DISABLE_COPY_MOVE(CsvImport)

public:
    enum class Status { Read, Cancelled, Failed };
    enum class Problem {
        None,
        CannotRead,      // detail: the system's reason
        IsFolder,        //
        NotAFile,        // a pipe, a device or a socket: never opened, as reading one may not end
        TooLarge,        // size: the file's, more than MaxFileBytes
        NoHeader,        // the file is empty, or its first line names nothing
        UnknownColumn,   // detail: the name
        RepeatedColumn,  // detail: the name
        InvalidUtf8,     //
        UnclosedQuote,   // a quoted value runs to the end of the file
        TextAfterQuote,  // a closing quote followed by something else than a comma or line end
        QuoteInValue,    // a quote inside a value that is not in quotes
        WrongValueCount, // found, expected
        BrokenRule,      // broken: the rule of RecordRules a record breaks
    };
    struct Error {
        Problem problem = Problem::None;
        qint64 line = 0; // where the record (or the header) begins, from 1
        QString detail;
        int found = 0;
        int expected = 0;
        RecordRules::Broken broken = RecordRules::Broken::Nothing; // for BrokenRule
        qint64 size = 0;                                           // the file's, for TooLarge
    };

    // The most read() takes in. The whole file is held in memory while the records are checked
    // and stored, and the catalogue then holds a copy of their text: 2 GiB (about seven million
    // records of a usual length) stays well within a desktop's memory, where a mistaken choice
    // (a disk image, a video) would not.
    static constexpr qint64 MaxFileBytes = qint64(1) << 31;

    CsvImport() = default;

    // Reads and checks the whole file; stops at the first record that fails. Only an ordinary
    // file of at most MaxFileBytes is read. `progress` counts bytes, read and then checked, and
    // is asked from the first one on. The file is read into memory, in pieces, so the records
    // stay valid whatever happens to it afterwards.
    Status read(const QString& path, const Progress& progress = {});
    // Reads and checks bytes already in memory, as read() does a file; the records then point
    // into `bytes`, which must outlive them.
    Status parse(QByteArrayView bytes, const Progress& progress = {});

    const Error& error() const { return m_error; }
    // The records read, in the file's order; valid as long as this lives.
    const std::vector<Utf8Record>& records() const { return m_records; }
    // The distinct values of a field among the records, in the order they first appear.
    QStringList distinct(Field f) const;
    // Writes values of a field otherwise: each value that is a key of `spelling` becomes its
    // value, in every record.
    void respell(Field f, const QHash<QString, QString>& spelling);

private:
    struct Parser;
    Status fail(Problem problem, QString detail = {}, qint64 size = 0);
    Status readBytes(QFile& file, qint64 size, const Progress& progress);

    QByteArray m_bytes;                // the file's bytes
    std::deque<QByteArray> m_unquoted; // values whose doubled quotes were made single
    std::vector<Utf8Record> m_records;
    Error m_error;
};
