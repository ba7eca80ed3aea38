#include "tests/FakeDesktop.h"

#include <QApplication>
#include <QWidget>

static int windowsShown()
{
    int n = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() ? 1 : 0;
    return n;
}

void FakeDesktop::boxShown()
{
    if (whileShown)
        whileShown();
}

void FakeDesktop::message(const QString& text)
{
    boxes.append({Kind::Message, QGuiApplication::applicationDisplayName(), text, windowsShown()});
    boxShown();
}

void FakeDesktop::errorMessage(const QString& text)
{
    boxes.append({Kind::Error, QStringLiteral("Error"), text, windowsShown()});
    boxShown();
}

void FakeDesktop::applicationError(const QString& text)
{
    boxes.append({Kind::AppError, QGuiApplication::applicationDisplayName(), text, windowsShown()});
    boxShown();
}

bool FakeDesktop::confirm(const QString& text)
{
    boxes.append({Kind::Question, QGuiApplication::applicationDisplayName(), text, windowsShown()});
    boxShown();
    return !confirmAnswers.isEmpty() && confirmAnswers.dequeue();
}

std::optional<QString> FakeDesktop::openFileName(QWidget*, const QString& start,
                                                 const QString& filters)
{
    dialogStarts << start;
    dialogFilters << filters;
    return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.dequeue();
}

std::optional<QString> FakeDesktop::folderName(QWidget*, const QString& start)
{
    folderStarts << start;
    return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.dequeue();
}

std::optional<QString> FakeDesktop::saveFileName(QWidget*, const QString& start,
                                                 const QString& filters)
{
    dialogStarts << start;
    dialogFilters << filters;
    return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
}

bool FakeDesktop::openPath(const QByteArray& path)
{
    opened << QString::fromUtf8(path);
    openedPaths << path;
    return openResult;
}

bool FakeDesktop::openUrl(const QUrl& url)
{
    opened << url.toString();
    return openResult;
}
