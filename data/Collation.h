#pragma once

#include <QCollator>

// The alphabetical order of the program: the user's locale, or a linguistic one when the
// system has only the C locale (which would compare by code point).
QCollator makeCollator(Qt::CaseSensitivity cs);
