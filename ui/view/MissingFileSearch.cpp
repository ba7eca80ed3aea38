/*
 * Runs Find missing files…. flow() asks for a folder, and search() runs MissingFiles::search on a
 * QThread over a copy of the records' files. Meanwhile a local event loop keeps the window
 * responsive behind a progress window. flow() then reports the counts and, on Yes, relinks the
 * records found once. The thread and the window share only a SearchState held through shared
 * pointers, so a cancelled thread that is still running keeps its state alive after search() has
 * returned. A folder that could not be read becomes an AppError.
 */
#include "ui/view/MissingFileSearch.h"

#include "data/AppError.h"
#include "data/records/Catalogue.h"
#include "platform/desktop/Desktop.h"
#include "ui/screen/Guard.h"

#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>

namespace {

// What the search's thread and the window share: the window asks it to stop, the thread tells
// how far it got and leaves its result. Either may be the last to hold it.
struct SearchState {
    // Set by the window on Cancel; the progress callback returns its negation, so from then on the
    // search gets false back at each report.
    std::atomic<bool> cancelled = false;
    std::atomic<qint64> filesSeen = 0;
    std::atomic<qint64> recordsDone = 0;
    std::atomic<qint64> records = 0;
    std::atomic<bool> ended = false;
    // Read only after ended is true, which the thread sets after writing this.
    MissingFiles::Result result; // written by the thread, read once it has ended
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

MissingFileSearch::MissingFileSearch(Catalogue& catalogue, const Guard& guard, QString exeDir,
                                     Text text, QWidget* anchor)
    : CatalogueTask(catalogue, guard, std::move(exeDir), std::move(text), anchor,
                    QStringLiteral("MissingFileSearch"))
{
}

QString MissingFileSearch::counted(Messages::Id id, int n) const
{
    return Messages::counted(m_text(id), n);
}

void MissingFileSearch::flow()
{
    // The dialog opens on the folder searched last, or on the catalogue's folder the first time.
    const std::optional<QString> folder =
        m_desktop.folderName(m_anchor->window(), m_lastFolder.isEmpty() ? m_exeDir : m_lastFolder);
    if (!folder)
        return;
    m_lastFolder = *folder;
    const std::optional<MissingFiles::Result> result = search(*folder);
    if (!result)
        return;
    using M = Messages::Id;
    // A non-empty error means the folder could not be read; it is thrown rather than reported as
    // nothing found.
    if (!result->error.isEmpty())
        throw AppError(m_text(M::FindMissingCannotRead).arg(native(*folder), result->error));
    if (result->missing == 0) {
        m_desktop.message(m_text(M::FindMissingNoneMissing));
        return;
    }
    const QString summary = m_text(M::FindMissingResult)
                                .arg(native(*folder), counted(M::FindMissingOnce, result->found),
                                     counted(M::FindMissingSeveral, result->ambiguous),
                                     counted(M::FindMissingNot, result->notFound));
    // With none found exactly once, only ambiguous and unfound files remain, so the summary is
    // shown with nothing offered to change.
    if (result->found == 0) {
        m_desktop.message(summary + u'\n' + m_text(M::NothingChanged));
        return;
    }
    if (!m_desktop.confirm(summary + u'\n' + m_text(M::FindMissingAsk)))
        return;
    m_catalogue.relink(result->changes);
    emit filesChanged();
}

std::optional<MissingFiles::Result> MissingFileSearch::search(const QString& folder)
{
    auto state = std::make_shared<SearchState>();
    // the records' files as they are now; the search keeps them for itself
    auto files = std::make_shared<const RecordFiles>(m_catalogue.recordFiles());
    QThread* thread =
        QThread::create([state, files, folder = folder.toUtf8(),
                         base = QDir(m_exeDir).absolutePath().toUtf8(), hold = m_beforeSearch] {
            if (hold)
                hold();
            state->result =
                MissingFiles::search(*files, folder, base, [&](const MissingFiles::Progress& p) {
                    state->filesSeen = p.filesSeen;
                    state->recordsDone = p.recordsDone;
                    state->records = p.records;
                    return !state->cancelled;
                });
            state->ended = true;
        });
    // A thread still held by a folder that does not answer ends by itself, later.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);

    const std::unique_ptr<ProgressWindow> progress = m_desktop.progress(
        m_anchor->window(), {QStringLiteral("FindMissingProgress"),
                             m_text(Messages::Id::FindMissingLooking).arg(native(folder)),
                             m_text(Messages::Id::CsvCancel), 0, m_progressDelayMs});
    // Polls the shared atomics every 100 ms; records stays 0 until the folder has been read, and
    // until then the bar is left as it was.
    QTimer tick; // the records looked at, once the folder is read
    connect(&tick, &QTimer::timeout, this, [&progress, state] {
        if (const qint64 records = state->records; records > 0) {
            progress->setMaximum(int(records));
            progress->setValue(int(state->recordsDone));
        }
    });

    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    progress->onCanceled([&loop] { loop.quit(); });
    tick.start(100);
    thread->start();
    loop.exec();
    // The loop quits either when the thread finishes or on Cancel. ended tells the two apart; if
    // the thread has not ended, cancelled is set so its next progress report gets false.
    if (progress->wasCanceled() || !state->ended) {
        state->cancelled = true;
        return std::nullopt;
    }
    // ended is only set after result is written, so the result is complete when it is moved out
    // here.
    return std::move(state->result);
}
