#include "FakeDesktop.h"

#include <QGuiApplication>

void FakeDesktop::message(const QString& text)
{
    boxes.append({Kind::Message, QGuiApplication::applicationDisplayName(), text});
}

void FakeDesktop::errorMessage(const QString& text)
{
    boxes.append({Kind::Error, QStringLiteral("Error"), text});
}

void FakeDesktop::applicationError(const QString& text)
{
    boxes.append({Kind::AppError, QGuiApplication::applicationDisplayName(), text});
}

std::optional<QString> FakeDesktop::openFileName(QWidget*, const QString& start)
{
    dialogStarts << start;
    return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.dequeue();
}

bool FakeDesktop::openPath(const QString& path)
{
    opened << path;
    return openResult;
}

bool FakeDesktop::openUrl(const QUrl& url)
{
    opened << url.toString();
    return openResult;
}
