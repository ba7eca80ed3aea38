#include "ui/main/MissingFileSearch.h"

#include "data/AppError.h"
#include "data/RecordStore.h"
#include "platform/Desktop.h"
#include "ui/main/Guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <limits>
#include <memory>

namespace {

// What the search's thread and the window share: the window asks it to stop, the thread tells
// how far it got and leaves its result. Either may be the last to hold it.
struct SearchState {
    std::atomic<bool> cancelled = false;
    std::atomic<qint64> filesSeen = 0;
    std::atomic<qint64> recordsDone = 0;
    std::atomic<qint64> records = 0;
    std::atomic<bool> ended = false;
    MissingFiles::Result result; // written by the thread, read once it has ended
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

MissingFileSearch::MissingFileSearch(RecordStore& store, Desktop& desktop, QString exeDir,
                                     Text text, QWidget* anchor)
    : QObject(anchor), m_store(store), m_desktop(desktop), m_exeDir(std::move(exeDir)),
      m_text(std::move(text)), m_anchor(anchor)
{
    setObjectName(QStringLiteral("MissingFileSearch"));
}

void MissingFileSearch::run()
{
    runGuarded(m_desktop, [this] { flow(); });
}

QString MissingFileSearch::counted(Messages::Id id, int n) const
{
    return Messages::counted(m_text(id), n);
}

void MissingFileSearch::flow()
{
    const std::optional<QString> folder =
        m_desktop.folderName(m_anchor->window(), m_lastFolder.isEmpty() ? m_exeDir : m_lastFolder);
    if (!folder)
        return;
    m_lastFolder = *folder;
    const std::optional<MissingFiles::Result> result = search(*folder);
    if (!result)
        return;
    using M = Messages::Id;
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
    if (result->found == 0) {
        m_desktop.message(summary + u'\n' + m_text(M::NothingChanged));
        return;
    }
    if (!m_desktop.confirm(summary + u'\n' + m_text(M::FindMissingAsk)))
        return;
    m_store.relink(result->changes);
    emit filesChanged();
}

std::optional<MissingFiles::Result> MissingFileSearch::search(const QString& folder)
{
    auto state = std::make_shared<SearchState>();
    // the records' files as they are now; the search looks at its own copy
    auto files = std::make_shared<const RecordFiles>(m_store.recordFiles());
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

    QProgressDialog progress(m_text(Messages::Id::FindMissingLooking).arg(native(folder)),
                             m_text(Messages::Id::CsvCancel), 0, 0, m_anchor->window());
    progress.setObjectName(QStringLiteral("FindMissingProgress"));
    progress.setWindowTitle(QCoreApplication::applicationName());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // shown by the timer below once the search lasts, never by the progress itself
    progress.setMinimumDuration(std::numeric_limits<int>::max());
    progress.hide();
    QTimer show;
    show.setSingleShot(true);
    connect(&show, &QTimer::timeout, &progress, &QProgressDialog::show);
    QTimer tick; // the records looked at, once the folder is read
    connect(&tick, &QTimer::timeout, &progress, [&progress, state] {
        if (const qint64 records = state->records; records > 0) {
            progress.setMaximum(int(records));
            progress.setValue(int(state->recordsDone));
        }
    });

    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    show.start(m_progressDelayMs);
    tick.start(100);
    thread->start();
    loop.exec();
    if (progress.wasCanceled() || !state->ended) {
        state->cancelled = true;
        return std::nullopt;
    }
    return std::move(state->result);
}
