#pragma once

#include <QString>
#include <array>

// The catalogue's five fields, in table and grid order.
enum class Field { Categoria, Destinatario, Oggetto, Note, File };

inline constexpr int FieldCount = 5;

struct FieldInfo {
    const char* name;  // column name in the file, and the name used in filter expressions
    int width;         // characters kept when a value is written; 0 = no limit
    int displayWidth;  // grid column width, in characters
    const char* label; // grid title until a language sets another
};

inline constexpr std::array<FieldInfo, FieldCount> Fields{{
    {"Categoria", 50, 19, "Categoria"},
    {"Destinatario", 50, 18, "Destinatario"},
    {"Oggetto", 50, 11, "Oggetto"},
    {"Note", 0, 8, "Note"},
    {"File", 0, 122, "File"}, // a path is never cut: a cut one names another file
}};

inline const FieldInfo& fieldInfo(Field f)
{
    return Fields[static_cast<int>(f)];
}
inline int fieldIndex(Field f)
{
    return static_cast<int>(f);
}

// The longest note a record takes from the insert screen. The store never cuts a note: only a
// file from another program holds a longer one.
inline constexpr int NoteMaxChars = 65000;

// One record's values, in field order. An empty string is an empty (null) value.
using Record = std::array<QString, FieldCount>;

// What a value becomes when written into a field: cut to the field's width, trailing blanks
// removed.
QString fieldValue(Field f, QString value);
