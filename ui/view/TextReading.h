#pragma once

#include "data/content/ContentIndexer.h"
#include "ui/view/CatalogueTask.h"

// Read the files' text: reads the text of every catalogued file into the index beside the
// catalogue, for the find box, behind a progress window with Cancel (the files are read on
// threads of their own: the window keeps painting, and a drive that does not answer holds up
// only its own files), then says what was read. Only files changed since they were last read are
// read again; the catalogue itself is not changed.
class TextReading final : public CatalogueTask {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextReading)

public:
    TextReading(Catalogue& catalogue, const Guard& guard, QString exeDir, Text text,
                QWidget* anchor);

    // The indexer, for tests (to hold a run where they want it).
    ContentIndexer& indexer() { return m_indexer; }

signals:
    // The index holds other text now.
    void textsChanged();

private:
    void flow() override;
    QList<ContentIndexer::Entry> entries() const;

    ContentIndexer m_indexer;
};
