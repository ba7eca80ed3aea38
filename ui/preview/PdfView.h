#pragma once

#include "ui/preview/PdfRenderer.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QSet>
#include <QTimer>

// The pages of a PDF one below the other, as wide as the view, scrolled through. Only the pages
// in sight (and the next one) are drawn: it asks for them as they come into sight or the view's
// width changes, and forgets those far from sight.
class PdfView final : public QAbstractScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfView)

public:
    explicit PdfView(QWidget* parent = nullptr);

    // A new document, of pages of these sizes (in points); no page is drawn yet.
    void setPages(const QList<QSizeF>& sizes);
    int pageCount() const { return int(m_sizes.size()); }
    // The width pages are drawn at, in device pixels.
    int pageWidth() const;
    // A page drawn: shown at once (scaled, if drawn for another width).
    void setPage(int page, const PdfRenderer::Page& drawn);
    // The pages drawn are to be drawn again (the find's words changed); they stay until then.
    void redrawAll();
    // What shows of a page: its image (null when not drawn) and the words marked on it.
    QImage pageImage(int page) const { return m_drawn.value(page).image; }
    QList<QRectF> marksOn(int page) const { return m_drawn.value(page).marks; }

signals:
    // Pages in sight that are not drawn, or not at the width shown.
    void pagesWanted(const QList<int>& pages);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Drawn {
        QImage image;
        QList<QRectF> marks;
        bool stale = false;
    };
    static constexpr int Margin = 8; // around and between pages, in pixels

    int logicalWidth() const;
    // In logical pixels: where a page's top is, and how tall it is at the width shown.
    int height(int page) const;
    void layOut();
    QPair<int, int> inSight() const; // the first and the last page in sight
    void askForPages();

    QList<QSizeF> m_sizes;
    QList<int> m_tops;
    QHash<int, Drawn> m_drawn;
    QTimer m_settle; // after a resize, pages are asked for once the width settles
};
