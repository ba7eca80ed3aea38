#pragma once

#include "i18n/Messages.h"

#include <QByteArray>
#include <QString>
#include <exception>

// The one failure type of the program: carries the text the user is shown, in both languages,
// for whoever shows it to pick the one of the moment.
class AppError final : public std::exception {
public:
    // Most failures are only reported. A change refused because another program changed the
    // catalogue since it was read can be tried again once the catalogue is read again.
    enum class Kind { Failure, ChangedElsewhere };

    // A text already in the language of the moment (the window's own), the same in both.
    explicit AppError(const QString& text, Kind kind = Kind::Failure)
        : AppError(Messages::asIs(text), kind)
    {
    }
    explicit AppError(Messages::Bilingual message, Kind kind = Kind::Failure)
        : m_message(std::move(message)), m_what(m_message.english.toUtf8()), m_kind(kind)
    {
    }
    // The English text.
    const QString& text() const noexcept { return m_message.english; }
    const QString& text(bool english) const noexcept { return m_message.in(english); }
    const Messages::Bilingual& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }
    Kind kind() const noexcept { return m_kind; }

private:
    Messages::Bilingual m_message;
    QByteArray m_what;
    Kind m_kind;
};
