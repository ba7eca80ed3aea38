/*
 * Holds one PDF in memory, loaded from bytes with Poppler. render() draws a page at a requested
 * pixel width and highlights every hit of the given words. A document that is locked or has no
 * pages is rejected and leaves nothing loaded.
 */
#include "ui/preview/PdfRenderer.h"

#include <QPainter>
#include <poppler-qt6.h>

namespace {

const QColor MarkColour(255, 200, 0, 110);

} // namespace

PdfRenderer::PdfRenderer() = default;

PdfRenderer::~PdfRenderer() = default;

bool PdfRenderer::load(const QByteArray& bytes)
{
    m_document = Poppler::Document::loadFromData(bytes);
    if (m_document && m_document->isLocked())
        m_document.reset();
    if (!m_document || m_document->numPages() < 1) {
        m_document.reset();
        return false;
    }
    m_document->setRenderHint(Poppler::Document::Antialiasing);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing);
    return true;
}

int PdfRenderer::pageCount() const
{
    return m_document ? m_document->numPages() : 0;
}

QSizeF PdfRenderer::pageSize(int page) const
{
    const std::unique_ptr<Poppler::Page> p = m_document ? m_document->page(page) : nullptr;
    return p ? p->pageSizeF() : QSizeF();
}

PdfRenderer::Page PdfRenderer::render(int page, int width, const QStringList& words) const
{
    const std::unique_ptr<Poppler::Page> p = m_document ? m_document->page(page) : nullptr;
    if (!p || width <= 0 || p->pageSizeF().width() <= 0)
        return {};
    // Page sizes are in points and Poppler renders at a dots-per-inch value, so 72 × scale dpi
    // gives exactly `width` pixels: a page 595 points wide drawn 1190 wide has scale 2, so 144
    // dpi.
    const double scale = width / p->pageSizeF().width(); // pixels a point
    Page drawn;
    drawn.image = p->renderToImage(72 * scale, 72 * scale);
    if (drawn.image.isNull())
        return {};
    const auto flags = Poppler::Page::IgnoreCase | Poppler::Page::IgnoreDiacritics;
    for (const QString& word : words)
        for (const QRectF& box : p->search(word, flags))
            drawn.marks << QRectF(box.topLeft() * scale, box.size() * scale);
    if (!drawn.marks.isEmpty()) {
        // The image is converted to a format with alpha before it is painted, so the translucent
        // mark blends with the page under it.
        drawn.image = drawn.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&drawn.image);
        for (const QRectF& mark : drawn.marks)
            painter.fillRect(mark, MarkColour);
    }
    return drawn;
}
