#pragma once

#include "data/Fields.h"

#include <QByteArrayView>
#include <QString>

// The longest note a record takes, in characters (UTF-16 code units, as a QString counts them).
// The store never cuts a note: only a file from another program holds a longer one.
inline constexpr int NoteMaxChars = 65000;

// What makes a record storable: the values a field keeps, and the rules a record must keep to be
// stored. The insert screen's Save (of a new record or of an edited one) and the CSV import
// check records here; each words the rule broken in its own messages.
namespace RecordRules {

// Characters a field keeps when a value is written into it; 0 = no limit. A path is never cut:
// a cut one names another file.
constexpr int width(Field f)
{
    return f == Field::Categoria || f == Field::Destinatario || f == Field::Oggetto ? 50 : 0;
}

// What a value becomes when written into a field: cut to the field's width (never through a
// character), then its trailing blanks removed; a value of blanks alone becomes empty.
QString storedValue(Field f, const QString& value);
// The same for valid UTF-8: the width still counts UTF-16 code units.
QByteArrayView storedValue(Field f, QByteArrayView utf8);

// The rule a record breaks, the first one checked; Nothing when it may be stored.
enum class Broken {
    Nothing,
    // A category, addressee, subject or file holds a control character (below U+0020, or DEL):
    // a line break in a name would make two names of one in the one-name-per-line lists, a NUL
    // would end them, and a path with one names no file. A note may hold any, line breaks and
    // tabs above all.
    ControlInCategory,
    ControlInAddressee,
    ControlInSubject,
    ControlInFile,
    // Category, addressee and file are required.
    NoCategory,
    NoAddressee,
    NoFile,
    // A note of more than NoteMaxChars characters.
    NoteTooLong,
};

// Where the record checked comes from, which says the rules it is checked against.
enum class Origin {
    // Typed on the insert screen, checked as its boxes show it (blanks are not removed first):
    // the required fields, then the note's length. Its names are picked from the lists; its
    // subject and file are kept as the user typed or chose them.
    Typed,
    // Read from another program's file, checked as it will be stored: no control characters
    // outside the note, then the required fields, then the note's length.
    Outside,
};

// The first rule the values break, in the order Broken lists them.
Broken firstBroken(const Utf8Record& values, Origin origin);
Broken firstBroken(const Record& values, Origin origin);

} // namespace RecordRules
