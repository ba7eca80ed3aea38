#pragma once

// What the corpus's office documents share: the zip package and the text of a paragraph in XML.
#include <QString>
#include <list>
#include <utility>

struct zip;

namespace ContentCorpus {

// One package: entries are kept in memory until close() writes them, in the order added.
class ZipWriter {
public:
    explicit ZipWriter(const QString& path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // `stored`: not compressed (the ODF "mimetype" entry, which comes first)
    void add(const QString& name, const QString& xml, bool stored = false);
    void add(const QString& name, const QByteArray& bytes, bool stored = false);
    // Writes the file; false when it or any entry failed.
    bool close();

private:
    struct zip* m_zip = nullptr;
    bool m_ok = false;
    std::list<QByteArray> m_kept;
};

extern const QString XmlHead;

// A paragraph cut inside its first word of four letters or more: the two parts go into runs of
// different formatting.
std::pair<QString, QString> splitInWord(const QString& paragraph);

// Text with tabs and line breaks as the elements `tab` and `lineBreak`, the rest escaped and put
// between `open` and `close`.
QString marked(const QString& text, const QString& open, const QString& close, const QString& tab,
               const QString& lineBreak);

} // namespace ContentCorpus
