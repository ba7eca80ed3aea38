#include "ui/screen/Guard.h"

QString errorBoxText(QString text)
{
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    return text;
}

namespace {

std::function<void()>& changedElsewhereAnswer()
{
    static std::function<void()> answer;
    return answer;
}

std::function<bool()>& errorLanguage()
{
    static std::function<bool()> english;
    return english;
}

} // namespace

void setChangedElsewhereAnswer(std::function<void()> answer)
{
    changedElsewhereAnswer() = std::move(answer);
}

void setErrorLanguage(std::function<bool()> english)
{
    errorLanguage() = std::move(english);
}

bool errorsInEnglish()
{
    return !errorLanguage() || errorLanguage()();
}

bool answeredAsChangedElsewhere(Desktop& desktop, const AppError& e)
{
    if (e.kind() != AppError::Kind::ChangedElsewhere || !changedElsewhereAnswer())
        return false;
    const std::function<void()> answer = changedElsewhereAnswer();
    runGuarded(desktop, answer);
    return true;
}
