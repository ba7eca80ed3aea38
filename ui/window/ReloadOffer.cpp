#include "ui/window/ReloadOffer.h"

#include "data/records/Catalogue.h"
#include "i18n/Messages.h"
#include "platform/desktop/Desktop.h"
#include "ui/screen/Guard.h"

#include <QDir>

ReloadOffer::ReloadOffer(Catalogue& catalogue, Desktop& desktop, std::function<bool()> english,
                         QObject* parent)
    : QObject(parent), m_catalogue(catalogue), m_desktop(desktop), m_english(std::move(english))
{
    setChangedElsewhereAnswer([this] { offer(); });
}

ReloadOffer::~ReloadOffer()
{
    setChangedElsewhereAnswer({});
}

void ReloadOffer::offer()
{
    const QString question = Messages::text(Messages::Id::ChangedElsewhere, m_english())
                                 .arg(QDir::toNativeSeparators(m_catalogue.fileName()));
    if (m_desktop.confirm(question))
        m_catalogue.reload();
}
