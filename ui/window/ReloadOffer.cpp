/*
 * Registers offer() as the guard's answer to a change refused because the file changed elsewhere,
 * and clears it in the destructor so the guard never calls a destroyed object; offer() asks with
 * the file's native path and reloads only on Yes.
 */
#include "ui/window/ReloadOffer.h"

#include "data/records/Catalogue.h"
#include "i18n/Messages.h"
#include "platform/desktop/Desktop.h"
#include "ui/screen/Guard.h"

#include <QDir>

ReloadOffer::ReloadOffer(Catalogue& catalogue, Guard& guard, QObject* parent)
    : QObject(parent), m_catalogue(catalogue), m_guard(guard)
{
    m_guard.setChangedElsewhereAnswer([this] { offer(); });
}

ReloadOffer::~ReloadOffer()
{
    m_guard.setChangedElsewhereAnswer({});
}

void ReloadOffer::offer()
{
    const QString question = Messages::text(Messages::Id::ChangedElsewhere, m_guard.english())
                                 .arg(QDir::toNativeSeparators(m_catalogue.fileName()));
    if (m_guard.desktop().confirm(question))
        m_catalogue.reload();
}
