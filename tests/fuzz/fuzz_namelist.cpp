// libFuzzer target for the list-file reader: reading never fails, no name holds a line end or
// a zero byte, and what the program writes back reads as the same names.
#include "data/lists/NameListFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList names =
        NameListFile::parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QString& name : names)
        if (name.contains(u'\r') || name.contains(u'\n') || name.contains(QChar(0)))
            std::abort();
    if (NameListFile::parse(NameListFile::format(names)) != names)
        std::abort();
    return 0;
}
