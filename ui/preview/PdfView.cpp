/*
 * A scroll area that stacks a document's pages, each at the view's width and separated by Margin.
 * It keeps drawn images only for pages near sight. askForPages emits pagesWanted for visible
 * pages, plus one page ahead, that are missing, stale or drawn at another width, and the owner's
 * images come back through setPage. Scrolling asks at once. Resizing lays the pages out at once
 * but asks only after the settle timer's 100 ms of quiet.
 */
#include "ui/preview/PdfView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

PdfView::PdfView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("PreviewPages"));
    // always there, so that the pages' width does not change with the page count
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Dark);
    m_settle.setSingleShot(true);
    m_settle.setInterval(100);
    connect(&m_settle, &QTimer::timeout, this, &PdfView::askForPages);
}

void PdfView::setPages(const QList<QSizeF>& sizes)
{
    m_sizes = sizes;
    m_drawn.clear();
    layOut();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

int PdfView::logicalWidth() const
{
    // from the view's own width, which is set while it is hidden too (its viewport's is not)
    const int bar = verticalScrollBar()->sizeHint().width();
    // The scroll bar's width is always taken off, since the bar is always shown. The result is
    // never below 1.
    return std::max(1, width() - 2 * frameWidth() - bar - 2 * Margin);
}

int PdfView::pageWidth() const
{
    // In device pixels: a logical width of 600 at ratio 1.5 asks for 900-pixel images.
    return qRound(logicalWidth() * devicePixelRatioF());
}

int PdfView::height(int page) const
{
    const QSizeF size = m_sizes.value(page);
    const double width = logicalWidth();
    // The page's height at the logical width, keeping its shape: a 595×842 page at width 600 is
    // 849 high. An unknown size gives 0.
    return size.width() > 0 ? qRound(width * size.height() / size.width()) : 0;
}

void PdfView::layOut()
{
    m_tops.clear();
    int top = Margin;
    for (int page = 0; page < m_sizes.size(); ++page) {
        m_tops << top;
        top += height(page) + Margin;
    }
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    // The range lets the last page's bottom margin reach the viewport's bottom.
    verticalScrollBar()->setRange(0, std::max(0, top - viewport()->height()));
}

void PdfView::setPage(int page, const PdfRenderer::Page& drawn)
{
    // A page outside the current list is dropped.
    if (page < 0 || page >= m_sizes.size())
        return;
    m_drawn[page] = {drawn.image, drawn.marks, false};
    viewport()->update();
}

void PdfView::redrawAll()
{
    for (Drawn& d : m_drawn)
        d.stale = true;
    askForPages();
}

QPair<int, int> PdfView::inSight() const
{
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    int first = -1;
    int last = -1;
    for (int page = 0; page < m_tops.size(); ++page) {
        // A page counts as in sight when any part of it lies between the scroll position and the
        // viewport's bottom. With none in sight, first stays -1.
        if (m_tops[page] + height(page) < top || m_tops[page] > bottom)
            continue;
        if (first < 0)
            first = page;
        last = page;
    }
    return {first, last};
}

void PdfView::askForPages()
{
    const auto [first, last] = inSight();
    if (first < 0)
        return;
    // far from sight: forgotten (a page drawn is some megabytes)
    for (auto it = m_drawn.begin(); it != m_drawn.end();)
        it = it.key() < first - 2 || it.key() > last + 2 ? m_drawn.erase(it) : std::next(it);
    QList<int> wanted;
    const int width = pageWidth();
    // One page past the last in sight is also asked for, but never past the final page.
    for (int page = first; page <= std::min(last + 1, int(m_sizes.size()) - 1); ++page) {
        const auto it = m_drawn.constFind(page);
        if (it == m_drawn.cend() || it->stale || it->image.width() != width)
            wanted << page;
    }
    if (!wanted.isEmpty())
        emit pagesWanted(wanted);
}

void PdfView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int scrolled = verticalScrollBar()->value();
    const int width = logicalWidth();
    for (int page = 0; page < m_tops.size(); ++page) {
        const QRect place(Margin, m_tops[page] - scrolled, width, height(page));
        if (!place.intersects(event->rect()))
            continue;
        const auto it = m_drawn.constFind(page);
        if (it == m_drawn.cend())
            painter.fillRect(place, Qt::white);
        else
            painter.drawImage(place, it->image);
    }
}

void PdfView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layOut();
    // Restarted on every resize, so a drag asks for pages only once it stops.
    m_settle.start();
}

void PdfView::scrollContentsBy(int, int)
{
    // The scroll offsets are ignored: the whole viewport is repainted from the bar's value.
    viewport()->update();
    askForPages();
}
