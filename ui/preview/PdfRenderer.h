#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <memory>

namespace Poppler {
class Document;
}

// A PDF document held in memory, its pages drawn as images of a given width with the words of a
// find marked on them. Needs no window: the preview draws its pages with it on a worker thread,
// the benchmark times it. Not for two threads at once.
class PdfRenderer final {
    Q_DISABLE_COPY_MOVE(PdfRenderer)

public:
    struct Page {
        QImage image;
        QList<QRectF> marks; // where the find's words are, in the image's pixels
    };

    PdfRenderer();
    ~PdfRenderer();

    // False when the bytes are not a PDF it can draw (damaged, or locked by a password).
    bool load(const QByteArray& bytes);
    int pageCount() const;
    // In points (1/72 inch).
    QSizeF pageSize(int page) const;
    // The page drawn `width` pixels wide, every occurrence of each of `words` marked, whatever
    // its case and accents.
    Page render(int page, int width, const QStringList& words) const;

private:
    std::unique_ptr<Poppler::Document> m_document;
};
