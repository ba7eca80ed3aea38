/*
 * Runs one preview at a time off the window's thread. load() starts a generation and posts a read
 * to its drive queue. fileRead then turns the read's state into a signal, or hands the bytes to
 * openPdf, decodeImage or readText. Those run through compute on a one-thread pool, and what they
 * return runs back on the loader's thread. The shared atomics carry the current generation to the
 * threads, along with a count of pieces read, which lets the deadline tell a slow drive from one
 * that stopped. m_marksRound and m_drawing keep PDF pages drawn for an older find from being
 * shown.
 */
#include "ui/preview/PreviewLoader.h"

#include "data/content/ContentText.h"
#include "platform/system/DriveQueue.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPointer>
#include <QThreadPool>

namespace {

// Images are decoded no wider than shown, and never to more than this (a bomb of a PNG).
constexpr int ImageMegabytes = 256;

// A folder's type comes from its name alone. With no bytes read, only the extension is matched.
// Otherwise the first bytes read weigh in too.
QString mimeTypeOf(const QByteArray& path, const PreviewFile::Read& read)
{
    const QMimeDatabase mimes;
    if (read.folder)
        return mimes.mimeTypeForName(QStringLiteral("inode/directory")).name();
    const QString name = QFile::decodeName(path);
    // by its name and first bytes: the file is not opened again
    return read.bytes.isEmpty() ? mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name()
                                : mimes.mimeTypeForFileNameAndData(name, read.bytes).name();
}

// Takes the bytes by value so the QBuffer has its own array to point at.
QImage decode(QByteArray bytes, int width)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(ImageMegabytes);
    reader.setAutoTransform(true);
    // The size comes from the header; when a format gives none, the image is decoded at full size.
    const QSize size = reader.size();
    if (size.isValid() && size.width() > width && width > 0)
        reader.setScaledSize(
            size.scaled(width, size.height() * width / size.width() + 1, Qt::KeepAspectRatio));
    // An image over the allocation limit reads as a null QImage.
    return reader.read();
}

} // namespace

// The atomics are shared with lambdas that may outlive this object, so they are held by
// shared_ptr.
PreviewLoader::PreviewLoader(int deadlineMs, QObject* parent)
    : QObject(parent), m_pool(new QThreadPool(this)), m_drives(new DriveQueue(this)),
      m_latest(std::make_shared<std::atomic<quint64>>(0)),
      m_begun(std::make_shared<std::atomic<quint64>>(0)),
      m_signs(std::make_shared<std::atomic<int>>(0))
{
    // one drawing at a time: what was asked after waits, and is dropped if it is stale by then
    m_pool->setMaxThreadCount(1);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(deadlineMs);
    connect(&m_deadline, &QTimer::timeout, this, &PreviewLoader::deadlinePassed);
}

// stop() makes queued tasks return at once, clear() drops those not started, and waitForDone()
// waits for the one running, which may use `this`.
PreviewLoader::~PreviewLoader()
{
    stop();
    m_pool->clear();
    m_pool->waitForDone();
}

// The new value in m_latest is what every pending read and drawing compares its generation
// against.
void PreviewLoader::stop()
{
    m_latest->store(++m_generation);
    m_deadline.stop();
    m_pdf.reset();
    m_text.clear();
    m_drawing.clear();
}

void PreviewLoader::load(const QByteArray& path, int width, const QString& findText)
{
    stop();
    const quint64 generation = m_generation;
    m_path = path;
    m_kind = PreviewFile::kindOf(QFile::decodeName(path));
    m_width = width;
    m_findText = findText;
    // A fresh counter for each load keeps an older read, still running with the old counter, from
    // counting as life for this one.
    m_signs = std::make_shared<std::atomic<int>>(0);
    m_signsSeen = 0;
    m_deadline.start();
    m_drives->cancel(m_read); // if it has not started; else it ends as soon as it sees it is stale
    // The lambda holds copies of the shared atomics and a QPointer rather than `this`, since a
    // hung drive may keep it running after the loader is gone.
    m_read = m_drives->post(path,
                            [self = QPointer(this), latest = m_latest, signs = m_signs, generation,
                             path, kind = m_kind]() -> Then {
                                // Stale before it starts: the drive is never touched.
                                if (latest->load() != generation)
                                    return {};
                                const PreviewFile::Read read = PreviewFile::read(
                                    path, kind, [&] { return latest->load() == generation; },
                                    [&] { signs->fetch_add(1, std::memory_order_relaxed); });
                                // The result holds only a QPointer, so it does nothing if the
                                // loader has been destroyed by the time it runs.
                                return [self, generation, read] {
                                    if (self)
                                        self->fileRead(generation, read);
                                };
                            });
}

void PreviewLoader::fileRead(quint64 generation, const PreviewFile::Read& read)
{
    // A read may end after a newer load() began; its result is dropped here.
    if (generation != m_generation)
        return;
    // The drive has answered, so the not-answering deadline no longer applies.
    m_deadline.stop();
    using State = PreviewFile::Read::State;
    using Kind = PreviewFile::Kind;
    switch (read.state) {
    case State::Dropped:
        return;
    case State::Missing:
        emit missing();
        return;
    case State::Unreadable:
        emit unreadable(read.reason);
        return;
    case State::NotAFile:
    // Both show the file's facts; a TooLarge read still has its first bytes for the type.
    case State::TooLarge:
        showFacts(read);
        return;
    case State::Read:
        break;
    }
    if (m_kind == Kind::Pdf)
        openPdf(read.bytes);
    else if (m_kind == Kind::Image)
        decodeImage(read.bytes);
    else if (m_kind == Kind::Text || m_kind == Kind::Document)
        readText(read.bytes, read.size > read.bytes.size());
    else
        showFacts(read);
}

void PreviewLoader::showFacts(const PreviewFile::Read& read)
{
    Facts facts;
    facts.path = m_path;
    facts.folder = read.folder;
    // A NotAFile state leaves `file` false, so its size is not shown.
    facts.file = !read.folder && read.state != PreviewFile::Read::State::NotAFile;
    facts.size = read.size;
    facts.modified = read.modified;
    facts.mimeType = mimeTypeOf(m_path, read);
    emit factsRead(facts);
}

// The generation is taken at the call and checked twice: on the pool thread before `work` runs,
// and on this thread before its result runs.
void PreviewLoader::compute(std::function<Then()> work)
{
    const quint64 generation = m_generation;
    // Capturing `this` relies on the destructor clearing the pool and waiting for the running
    // task.
    m_pool->start([this, generation, latest = m_latest, work = std::move(work)] {
        if (latest->load() != generation)
            return; // dropped before it is drawn
        const Then then = work();
        // `this` waits for this thread before it goes; a call still queued then is dropped
        QMetaObject::invokeMethod(
            this,
            [this, generation, then] {
                if (generation == m_generation && then)
                    then();
            },
            Qt::QueuedConnection);
    });
}

// A PDF that will not open is shown by its facts. With no bytes in the Read, its type comes from
// its name alone.
void PreviewLoader::openPdf(QByteArray bytes)
{
    const QStringList words = TextMarks::wordsOf(m_findText);
    compute([this, bytes, words, width = m_width, begun = m_begun]() -> Then {
        begun->fetch_add(1);
        auto pdf = std::make_shared<PdfRenderer>();
        if (!pdf->load(bytes))
            return [this, size = bytes.size()] {
                PreviewFile::Read read;
                read.state = PreviewFile::Read::State::TooLarge; // shown as what it is
                read.size = size;
                showFacts(read);
            };
        QList<QSizeF> sizes;
        for (int page = 0; page < pdf->pageCount(); ++page)
            sizes << pdf->pageSize(page);
        // Page 0 is drawn together with the page sizes, so the window gets both in one go.
        const PdfRenderer::Page first = pdf->render(0, width, words);
        return [this, pdf, sizes, first] {
            // m_pdf is set only here, on the loader's thread, and drawPages reads it there too.
            m_pdf = pdf;
            emit pdfOpened(sizes);
            emit pageDrawn(0, first);
        };
    });
}

void PreviewLoader::drawPages(const QList<int>& pages, int width)
{
    if (!m_pdf)
        return;
    const QStringList words = TextMarks::wordsOf(m_findText);
    for (int page : pages) {
        // A page already queued is not asked for twice; setFindText empties this set so pages can
        // be asked for again with the new words.
        if (m_drawing.contains(page))
            continue;
        m_drawing.insert(page);
        compute([this, pdf = m_pdf, page, width, words, round = m_marksRound]() -> Then {
            const PdfRenderer::Page drawn = pdf->render(page, width, words);
            return [this, page, drawn, round] {
                m_drawing.remove(page);
                // A page drawn with the words of an older find is not shown.
                if (round == m_marksRound)
                    emit pageDrawn(page, drawn);
            };
        });
    }
}

void PreviewLoader::decodeImage(QByteArray bytes)
{
    compute([this, bytes, width = m_width, begun = m_begun]() -> Then {
        begun->fetch_add(1);
        const QImage image = decode(bytes, width);
        return [this, image] { emit imageRead(image); };
    });
}

void PreviewLoader::readText(QByteArray bytes, bool cut)
{
    const bool document = m_kind == PreviewFile::Kind::Document;
    // The content kind is worked out here from m_path, which a later load() may change before the
    // work runs.
    const ContentText::Kind kind = ContentText::kindOf(QFile::decodeName(m_path));
    compute([this, bytes, cut, document, kind, findText = m_findText, begun = m_begun]() -> Then {
        begun->fetch_add(1);
        const QString text =
            document ? ContentText::extract(bytes, kind) : PreviewFile::decodeStart(bytes, cut);
        const QList<TextMarks::Span> marks = TextMarks::find(text, findText);
        return [this, text, marks] {
            m_text = text;
            emit textRead(text, marks);
        };
    });
}

void PreviewLoader::setFindText(const QString& findText)
{
    // The same words change nothing: no round is counted and no pages are dropped.
    if (findText == m_findText)
        return;
    m_findText = findText;
    // Bumping the round makes every page drawing and marking still under way discard its result.
    ++m_marksRound;
    m_drawing.clear();
    // With no text shown, such as for a PDF, there is nothing to mark here; the PDF's pages are
    // asked for again by the view.
    if (m_text.isEmpty())
        return;
    compute([this, text = m_text, findText, round = m_marksRound]() -> Then {
        const QList<TextMarks::Span> marks = TextMarks::find(text, findText);
        return [this, marks, round] {
            if (round == m_marksRound)
                emit textMarked(marks);
        };
    });
}

void PreviewLoader::deadlinePassed()
{
    // The deadline runs for another period while pieces keep arriving. With 5000 ms and a piece
    // every 2 s it never fires. If no piece arrives for 5 s, notAnswering is emitted and the timer
    // stays stopped.
    const int signs = m_signs->load(std::memory_order_relaxed);
    if (signs != m_signsSeen) {
        m_signsSeen = signs;
        m_deadline.start();
        return;
    }
    emit notAnswering(m_path);
}
