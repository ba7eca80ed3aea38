#include "platform/desktop/Fonts.h"

#include <QFile>
#include <QFontDatabase>

void useLayoutFonts()
{
    // Only the regular faces: Wine's bold Tahoma draws like the regular one, while Qt makes a
    // true-looking bold from the regular face by itself.
    const char* const looks[][2] = {{"Tahoma", "tahoma.ttf"},
                                    {"MS Sans Serif", "ms_sans_serif.ttf"}};
    for (const auto& [family, file] : looks) {
        const QString path = QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file);
        if (!QFontDatabase::hasFamily(QString::fromLatin1(family)) && QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
}
