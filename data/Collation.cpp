/*
 * Builds the program's collator from the system locale, falling back to US English when the system
 * has only the C locale; the caller picks case sensitivity.
 */
#include "data/Collation.h"

#include <QLocale>

QCollator makeCollator(Qt::CaseSensitivity cs)
{
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(cs);
    // Digits compare as characters, so "10" sorts before "9", and punctuation is not skipped.
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    return collator;
}
