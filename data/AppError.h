#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one failure type of the program: carries the text the user is shown.
class AppError final : public std::exception {
public:
    // Most failures are only reported. A change refused because another program changed the
    // catalogue since it was read can be tried again once the catalogue is read again.
    enum class Kind { Failure, ChangedElsewhere };

    explicit AppError(QString text, Kind kind = Kind::Failure)
        : m_text(std::move(text)), m_what(m_text.toUtf8()), m_kind(kind)
    {
    }
    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }
    Kind kind() const noexcept { return m_kind; }

private:
    QString m_text;
    QByteArray m_what;
    Kind m_kind;
};
