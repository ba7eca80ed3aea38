/*
 * Holds the error box's closing full stop and how a refusal because the catalogue changed
 * elsewhere is answered.
 */
#include "ui/screen/Guard.h"

#include "data/store/Language.h"

QString errorBoxText(QString text)
{
    // The comparison is in UTF-16 order: "Not found" becomes "Not found.", while text ending in
    // "!" or ")" (below '.') is left as it is.
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    return text;
}

Guard::Guard(Desktop& desktop, const Language& language) : m_desktop(desktop), m_language(language)
{
}

bool Guard::english() const
{
    return m_language.english();
}

void Guard::setChangedElsewhereAnswer(std::function<void()> answer)
{
    m_changedElsewhere = std::move(answer);
}

bool Guard::answeredAsChangedElsewhere(const AppError& e) const
{
    if (e.kind() != AppError::Kind::ChangedElsewhere || !m_changedElsewhere)
        return false;
    // The copy keeps the answer alive even if it replaces itself while it runs.
    const std::function<void()> answer = m_changedElsewhere;
    run(answer);
    return true;
}
