/*
 * Builds the benchmark's corpus of documents. Prose draws Italian-like words, lines and whole
 * documents from one seeded Mersenne Twister, planting the known words at random, and the
 * BenchCorpus constructor writes PDFs, DOCX, ODT and text files from them through ContentCorpus
 * into its temporary folder. With a fixed seed and a fixed order of draws, the same scale gives
 * the same documents on every run; any draw added or moved changes every document after it. all()
 * gives them back interleaved by kind.
 */
#include "bench/BenchChild.h"
#include "bench/BenchContent.h"
#include "bench/ContentCorpus.h"

#include <QDir>
#include <algorithm>
#include <random>

namespace {

// Text as letters and office papers read: mostly common words, some of them accented, and many
// names and terms met once or twice.
class Prose {
public:
    explicit Prose(quint32 seed) : m_rng(seed) {}

    QString word()
    {
        static const char* const common[] = {
            "il",         "la",       "di",         "che",      "per",       "non",
            "una",        "del",      "della",      "con",      "sono",      "nel",
            "anche",      "come",     "questo",     "pratica",  "ufficio",   "comune",
            "domanda",    "risposta", "documento",  "allegato", "oggetto",   "data",
            "protocollo", "firma",    "pagamento",  "fattura",  "contratto", "anno",
            "mese",       "giorno",   "richiesta",  "servizio", "gentile",   "cordiali",
            "saluti",     "più",      "già",        "così",     "è",         "società",
            "attività",   "qualità",  "università", "entità",   "verità",    "lunedì"};
        // Twenty letters; indices 0 to 19 leave out the terminating null.
        static const char letters[] = "abcdefghilmnoprstuvz";
        // Seven words in ten are common ones; the rest are 5 to 11 random letters, names and terms
        // met once.
        if (std::uniform_int_distribution<int>(0, 9)(m_rng) < 7)
            return QString::fromUtf8(
                common[std::uniform_int_distribution<int>(0, std::size(common) - 1)(m_rng)]);
        QString w;
        for (int i = std::uniform_int_distribution<int>(5, 11)(m_rng); i > 0; --i)
            w += QLatin1Char(letters[std::uniform_int_distribution<int>(0, 19)(m_rng)]);
        return w;
    }

    // `lines` lines of about a dozen words.
    QString lines(int lines)
    {
        QStringList out;
        for (int l = 0; l < lines; ++l) {
            QStringList line;
            for (int w = std::uniform_int_distribution<int>(8, 14)(m_rng); w > 0; --w)
                line << word();
            out << line.join(u' ');
        }
        return out.join(u'\n');
    }

    // The known words each document holds, drawn for it: "perché" and "città" in half of them,
    // "ragioneria" in two of five, "zuma" in one of five.
    QStringList known()
    {
        QStringList words;
        const auto draw = [&](double p) { return std::bernoulli_distribution(p)(m_rng); };
        if (draw(0.5))
            words << QStringLiteral("perché");
        if (draw(0.5))
            words << QStringLiteral("città");
        if (draw(0.4))
            words << QStringLiteral("ragioneria");
        if (draw(0.2))
            words << QStringLiteral("zuma");
        return words;
    }

    // `parts` pieces of text of `lines` lines each, the known words put in at random.
    QStringList document(int parts, int lines)
    {
        QStringList out;
        for (int i = 0; i < parts; ++i)
            out << this->lines(lines);
        for (const QString& w : known()) {
            // Several known words can land in the same part; `parts` must be at least 1 for this
            // range to be valid.
            QString& part = out[std::uniform_int_distribution<int>(0, parts - 1)(m_rng)];
            // The word goes after the first blank from the middle on: in "aa bb cc" (size 8) the
            // search starts at 4, finds the blank at 5, and gives "aa bb w cc"; with no such blank
            // it goes at the end.
            const qsizetype at = part.indexOf(u' ', part.size() / 2);
            part.insert(at < 0 ? part.size() : at, u' ' + w);
        }
        return out;
    }

    int pages() { return std::uniform_int_distribution<int>(1, 5)(m_rng); }

private:
    std::mt19937 m_rng;
};

// Turns a false from a writer into ChildFailed naming the file.
void check(bool written, const QString& path)
{
    if (!written)
        throw ChildFailed(QStringLiteral("cannot write %1").arg(path));
}

} // namespace

BenchCorpus::BenchCorpus(int scale)
{
    if (!m_dir.isValid())
        throw ChildFailed(QStringLiteral("cannot make a temporary folder"));
    const QDir dir(m_dir.path());
    Prose prose(20261214);
    // Integer division: scale 3 gives 666 PDFs.
    for (int i = 0; i < 2000 / scale; ++i) {
        pdfs << dir.filePath(QStringLiteral("lettera %1.pdf").arg(i));
        // The first PDF is always five pages long, so fivePages can be set to it.
        const int pages = i == 0 ? 5 : prose.pages();
        check(ContentCorpus::writePdf(pdfs.back(), prose.document(pages, 22)), pdfs.back());
    }
    fivePages = pdfs.front();
    for (int i = 0; i < 250 / scale; ++i) {
        docx << dir.filePath(QStringLiteral("relazione %1.docx").arg(i));
        check(ContentCorpus::writeDocx(docx.back(), prose.document(12, 5)), docx.back());
        odt << dir.filePath(QStringLiteral("verbale %1.odt").arg(i));
        check(ContentCorpus::writeOdt(odt.back(), prose.document(12, 5)), odt.back());
    }
    for (int i = 0; i < 500 / scale; ++i) {
        texts << dir.filePath(QStringLiteral("appunti %1.txt").arg(i));
        check(ContentCorpus::writeText(texts.back(), prose.document(20, 3).join(u'\n'),
                                       ContentCorpus::Encoding::Utf8),
              texts.back());
    }
}

QStringList BenchCorpus::all() const
{
    QStringList out;
    // Round-robin over the kinds: at scale 1 the list runs pdf 0, docx 0, odt 0, text 0, and so
    // on; past index 249 only PDFs and texts remain, past 499 only PDFs.
    const qsizetype most = std::max({pdfs.size(), docx.size(), odt.size(), texts.size()});
    for (qsizetype i = 0; i < most; ++i)
        for (const QStringList* kind : {&pdfs, &docx, &odt, &texts})
            if (i < kind->size())
                out << kind->at(i);
    return out;
}
