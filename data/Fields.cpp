/*
 * Cuts a value to its field's width when that width is above zero, then drops trailing spaces:
 * with width 5, "abcd  x" becomes "abcd " and then "abcd".
 */
#include "data/Fields.h"

QString fieldValue(Field f, QString value)
{
    const int width = fieldInfo(f).width;
    if (width > 0 && value.size() > width) {
        int cut = width;
        // never leave half of a surrogate pair behind
        if (value.at(cut - 1).isHighSurrogate())
            --cut;
        value.truncate(cut);
    }
    qsizetype end = value.size();
    while (end > 0 && value.at(end - 1) == u' ')
        --end;
    value.truncate(end);
    return value;
}
