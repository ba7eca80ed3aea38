/*
 * Measures the content features against outside tools. measureIndexing runs the indexer into a
 * fresh index file, then again over the unchanged corpus, then times pdftotext and unzip reading
 * the same text. measurePreview times the preview drawing a PDF's first page against pdftoppm
 * drawing it at a matching resolution. measureContentFind links the corpus into a copy of a
 * catalogue and times the find with and without the index at indexFile, then the sqlite3 shell's
 * match in that index, so it needs the complete index that measureIndexing leaves. Each figure is
 * the median of `reps` runs, a wrong count or a failed step throws ChildFailed, and a missing tool
 * leaves its figures at 0.
 */
#include "bench/BenchContent.h"

#include "bench/BenchChild.h"
#include "bench/BenchData.h"
#include "data/content/ContentIndex.h"
#include "data/content/ContentIndexer.h"
#include "data/records/RecordStore.h"
#include "ui/preview/PdfRenderer.h"

#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <memory>
#include <sqlite3.h>

namespace {

// The tool's path; empty, and said, when it is not installed (its figures stay 0).
QString tool(const QString& name, const char* package)
{
    // findExecutable searches the PATH; an empty result is passed on, and every caller returns
    // early on it.
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        std::fprintf(stderr, "%s is not installed (Debian package %s): its figures are left out\n",
                     qPrintable(name), package);
    return path;
}

// Runs a tool to its end, its output read and dropped; ChildFailed when it fails.
void runTool(const QString& program, const QStringList& args)
{
    QProcess process;
    // The tool's warnings are thrown away, so only its exit tells whether it worked.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
    // Output is read as it arrives, so a tool with much to print never stalls on a full pipe; the
    // loop ends only once the process has stopped and nothing is left to read.
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        // No timeout: this returns false when the process ends, and the loop condition then sees
        // NotRunning.
        process.waitForReadyRead(-1);
        process.readAll();
    }
    // A crash or a nonzero exit throws, with the program, its arguments and Qt's error text.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw ChildFailed(QStringLiteral("%1 %2 failed: %3")
                              .arg(program, args.join(u' '), process.errorString()));
}

// One run of the indexer, from start to finished; ChildFailed when it cannot write the index.
ContentIndexer::Summary runIndexer(const QString& indexFile, const BenchCorpus& corpus)
{
    QList<ContentIndexer::Entry> entries;
    for (const QString& path : corpus.all())
        entries.append({path, QFile::encodeName(path)});
    ContentIndexer indexer;
    // start works in the background and reports through finished or failed; the local loop blocks
    // until either handler quits it.
    QEventLoop loop;
    ContentIndexer::Summary summary;
    QString failure;
    QObject::connect(&indexer, &ContentIndexer::finished, &loop,
                     [&](const ContentIndexer::Summary& s) {
                         summary = s;
                         loop.quit();
                     });
    QObject::connect(&indexer, &ContentIndexer::failed, &loop,
                     [&](const Messages::Bilingual& reason) {
                         failure = reason.english;
                         loop.quit();
                     });
    indexer.start(indexFile, entries);
    loop.exec();
    // A failure throws, so a half-built index never yields a time; on success the summary is the
    // one finished carried.
    if (!failure.isEmpty())
        throw ChildFailed(failure);
    return summary;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    // The whole file is read into memory, since the renderer loads bytes rather than a path.
    if (!file.open(QIODevice::ReadOnly))
        throw ChildFailed(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

// What the preview does to show a PDF: the file read, loaded, and its first page drawn at the
// preview's width (no find, so no words marked).
QImage firstPage(const QString& path)
{
    PdfRenderer pdf;
    if (!pdf.load(bytesOf(path)))
        throw ChildFailed(QStringLiteral("the preview cannot load %1").arg(path));
    return pdf.render(0, PreviewWidth, {}).image;
}

double pageWidthPoints(const QString& path)
{
    PdfRenderer pdf;
    // A PDF that does not load gives a width of 0.
    return pdf.load(bytesOf(path)) ? pdf.pageSize(0).width() : 0;
}

// The first records' files made the corpus's documents, in their order; how many.
int linkCorpus(const QString& catalogue, const BenchCorpus& corpus)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(catalogue).constData(), &db);
    // One transaction for every update, committed once.
    runSql(db, "BEGIN");
    sqlite3_stmt* set = nullptr;
    sqlite3_prepare_v2(db, "UPDATE records SET File = ? WHERE rowid = ?", -1, &set, nullptr);
    int linked = 0;
    const QStringList all = corpus.all();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QByteArray path = all[i].toUtf8();
        // The statement is reused for each path; reset before binding clears the previous step.
        sqlite3_reset(set);
        sqlite3_bind_text(set, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        // Corpus path i goes to rowid i + 1; a rowid with no record changes nothing, so with 3 000
        // documents and a catalogue of 1 000 records linked is 1 000.
        sqlite3_bind_int64(set, 2, i + 1);
        sqlite3_step(set);
        linked += sqlite3_changes(db);
    }
    sqlite3_finalize(set);
    // Failures of the updates show only at COMMIT; the file is closed before throwing.
    const bool ok = runSql(db, "COMMIT");
    sqlite3_close(db);
    if (!ok)
        throw ChildFailed(QStringLiteral("cannot link the documents from %1").arg(catalogue));
    return linked;
}

} // namespace

void measureIndexing(ContentFigures& f, const BenchCorpus& corpus, const QString& indexFile,
                     int reps)
{
    // Set first, so the indexer's figures count even when the tools below are missing.
    f.measured = true;
    f.pdfs = int(corpus.pdfs.size());
    f.documents = int(corpus.docx.size() + corpus.odt.size());
    f.texts = int(corpus.texts.size());
    const int total = f.pdfs + f.documents + f.texts;
    f.indexBuild = medianOf(reps, [&] {
        // Removing the index makes each repetition a first build.
        QFile::remove(indexFile);
        ContentIndexer::Summary summary;
        const double elapsed = seconds([&] { summary = runIndexer(indexFile, corpus); });
        // Every document must have been read, or the time would be that of a partial index.
        if (summary.read != total)
            throw ChildFailed(
                QStringLiteral("the indexer read %1 of %2 documents").arg(summary.read).arg(total));
        return elapsed;
    });
    f.indexAgain = medianOf(reps, [&] {
        ContentIndexer::Summary summary;
        const double elapsed = seconds([&] { summary = runIndexer(indexFile, corpus); });
        // The second run works over the index just built; every document must be found unchanged.
        if (summary.unchanged != total)
            throw ChildFailed(QStringLiteral("a second run found %1 of %2 documents unchanged")
                                  .arg(summary.unchanged)
                                  .arg(total));
        return elapsed;
    });
    const QString pdftotext = tool(QStringLiteral("pdftotext"), "poppler-utils");
    const QString unzip = tool(QStringLiteral("unzip"), "unzip");
    if (pdftotext.isEmpty() || unzip.isEmpty())
        return;
    f.pdftotextAll = medianOf(reps, [&] {
        return seconds([&] {
            for (const QString& pdf : corpus.pdfs)
                runTool(pdftotext, {pdf, QStringLiteral("-")});
            for (const QString& docx : corpus.docx)
                runTool(unzip, {QStringLiteral("-p"), docx, QStringLiteral("word/document.xml")});
            for (const QString& odt : corpus.odt)
                runTool(unzip, {QStringLiteral("-p"), odt, QStringLiteral("content.xml")});
        });
    });
}

void measurePreview(ContentFigures& f, const BenchCorpus& corpus, const QString& scratch, int reps)
{
    f.previewFirst = medianOf(reps, [&] {
        QImage image;
        const double elapsed = seconds([&] { image = firstPage(corpus.fivePages); });
        // A page of the wrong width is reported, not thrown, and its time still counts.
        if (image.width() != PreviewWidth)
            std::fprintf(stderr, "the preview drew a page %d pixels wide\n", image.width());
        return elapsed;
    });
    const QString pdftoppm = tool(QStringLiteral("pdftoppm"), "poppler-utils");
    if (pdftoppm.isEmpty())
        return;
    // the resolution at which the page is as wide as the preview draws it
    f.pdftoppmDpi = PreviewWidth * 72.0 / pageWidthPoints(corpus.fivePages);
    const QString out = scratch + QStringLiteral("/first");
    f.pdftoppmFirst = medianOf(reps, [&] {
        return seconds([&] {
            // Only page 1; -singlefile leaves the page number out of the name, so the image is
            // `out` plus ".png".
            runTool(pdftoppm, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                               QStringLiteral("1"), QStringLiteral("-r"),
                               QString::number(f.pdftoppmDpi, 'f', 4), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), corpus.fivePages, out});
        });
    });
    // The width pdftoppm actually drew is kept, to be compared with PreviewWidth.
    f.pdftoppmWidth = QImage(out + QStringLiteral(".png")).width();
    QFile::remove(out + QStringLiteral(".png"));
}

void measureContentFind(ContentFigures& f, const QString& catalogue, const QString& copy,
                        const BenchCorpus& corpus, const QString& indexFile, int reps)
{
    // QFile::copy does not overwrite, so a copy left by a previous run is removed first.
    QFile::remove(copy);
    if (!QFile::copy(catalogue, copy))
        throw ChildFailed(QStringLiteral("cannot copy %1").arg(catalogue));
    f.linked = linkCorpus(copy, corpus);
    {
        RecordStore store;
        store.open(copy);
        RecordView& view = store.view();
        const auto find = [&] {
            // Clearing the find outside the timing makes each timed find start from none;
            // waitForFind keeps the time running until the find has ended.
            view.setFindText({});
            return seconds([&] {
                view.setFindText(ContentFindText);
                view.waitForFind();
            });
        };
        // With a content search set, the find's words are also matched in the index; indexFile is
        // captured by value.
        view.setContentSearch([indexFile](const QStringList& words) {
            return ContentIndex::match(indexFile, words);
        });
        f.findContent = medianOf(reps, find);
        f.contentFound = view.count();
        // An empty function turns the index off, so the second figure is the find over the
        // records' fields alone.
        view.setContentSearch({});
        f.findWords = medianOf(reps, find);
        f.wordsFound = view.count();
        view.setFindText({});
    }
    QFile::remove(copy);
    // Two of the words occur only in the files' text, so a find with the index must find more
    // records; when it does not, the index was not used.
    if (f.contentFound <= f.wordsFound)
        throw ChildFailed(QStringLiteral("the find with the files' text found %1 records, "
                                         "without it %2")
                              .arg(f.contentFound)
                              .arg(f.wordsFound));
    const QString shell = tool(QStringLiteral("sqlite3"), "sqlite3");
    if (shell.isEmpty())
        return;
    QString sql;
    // One query per word, each a prefix match of the quoted word; "città" gives MATCH '"città"*'.
    for (const QString& word : ContentFindText.split(u' '))
        sql += QStringLiteral("SELECT count(*) FROM words WHERE words MATCH '\"%1\"*';").arg(word);
    f.ftsMatch = medianOf(reps, [&] {
        // Each repetition starts the shell anew, its start included, on the index opened
        // read-only.
        return seconds([&] { runTool(shell, {QStringLiteral("-readonly"), indexFile, sql}); });
    });
}
