#include "data/content/ContentText.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace ContentText {

Kind kindOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"txt")
        return Kind::PlainText;
    return Kind::None;
}

QString extract(const QByteArray& bytes, Kind kind)
{
    return kind == Kind::PlainText ? decodeText(bytes) : QString();
}

QString decodeText(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace ContentText
