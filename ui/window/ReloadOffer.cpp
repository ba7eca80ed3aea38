#include "ui/window/ReloadOffer.h"

#include "data/records/RecordStore.h"
#include "i18n/Messages.h"
#include "platform/desktop/Desktop.h"
#include "ui/screen/Guard.h"

#include <QDir>

ReloadOffer::ReloadOffer(RecordStore& store, Guard& guard, QObject* parent)
    : QObject(parent), m_store(store), m_guard(guard)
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
                                 .arg(QDir::toNativeSeparators(m_store.fileName()));
    if (m_guard.desktop().confirm(question))
        m_store.reload();
}
