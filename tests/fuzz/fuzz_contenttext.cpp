// libFuzzer target for the readers written by hand: RTF and the office documents' XML parts
// (which the zip packages hand over as they are). The first byte picks the reader; reading must
// neither crash nor run past the input.
#include "data/content/ContentText.h"
#include "data/content/ContentXml.h"

#include <cstdint>

using ContentText::Formats::XmlWords;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 6) {
    case 0:
        ContentText::extract("{\\rtf1" + bytes, ContentText::Kind::Rtf);
        break;
    case 1:
        XmlWords::wordprocessing().of(bytes);
        break;
    case 2:
        XmlWords::spreadsheet().of(bytes);
        break;
    case 3:
        XmlWords::drawing().of(bytes);
        break;
    case 4:
        XmlWords::openDocument().of(bytes);
        break;
    default:
        ContentText::decodeText(bytes);
        break;
    }
    return 0;
}
