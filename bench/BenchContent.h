#pragma once

// The catalogued files' text: the index built from a corpus of documents with known words, the
// find with the index, a PDF's first page shown; against poppler's tools, unzip and the sqlite3
// shell doing the same work, each a process of its own.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct ContentFigures {
    bool measured = false;
    int pdfs = 0, documents = 0, texts = 0; // the corpus: PDFs, DOCX and ODT, text files
    int linked = 0;                         // records whose file is one of the corpus
    // a first run of the indexer over the corpus, a second with nothing changed; pdftotext of
    // each PDF and unzip -p of each document's text part, one process after the other
    double indexBuild = 0, indexAgain = 0, pdftotextAll = 0;
    // the find of ContentFindText with the index and without it; the sqlite3 shell's match of
    // its words in the index, one query per word
    double findContent = 0, findWords = 0, ftsMatch = 0;
    int contentFound = 0, wordsFound = 0;
    // a five-page PDF's first page loaded and drawn at PreviewWidth pixels; pdftoppm drawing it
    // at the resolution that gives the same width
    double previewFirst = 0, pdftoppmFirst = 0, pdftoppmDpi = 0;
    int pdftoppmWidth = 0;
};

// The words the find looks for: the first planted in about 1 % of the notes and in some files'
// text, the others only in the files' text.
inline const QString ContentFindText = QStringLiteral("zuma città ragioneria");
inline constexpr int PreviewWidth = 800;

// Documents with known words in a folder of their own, removed with it: 2 000 PDFs of 1 to 5
// pages, 250 DOCX, 250 ODT and 500 text files, each kind divided by `scale`.
class BenchCorpus {
public:
    explicit BenchCorpus(int scale);
    // Every document, the kinds interleaved.
    QStringList all() const;
    QString folder() const { return m_dir.path(); }

    QStringList pdfs, docx, odt, texts;
    QString fivePages; // a PDF of five pages

private:
    QTemporaryDir m_dir;
};

// The indexer over the whole corpus into `indexFile` (made anew for each repetition), and the
// tools reading the same text. The index is left complete.
void measureIndexing(ContentFigures& f, const BenchCorpus& corpus, const QString& indexFile,
                     int reps);
// The first page of corpus.fivePages, ours and pdftoppm's (writing into `scratch`).
void measurePreview(ContentFigures& f, const BenchCorpus& corpus, const QString& scratch, int reps);
// The find over a copy of the catalogue at `catalogue` (made at `copy`) whose first records'
// files are the corpus, with the index at `indexFile`; and the sqlite3 shell's match in it.
void measureContentFind(ContentFigures& f, const QString& catalogue, const QString& copy,
                        const BenchCorpus& corpus, const QString& indexFile, int reps);
