#pragma once

#include <QString>

// Qt's own texts (the Yes and No of a question, the file dialog, a progress window's Cancel)
// follow the system's language, as the desktop's other programs do, whichever language the
// program itself is switched to. Installs Qt's translation for the system locale, looked for in
// `exeDir`/translations first (the portable folder carries its own), then in Qt's translations
// folder. Returns the file installed, or an empty string where there is none (English then).
QString loadPlatformTexts(const QString& exeDir);
