/*
 * Reads the text of the catalogue's files into the content index. entries() lists each distinct
 * record path once, with the file to open. flow() starts ContentIndexer on that list behind a
 * progress window, waits in a local event loop for finished or failed, and reports the counts.
 * Cancel only calls cancel() on the indexer: flow() still waits for finished and then reports the
 * summary, which is marked cancelled.
 */
#include "ui/view/TextReading.h"

#include "data/AppError.h"
#include "data/content/ContentIndex.h"
#include "data/files/RecordFiles.h"
#include "data/records/Catalogue.h"
#include "platform/desktop/Desktop.h"
#include "ui/screen/Guard.h"

#include <QDir>
#include <QEventLoop>
#include <QSet>
#include <QWidget>
#include <optional>

TextReading::TextReading(Catalogue& catalogue, const Guard& guard, QString exeDir, Text text,
                         QWidget* anchor)
    : CatalogueTask(catalogue, guard, std::move(exeDir), std::move(text), anchor,
                    QStringLiteral("TextReading"))
{
}

// Each file once, by the path its records hold, opened as they open it.
QList<ContentIndexer::Entry> TextReading::entries() const
{
    const RecordFiles files = m_catalogue.recordFiles();
    const QByteArray base = QDir(m_exeDir).absolutePath().toUtf8();
    QSet<QByteArray> seen;
    QList<ContentIndexer::Entry> list;
    for (size_t i = 0; i < files.size(); ++i) {
        const QByteArrayView path = files.path(i);
        // Records with no file are skipped. Duplicates are found by the bytes the records hold,
        // not by the resolved file, so a relative and an absolute path to one file give two
        // entries.
        if (path.isEmpty())
            continue;
        const QByteArray key = path.toByteArray();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // The key is kept as the entry's name; the file to open is resolved against the
        // catalogue's absolute folder.
        list.append({QString::fromUtf8(key), absoluteFile(path, base)});
    }
    return list;
}

void TextReading::flow()
{
    using M = Messages::Id;
    const QString index = ContentIndex::fileFor(m_catalogue.fileName());
    std::unique_ptr<ProgressWindow> progress = m_desktop.progress(
        m_anchor->window(), {QStringLiteral("TextReadingProgress"), m_text(M::ReadingTexts),
                             m_text(M::CsvCancel), 0, m_progressDelayMs});
    std::optional<ContentIndexer::Summary> summary;
    std::optional<Messages::Bilingual> failure;
    QEventLoop loop;
    // Kept so the connections can be removed after the wait: the lambdas capture this call's
    // locals by reference.
    const auto connections = {
        connect(&m_indexer, &ContentIndexer::progress, this,
                [&progress](int done, int total) {
                    progress->setMaximum(total);
                    progress->setValue(done);
                }),
        connect(&m_indexer, &ContentIndexer::finished, this,
                [&](const ContentIndexer::Summary& s) {
                    summary = s;
                    loop.quit();
                }),
        connect(&m_indexer, &ContentIndexer::failed, this,
                [&](const Messages::Bilingual& reason) {
                    failure = reason;
                    loop.quit();
                }),
    };
    progress->onCanceled([this] { m_indexer.cancel(); });
    m_indexer.start(index, entries());
    // The loop is entered only while the indexer runs, so a start that is over at once does not
    // wait for a signal that will not come.
    if (m_indexer.isRunning())
        loop.exec();
    for (const QMetaObject::Connection& c : connections)
        disconnect(c);
    progress.reset(); // closed before anything is said
    if (failure)
        throw AppError(*failure);
    if (!summary)
        return;
    // Emitted also after a cancel, since part of the files may have been read into the index by
    // then.
    emit textsChanged();
    m_desktop.message(m_text(summary->cancelled ? M::ReadTextsCancelled : M::ReadTextsResult) +
                      QStringLiteral("\n\n") +
                      m_text(M::ReadTextsCounts)
                          .arg(summary->read)
                          .arg(summary->unchanged)
                          .arg(summary->missing)
                          .arg(summary->unreadable)
                          .arg(summary->notAnswering));
}
