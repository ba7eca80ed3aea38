#pragma once

#include "i18n/Messages.h"

#include <QObject>
#include <QString>
#include <functional>

class Catalogue;
class Desktop;
class Guard;
class QWidget;

// Work the view screen's menu runs over the whole catalogue, behind a progress window with
// Cancel, then says what it did: what every such piece of work needs, and how it is started.
class CatalogueTask : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogueTask)

public:
    using Text = std::function<QString(Messages::Id)>;

    // The whole work, failures shown in the application's error box.
    void run();
    // How long the work goes on before its progress window appears.
    void setProgressDelay(int ms) { m_progressDelayMs = ms; }

protected:
    // A relative path in a record is taken from `exeDir`, the catalogue's folder. Dialogs are
    // parented on `anchor`'s window. `name` is the object's name.
    CatalogueTask(Catalogue& catalogue, const Guard& guard, QString exeDir, Text text,
                  QWidget* anchor, const QString& name);

    // The work itself, run guarded.
    virtual void flow() = 0;

    Catalogue& m_catalogue;
    const Guard& m_guard;
    Desktop& m_desktop;
    QString m_exeDir;
    Text m_text;
    QWidget* m_anchor;
    int m_progressDelayMs = 500;
};
