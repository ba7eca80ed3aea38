/*
 * Brings field values to their stored form and finds the first rule a record breaks. It works on
 * UTF-8 bytes but measures lengths in UTF-16 code units, as a QString counts them. storedValue
 * cuts a value to the field's width without splitting a character, then drops trailing spaces.
 * firstBroken checks control characters only for records from outside, then the required fields,
 * then the note's length, and reports the first failure in that order.
 */
#include "data/records/RecordRules.h"

#include <QByteArray>
#include <algorithm>

namespace RecordRules {

namespace {

bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length in UTF-16 code units (a QString's size) of valid UTF-8.
qsizetype utf16Length(QByteArrayView text)
{
    qsizetype units = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // A lead byte counts one unit, a four-byte character's lead byte counts two, and
        // continuation bytes count nothing: a two-byte é counts 1 and a four-byte character counts
        // 2.
        units += continuation(c) ? 0 : (c >= 0xF0 ? 2 : 1);
    }
    return units;
}

// The first `width` UTF-16 code units of valid UTF-8, never half a character.
QByteArrayView cutTo(QByteArrayView text, qsizetype width)
{
    if (text.size() <= width) // no character is less than a byte
        return text;
    qsizetype units = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        // The lead byte gives the character's length. With width 3, "ab" followed by a four-byte
        // character stops after 2 bytes, because 2 + 2 exceeds 3.
        const int bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const int size = bytes == 4 ? 2 : 1;
        if (units + size > width)
            break;
        units += size;
        at += bytes;
    }
    return text.first(at);
}

// Every control character is a single byte in UTF-8.
bool hasControl(QByteArrayView text)
{
    return std::any_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F;
    });
}

bool noteTooLong(QByteArrayView note)
{
    // A UTF-16 length never exceeds the byte count, so the count is only made for notes longer in
    // bytes than the limit.
    return note.size() > NoteMaxChars && utf16Length(note) > NoteMaxChars;
}

} // namespace

QByteArrayView storedValue(Field f, QByteArrayView utf8)
{
    if (const int w = width(f); w > 0)
        utf8 = cutTo(utf8, w);
    while (!utf8.isEmpty() && utf8.back() == ' ')
        utf8.chop(1);
    return utf8;
}

QString storedValue(Field f, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    const QByteArrayView stored = storedValue(f, QByteArrayView(utf8));
    // When nothing was cut or trimmed, the caller's own string is returned without converting
    // back.
    return stored.size() == utf8.size() ? value : QString::fromUtf8(stored);
}

Broken firstBroken(const Utf8Record& values, Origin origin)
{
    const auto value = [&values](Field f) { return values[fieldIndex(f)]; };
    if (origin == Origin::Outside) {
        if (hasControl(value(Field::Categoria)))
            return Broken::ControlInCategory;
        if (hasControl(value(Field::Destinatario)))
            return Broken::ControlInAddressee;
        if (hasControl(value(Field::Oggetto)))
            return Broken::ControlInSubject;
        if (hasControl(value(Field::File)))
            return Broken::ControlInFile;
    }
    // Required fields are checked in the order category, addressee, file; the first empty one is
    // the result.
    if (value(Field::Categoria).isEmpty())
        return Broken::NoCategory;
    if (value(Field::Destinatario).isEmpty())
        return Broken::NoAddressee;
    if (value(Field::File).isEmpty())
        return Broken::NoFile;
    if (noteTooLong(value(Field::Note)))
        return Broken::NoteTooLong;
    return Broken::Nothing;
}

Broken firstBroken(const Record& values, Origin origin)
{
    std::array<QByteArray, FieldCount> utf8;
    Utf8Record views;
    for (int i = 0; i < FieldCount; ++i) {
        utf8[size_t(i)] = values[size_t(i)].toUtf8();
        // The views point into utf8, which outlives the call below.
        views[size_t(i)] = utf8[size_t(i)];
    }
    return firstBroken(views, origin);
}

} // namespace RecordRules
