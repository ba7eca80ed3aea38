/*
 * Installs Qt's own translation for the system locale, trying the program's folder before Qt's.
 */
#include "platform/desktop/PlatformTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString loadPlatformTexts(const QString& exeDir)
{
    const QStringList folders{QDir(exeDir).filePath(QStringLiteral("translations")),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // Parented on the application, so the installed translator lives as long as the program; if no
    // folder yields one that loads and installs, it is deleted.
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& folder : folders) {
        if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                             folder) &&
            QCoreApplication::installTranslator(translator))
            return translator->filePath();
    }
    delete translator;
    return {};
}
