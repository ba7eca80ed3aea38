#pragma once

#include "data/files/MissingFiles.h"
#include "i18n/Messages.h"

#include <QObject>
#include <functional>
#include <optional>

class Desktop;
class Catalogue;
class Guard;
class QWidget;

// Find missing files…: asks for a folder, looks in it and in the folders below it for the files
// of the records whose file is missing (on a thread of its own, behind a progress window with
// Cancel: a folder on a network share may take long or not answer at all), says how many were
// found once, in several places and nowhere, and on Yes gives each record found once its file,
// in one transaction. Cancelled, it leaves everything as it was.
class MissingFileSearch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MissingFileSearch)

public:
    using Text = std::function<QString(Messages::Id)>;
    // A relative path in a record is taken from `exeDir`, the catalogue's folder. Dialogs are
    // parented on `anchor`'s window.
    // The search runs guarded by `guard`.
    MissingFileSearch(Catalogue& catalogue, const Guard& guard, QString exeDir, Text text,
                      QWidget* anchor);

    // The whole search, failures shown in the application's error box.
    void run();

    // How long the search goes on before its progress window appears.
    void setProgressDelay(int ms) { m_progressDelayMs = ms; }
    // Runs on the search's thread before it looks at anything (tests hold the search there).
    void setBeforeSearch(std::function<void()> hold) { m_beforeSearch = std::move(hold); }

signals:
    // Records now name other files.
    void filesChanged();

private:
    void flow();
    // The search's result; nothing when it was cancelled.
    std::optional<MissingFiles::Result> search(const QString& folder);
    QString counted(Messages::Id id, int n) const;

    Catalogue& m_catalogue;
    const Guard& m_guard;
    Desktop& m_desktop;
    QString m_exeDir;
    Text m_text;
    QWidget* m_anchor;
    QString m_lastFolder; // the folder searched last
    int m_progressDelayMs = 500;
    std::function<void()> m_beforeSearch;
};
