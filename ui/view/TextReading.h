#pragma once

#include "data/content/ContentIndexer.h"
#include "i18n/Messages.h"

#include <QObject>
#include <functional>

class Catalogue;
class Desktop;
class Guard;
class QWidget;

// Read the files' text: reads the text of every catalogued file into the index beside the
// catalogue, for the find box, behind a progress window with Cancel (the files are read on
// threads of their own: the window keeps painting, and a drive that does not answer holds up
// only its own files), then says what was read. Only files changed since they were last read are
// read again; the catalogue itself is not changed.
class TextReading final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextReading)

public:
    using Text = std::function<QString(Messages::Id)>;
    // A relative path in a record is taken from `exeDir`, the catalogue's folder. Dialogs are
    // parented on `anchor`'s window.
    TextReading(Catalogue& catalogue, const Guard& guard, QString exeDir, Text text,
                QWidget* anchor);

    // The whole reading, failures shown in the application's error box.
    void run();

    // How long the reading goes on before its progress window appears.
    void setProgressDelay(int ms) { m_progressDelayMs = ms; }
    // The indexer, for tests (to hold a run where they want it).
    ContentIndexer& indexer() { return m_indexer; }

signals:
    // The index holds other text now.
    void textsChanged();

private:
    void flow();
    QList<ContentIndexer::Entry> entries() const;

    Catalogue& m_catalogue;
    const Guard& m_guard;
    Desktop& m_desktop;
    QString m_exeDir;
    Text m_text;
    QWidget* m_anchor;
    ContentIndexer m_indexer;
    int m_progressDelayMs = 500;
};
