#pragma once

#include <QByteArrayView>
#include <QString>
#include <array>

// The catalogue's five fields, in table and grid order.
enum class Field { Categoria, Destinatario, Oggetto, Note, File };

inline constexpr int FieldCount = 5;

struct FieldInfo {
    const char* name;  // column name in the file, and the name used in filter expressions
    int displayWidth;  // grid column width, in characters
    const char* label; // grid title until a language sets another
};

inline constexpr std::array<FieldInfo, FieldCount> Fields{{
    {"Categoria", 19, "Categoria"},
    {"Destinatario", 18, "Destinatario"},
    {"Oggetto", 11, "Oggetto"},
    {"Note", 8, "Note"},
    {"File", 122, "File"},
}};

inline const FieldInfo& fieldInfo(Field f)
{
    return Fields[static_cast<int>(f)];
}
inline int fieldIndex(Field f)
{
    return static_cast<int>(f);
}

// One record's values, in field order. An empty string is an empty (null) value.
using Record = std::array<QString, FieldCount>;
// The same as UTF-8; empty for an empty value.
using Utf8Record = std::array<QByteArrayView, FieldCount>;
