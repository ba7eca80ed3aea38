// A PDF's text layer, through poppler. Poppler keeps its global state behind its own lock
// (GlobalParamsIniter), so different documents may be read on different threads at once; one
// document is only ever used by the thread that loaded it here.
#include "data/content/ContentFormats.h"

#include <QVariant>
#include <mutex>
#include <poppler-qt6.h>

namespace ContentText::Formats {

namespace {

// Poppler reports what it finds wrong in a damaged file through qDebug: a damaged file is
// expected here and said by the empty text, so those reports go nowhere.
void quietPoppler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
    });
}

} // namespace

QString pdf(const QByteArray& bytes)
{
    quietPoppler();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked())
        return {};
    QStringList pages;
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        pages << (page ? page->text(QRectF()) : QString());
    }
    return pages.join(u'\n').trimmed();
}

} // namespace ContentText::Formats
