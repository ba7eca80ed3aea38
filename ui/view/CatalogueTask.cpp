/*
 * The task is a child of `anchor`, so it is deleted with it.
 */
#include "ui/view/CatalogueTask.h"

#include "ui/screen/Guard.h"

#include <QWidget>

CatalogueTask::CatalogueTask(Catalogue& catalogue, const Guard& guard, QString exeDir, Text text,
                             QWidget* anchor, const QString& name)
    : QObject(anchor), m_catalogue(catalogue), m_guard(guard), m_desktop(guard.desktop()),
      m_exeDir(std::move(exeDir)), m_text(std::move(text)), m_anchor(anchor)
{
    setObjectName(name);
}

void CatalogueTask::run()
{
    // Any failure in flow ends the work and is shown in the error box rather than leaving run.
    m_guard.run([this] { flow(); });
}
