#pragma once

#include <QString>

// A text the user sees in one of the two languages, chosen when it is shown.
struct Bilingual {
    QString english;
    QString italian;
    const QString& in(bool english_) const { return english_ ? english : italian; }
};
