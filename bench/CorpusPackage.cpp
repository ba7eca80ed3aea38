/*
 * Writes zip packages through libzip and turns a paragraph's text into XML runs for the corpus's
 * office documents. ZipWriter opens the file when it is built, add() hands each entry's bytes to
 * libzip, and close() writes the archive; until close succeeds, the destructor discards
 * everything. Any failure clears m_ok, after which add() does nothing and close() returns false.
 * splitInWord and marked are plain functions with no shared state.
 */
#include "bench/CorpusPackage.h"

#include <QFile>
#include <QRegularExpression>
#include <zip.h>

namespace ContentCorpus {

ZipWriter::ZipWriter(const QString& path)
{
    int error = 0;
    // ZIP_TRUNCATE empties a file already at the path; a failed open leaves m_ok false, so every
    // later call does nothing.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    m_ok = m_zip != nullptr;
}

ZipWriter::~ZipWriter()
{
    if (m_zip)
        zip_discard(m_zip);
}

void ZipWriter::add(const QString& name, const QString& xml, bool stored)
{
    add(name, xml.toUtf8(), stored);
}

void ZipWriter::add(const QString& name, const QByteArray& bytes, bool stored)
{
    if (!m_ok)
        return;
    // libzip reads a buffer source only when the archive is written, so the bytes are kept here
    // until then; a std::list never moves its elements, so each buffer keeps its address as more
    // are added.
    const QByteArray& data = m_kept.emplace_back(bytes);
    zip_source_t* source = zip_source_buffer(m_zip, data.constData(), data.size(), 0);
    const zip_int64_t index =
        source ? zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        // A source that was not added still belongs to this code and is freed here.
        zip_source_free(source);
        m_ok = false;
    } else if (stored) {
        m_ok = zip_set_file_compression(m_zip, index, ZIP_CM_STORE, 0) == 0;
    }
}

bool ZipWriter::close()
{
    // The handle is cleared only on success; otherwise the destructor discards it and no file is
    // written.
    if (!m_ok || zip_close(m_zip) != 0)
        return false;
    m_zip = nullptr;
    return true;
}

const QString XmlHead =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");

std::pair<QString, QString> splitInWord(const QString& paragraph)
{
    static const QRegularExpression word(QStringLiteral("\\w{4,}"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = word.match(paragraph);
    if (!m.hasMatch())
        return {paragraph, {}};
    // The cut falls in the middle of the word: in "the quick fox" the match "quick" starts at 4
    // with length 5, so the cut is 6, giving "the qu" and "ick fox".
    const qsizetype cut = m.capturedStart() + m.capturedLength() / 2;
    return {paragraph.left(cut), paragraph.mid(cut)};
}

QString marked(const QString& text, const QString& open, const QString& close, const QString& tab,
               const QString& lineBreak)
{
    QString out;
    QString piece;
    // An empty piece adds nothing, so "a\t\tb" gives open, a, close, tab, tab, open, b, close,
    // with no empty run between the tabs.
    auto flush = [&] {
        if (!piece.isEmpty())
            out += open + piece.toHtmlEscaped() + close;
        piece.clear();
    };
    for (const QChar c : text) {
        if (c == u'\t' || c == u'\n') {
            flush();
            out += c == u'\t' ? tab : lineBreak;
        } else {
            piece += c;
        }
    }
    flush();
    return out;
}

} // namespace ContentCorpus
