#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one failure type of the program: carries the text the user is shown.
class AppError final : public std::exception {
public:
    explicit AppError(QString text) : m_text(std::move(text)), m_what(m_text.toUtf8()) {}
    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_text;
    QByteArray m_what;
};
