#pragma once

#include "data/files/MissingFiles.h"
#include "ui/view/CatalogueTask.h"

#include <functional>
#include <optional>

// Find missing files…: asks for a folder, looks in it and in the folders below it for the files
// of the records whose file is missing (on a thread of its own, behind a progress window with
// Cancel: a folder on a network share may take long or not answer at all), says how many were
// found once, in several places and nowhere, and on Yes gives each record found once its file,
// in one transaction. Cancelled, it leaves everything as it was.
class MissingFileSearch final : public CatalogueTask {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MissingFileSearch)

public:
    MissingFileSearch(Catalogue& catalogue, const Guard& guard, QString exeDir, Text text,
                      QWidget* anchor);

    // Runs on the search's thread before it looks at anything (tests hold the search there).
    void setBeforeSearch(std::function<void()> hold) { m_beforeSearch = std::move(hold); }

signals:
    // Records now name other files.
    void filesChanged();

private:
    void flow() override;
    // The search's result; nothing when it was cancelled.
    std::optional<MissingFiles::Result> search(const QString& folder);
    QString counted(Messages::Id id, int n) const;

    QString m_lastFolder; // the folder searched last
    std::function<void()> m_beforeSearch;
};
