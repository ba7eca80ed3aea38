#pragma once

#include "ui/preview/PdfRenderer.h"
#include "ui/preview/PreviewFile.h"
#include "ui/preview/TextMarks.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <atomic>
#include <memory>

class DriveQueue;
class QThreadPool;

// Makes the preview of one file at a time, away from the window's thread: the file is read
// through a drive queue of its own (a drive that does not answer holds up nothing else), and
// drawn or decoded on a thread of its own. Each load() starts a new generation: work for an
// older one is dropped wherever it is, before it reads or draws, and what it found is never
// shown, so moving quickly through the records draws only the file they stop on.
class PreviewLoader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewLoader)

public:
    struct Facts {
        QByteArray path;
        bool folder = false;
        bool file = false; // an ordinary file, whose size is known
        qint64 size = 0;
        QDateTime modified;
        QString mimeType;
    };

    // A drive that gives no sign of life for `deadlineMs` while a file is read is said not to
    // answer.
    explicit PreviewLoader(int deadlineMs, QObject* parent = nullptr);
    // Waits for a drawing under way (never for a drive).
    ~PreviewLoader() override;

    // The preview of the file at `path` (bytes, absolute), `width` device pixels wide, the words
    // of `findText` marked; what was asked before is dropped.
    void load(const QByteArray& path, int width, const QString& findText);
    // Drops what was asked.
    void stop();
    // Draws pages of the PDF shown.
    void drawPages(const QList<int>& pages, int width);
    // The words of a new find: marked in the text shown, and on the PDF pages drawn from now
    // on (those drawn before are to be asked for again).
    void setFindText(const QString& findText);
    // How many files' previews were begun (read, then drawn or decoded): for the tests.
    quint64 previewsBegun() const { return m_begun->load(); }

signals:
    void pdfOpened(const QList<QSizeF>& pageSizes);
    void pageDrawn(int page, const PdfRenderer::Page& drawn);
    void imageRead(const QImage& image);
    void textRead(const QString& text, const QList<TextMarks::Span>& marks);
    void textMarked(const QList<TextMarks::Span>& marks);
    void factsRead(const PreviewLoader::Facts& facts);
    void missing();
    void unreadable(const QString& reason);
    void notAnswering(const QByteArray& path);

private:
    using Then = std::function<void()>;
    void fileRead(quint64 generation, const PreviewFile::Read& read);
    void showFacts(const PreviewFile::Read& read);
    // Runs `work` on the drawing thread unless its generation is over by then; what it returns
    // runs here, unless the generation is over by then.
    void compute(std::function<Then()> work);
    void openPdf(QByteArray bytes);
    void decodeImage(QByteArray bytes);
    void readText(QByteArray bytes, bool cut);
    void deadlinePassed();

    QThreadPool* m_pool;
    DriveQueue* m_drives;
    QTimer m_deadline;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<quint64>> m_latest; // the generation the threads see
    std::shared_ptr<std::atomic<quint64>> m_begun;
    quint64 m_read = 0;                        // the read in the drive queue
    std::shared_ptr<std::atomic<int>> m_signs; // signs of life of the read under way
    int m_signsSeen = 0;
    QByteArray m_path;
    PreviewFile::Kind m_kind = PreviewFile::Kind::Other;
    int m_width = 0;
    QString m_findText;
    std::shared_ptr<PdfRenderer> m_pdf; // the PDF shown, drawn only on the drawing thread
    QString m_text;                     // the text shown
    QSet<int> m_drawing;                // pages asked for and not drawn yet
    quint64 m_marksRound = 0;           // find texts set so far
};
