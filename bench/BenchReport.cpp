/*
 * Turns the figures of each catalogue size into one flat JSON object and prints them to standard
 * output as a table, ratio lines and per-topic sections. print is the entry point: it writes the
 * main table, the target ratios and the growth between sizes, then hands on to printRelink (which
 * in turn calls printMissing), printCsv and printContent. Each printer opens its own QTextStream
 * on stdout, so a stream is flushed before the next printer writes, and the text keeps the order
 * of the calls. Every ratio is printed next to its target in parentheses, and a ratio whose
 * divisor is zero prints as zero.
 */
#include "bench/BenchReport.h"

#include "bench/BenchData.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

// The files' text; none when it was not measured.
void addContent(QJsonObject& json, const ContentFigures& c)
{
    // When the file contents were not measured, none of the content keys appear in the JSON at
    // all, rather than appearing as zeros.
    if (!c.measured)
        return;
    // The content keys are built as an object of their own and then merged. None of them matches a
    // key written by toJson, so the merge adds keys and never replaces one.
    const QJsonObject figures{{"content_pdfs", c.pdfs},
                              {"content_documents", c.documents},
                              {"content_texts", c.texts},
                              {"content_linked", c.linked},
                              {"index_build", c.indexBuild},
                              {"index_again", c.indexAgain},
                              {"pdftotext_all", c.pdftotextAll},
                              {"find_content", c.findContent},
                              {"find_content_found", c.contentFound},
                              {"find_words", c.findWords},
                              {"find_words_found", c.wordsFound},
                              {"fts_match", c.ftsMatch},
                              {"preview_first", c.previewFirst},
                              {"pdftoppm_first", c.pdftoppmFirst},
                              {"pdftoppm_dpi", c.pdftoppmDpi},
                              {"pdftoppm_width", c.pdftoppmWidth}};
    for (auto it = figures.begin(); it != figures.end(); ++it)
        json.insert(it.key(), it.value());
}

} // namespace

// Several keys differ from the member names they carry: noteLong becomes long_note, noteWide
// becomes note_65000, relinked becomes relink_records, and the CSV members lose their Csv suffix.
QJsonObject toJson(const Figures& f)
{
    QJsonObject json{{"n", f.n},
                     {"file_size", f.fileSize},
                     {"load", f.load},
                     {"sqlite_sorted_scan", f.sqliteSortedScan},
                     {"store_one", f.storeOne},
                     {"sqlite_insert_one", f.sqliteInsertOne},
                     {"delete_one", f.deleteOne},
                     {"sqlite_delete_one", f.sqliteDeleteOne},
                     {"filter", f.filter},
                     {"window", f.window},
                     {"long_note", f.noteLong},
                     {"note_65000", f.noteWide},
                     {"find", f.find},
                     {"find_none", f.findNone},
                     {"sqlite_like", f.sqliteLike},
                     {"find_found", f.found},
                     {"sqlite_like_found", f.likeFound},
                     {"rss", f.rss},
                     {"peak_rss", f.peakRss},
                     {"relink", f.relink},
                     {"relink_records", f.relinked},
                     {"relink_all_records", f.relinkedAll},
                     {"relink_all", f.relinkAll},
                     {"sqlite_relink_all", f.sqliteRelinkAll},
                     {"rss_before_moves", f.rssBeforeMoves},
                     {"rss_after_moves", f.rssAfterMoves},
                     {"find_missing", f.findMissing},
                     {"find_missing_search", f.findMissingSearch},
                     {"find_missing_relink", f.findMissingRelink},
                     {"sqlite_find_missing_relink", f.sqliteFindMissingRelink},
                     {"find_tree", f.findTree},
                     {"find_records", f.findRecords},
                     {"find_missing_tree_files", f.treeFiles},
                     {"find_missing_found", f.missingFound},
                     {"find_missing_ambiguous", f.missingAmbiguous},
                     {"find_missing_not_found", f.missingNotFound},
                     {"export", f.csv.exportCsv},
                     {"sqlite_export", f.csv.sqliteExport},
                     {"import", f.csv.importCsv},
                     {"sqlite_import", f.csv.sqliteImport}};
    // The content keys go in last and only when measured, so a reader of the JSON must allow for
    // them to be absent.
    addContent(json, f.content);
    return json;
}

namespace {

// Seconds to milliseconds with one decimal: for example, 0.01234 s gives "12.3".
QString ms(double seconds)
{
    return QString::number(seconds * 1000, 'f', 1);
}

// A figure against another, as the targets are written.
QString r(double a, double b)
{
    // Returns a / b with three decimals. When b is not positive it prints 0 rather than infinity
    // or NaN, so a yardstick that is missing or zero shows "0.000". For example, a = 0.015 and b =
    // 0.010 gives "1.500".
    return QString::number(b > 0 ? a / b : 0, 'f', 3);
}

// The CSV figures, and their ratios to the sqlite3 shell's.
} // namespace

// Sizes whose CSV figures were not measured are skipped entirely, so this section may list fewer
// sizes than the table, or none at all.
void printCsv(const std::vector<Figures>& all)
{
    QTextStream out(stdout);
    for (const Figures& f : all) {
        if (!f.csv.measured)
            continue;
        out << QStringLiteral("N=%1: export %2 ms, sqlite_export %3 ms, import %4 ms, "
                              "sqlite_import %5 ms; export/sqlite_export %6 (<=1.0)  "
                              "import/sqlite_import %7 (<=1.5)\n")
                   .arg(f.n)
                   .arg(ms(f.csv.exportCsv), ms(f.csv.sqliteExport), ms(f.csv.importCsv),
                        ms(f.csv.sqliteImport), r(f.csv.exportCsv, f.csv.sqliteExport),
                        r(f.csv.importCsv, f.csv.sqliteImport));
    }
}

// Makes two passes over the sizes: first the raw relinking times with their record counts, then
// the ratios against their targets. Memory is printed in MB of 1 << 20 bytes.
void printRelink(const std::vector<Figures>& all)
{
    QTextStream out(stdout);
    out << "\nrelinking a moved folder (count, then change), ms:\n";
    for (const Figures& f : all)
        out << QStringLiteral("N=%1: relink %2 (%3 records)  relink_all %4 (%5 records)  "
                              "sqlite_relink_all %6 (SQLite's own UPDATE of them)\n")
                   .arg(f.n)
                   .arg(ms(f.relink))
                   .arg(f.relinked)
                   .arg(ms(f.relinkAll))
                   .arg(f.relinkedAll)
                   .arg(ms(f.sqliteRelinkAll));
    for (const Figures& f : all)
        out << QStringLiteral("N=%1: load %2  relink/load %3 (<=1.0)  "
                              "relink_all/sqlite_relink_all %4 (<=1.5)  "
                              "rss_after_moves/rss_before_moves %5 (<=1.1, %6 -> %7 MB)\n")
                   .arg(f.n)
                   .arg(ms(f.load), r(f.relink, f.load), r(f.relinkAll, f.sqliteRelinkAll),
                        r(double(f.rssAfterMoves), double(f.rssBeforeMoves)),
                        QString::number(double(f.rssBeforeMoves) / (1 << 20), 'f', 1),
                        QString::number(double(f.rssAfterMoves) / (1 << 20), 'f', 1));
    out.flush(); // two streams on stdout write in the order they are flushed
    // The missing-files section is printed only from here, so print reaches it by way of
    // printRelink.
    printMissing(all);
}

// Prints two lines per size. The program's search plus relink is set against loading plus the
// system's find over the same folder. On the indented second line, SQLite's relinking plus the
// parallel finds over the records' own folders is set against that same denominator.
void printMissing(const std::vector<Figures>& all)
{
    QTextStream out(stdout);
    out << "\nfinding missing files in a folder (search, count, relink), ms:\n";
    for (const Figures& f : all)
        out << QStringLiteral("N=%1: find_missing %2 (%3 files; %4 found, %5 in several places, "
                              "%6 not found; search %7, relink %8, sqlite_find_missing_relink %9)  "
                              "find_tree %10  find_missing/(load+find_tree) %11 (<=1.0)\n"
                              "           find_records %12  with find and SQLite: "
                              "(sqlite_find_missing_relink+find_records)/(load+find_tree) %13\n")
                   .arg(f.n)
                   .arg(ms(f.findMissing))
                   .arg(f.treeFiles)
                   .arg(f.missingFound)
                   .arg(f.missingAmbiguous)
                   .arg(f.missingNotFound)
                   .arg(ms(f.findMissingSearch), ms(f.findMissingRelink),
                        ms(f.sqliteFindMissingRelink), ms(f.findTree),
                        r(f.findMissing, f.load + f.findTree), ms(f.findRecords),
                        r(f.sqliteFindMissingRelink + f.findRecords, f.load + f.findTree));
}

// Prints the load and memory figures alone, a subset of print's table with the same ratios. For
// example, mb turns 52428800 bytes into "50.0".
void printLoad(const std::vector<Figures>& all)
{
    QTextStream out(stdout);
    const auto mb = [](qint64 b) { return QString::number(double(b) / (1 << 20), 'f', 1); };
    for (const Figures& f : all)
        out << QStringLiteral("N=%1: file %2 MB, load %3 ms, scan %4 ms, rss %5 MB, peak %6 MB; "
                              "load/scan %7 (<=1.0)  rss/file %8 (<=1.5)  "
                              "peak_rss/file %9 (<=1.5)\n")
                   .arg(f.n)
                   .arg(mb(f.fileSize), ms(f.load), ms(f.sqliteSortedScan), mb(f.rss),
                        mb(f.peakRss), r(f.load, f.sqliteSortedScan),
                        r(double(f.rss), double(f.fileSize)),
                        r(double(f.peakRss), double(f.fileSize)));
}

// Prints the table, the legend, the ratios and then the growth between sizes, before handing on to
// the other sections.
void print(const std::vector<Figures>& all)
{
    QTextStream out(stdout);
    // Uses three decimals for the single-row operations, whose times can fall below a tenth of a
    // millisecond and would round to 0.0 with ms.
    const auto fineMs = [](double s) { return QString::number(s * 1000, 'f', 3); };
    const auto mb = [](qint64 b) { return QString::number(double(b) / (1 << 20), 'f', 1); };
    const QStringList titles{"N",         "file MB",    "load ms", "scan ms",   "store ms",
                             "ins ms",    "delete ms",  "del ms",  "filter ms", "window ms",
                             "note4M ms", "note65k ms", "find ms", "none ms",   "like ms",
                             "found",     "like found", "rss MB",  "peak MB"};
    // Each cell is right-justified to 11 characters; rightJustified pads but does not truncate, so
    // a wider cell pushes the rest of its line to the right. The 19 titles match the 19 cells of
    // each row.
    const auto row = [&](const QStringList& cells) {
        QString line;
        for (const QString& c : cells)
            line += c.rightJustified(11);
        out << line << '\n';
    };
    row(titles);
    for (const Figures& f : all)
        row({QString::number(f.n), mb(f.fileSize), ms(f.load), ms(f.sqliteSortedScan),
             fineMs(f.storeOne), fineMs(f.sqliteInsertOne), fineMs(f.deleteOne),
             fineMs(f.sqliteDeleteOne), fineMs(f.filter), ms(f.window), ms(f.noteLong),
             ms(f.noteWide), ms(f.find), ms(f.findNone), ms(f.sqliteLike), QString::number(f.found),
             QString::number(f.likeFound), mb(f.rss), mb(f.peakRss)});
    // The legend names the searched words from the shared constants, so it stays in step with the
    // words that were actually measured.
    out << "(ins, del: SQLite's own one-row INSERT and DELETE on a copy of the same file;\n"
           " find: \""
        << FindWordPlanted
        << "\" typed letter by letter, each search to its end; "
           "none: \""
        << FindWordNone
        << "\", found nowhere;\n"
           " like: SQLite's LIKE '%"
        << FindWordPlanted
        << "%' over the five fields; found: "
           "records found by find and by LIKE)\n";
    out << "\nratios (target):\n";
    for (const Figures& f : all) {
        out << QStringLiteral("N=%1: load/scan %2 (<=1.0)  store_one/sqlite_insert_one %3 (<=1.5)  "
                              "delete_one/sqlite_delete_one %4 (<=1.5)  filter/load %5 (<=0.05)  "
                              "window/load %6 (<=1.1)  long_note/note_65000 %7 (<=2)  "
                              "rss/file %8 (<=1.5)  peak_rss/file %9 (<=1.5)  "
                              "find/sqlite_like %10 (<=0.5)  find_none/sqlite_like %11 (<=0.25)\n")
                   .arg(f.n)
                   .arg(r(f.load, f.sqliteSortedScan), r(f.storeOne, f.sqliteInsertOne),
                        r(f.deleteOne, f.sqliteDeleteOne), r(f.filter, f.load), r(f.window, f.load),
                        r(f.noteLong, f.noteWide), r(double(f.rss), double(f.fileSize)),
                        r(double(f.peakRss), double(f.fileSize)), r(f.find, f.sqliteLike),
                        r(f.findNone, f.sqliteLike));
    }
    // Compares each size with the one before it, so the order of `all` decides which pairs appear.
    // A size list of one entry prints no growth lines.
    for (size_t i = 1; i < all.size(); ++i) {
        const Figures& a = all[i - 1];
        const Figures& b = all[i];
        // Gives the later figure over the earlier one: for example, a load of 0.2 s followed by
        // 2.1 s gives "10.5". An earlier figure of zero gives "0.0". The <=12 target in the text
        // is written for a tenfold step but is printed for every pair.
        const auto g = [](double x, double y) {
            return QString::number(x > 0 ? y / x : 0, 'f', 1);
        };
        out << QStringLiteral("growth %1 -> %2: load %3  store_one %4  delete_one %5  filter %6  "
                              "window %7  rss %8  find %9  find_none %10 (<=12 for 100000 -> "
                              "1000000)\n")
                   .arg(a.n)
                   .arg(b.n)
                   .arg(g(a.load, b.load), g(a.storeOne, b.storeOne), g(a.deleteOne, b.deleteOne),
                        g(a.filter, b.filter), g(a.window, b.window),
                        g(double(a.rss), double(b.rss)), g(a.find, b.find),
                        g(a.findNone, b.findNone));
    }
    // This flush is needed before the other printers write through their own streams on stdout;
    // without it, this buffered text could come out after theirs.
    out.flush();
    printRelink(all);
    printCsv(all);
    printContent(all);
}

// The content is indexed and previewed once for every size, so the shared figures are taken from
// the first entry alone. The section is skipped when `all` is empty or the first entry was not
// measured.
void printContent(const std::vector<Figures>& all)
{
    QTextStream out(stdout);
    if (all.empty() || !all.front().content.measured)
        return;
    const ContentFigures& once = all.front().content;
    // The header and the index and preview lines are printed once, from the first entry's figures.
    out << QStringLiteral("\nthe files' text, ms (%1 PDFs, %2 DOCX and ODT, %3 text files; "
                          "indexed and shown once for every N):\n")
               .arg(once.pdfs)
               .arg(once.documents)
               .arg(once.texts);
    out << QStringLiteral("index_build %1  index_again %2  pdftotext_all %3 (pdftotext and "
                          "unzip -p, a process each)  index_build/pdftotext_all %4 (<=0.7)\n")
               .arg(ms(once.indexBuild), ms(once.indexAgain), ms(once.pdftotextAll),
                    r(once.indexBuild, once.pdftotextAll));
    out << QStringLiteral("preview_first %1 (first of 5 pages, %2 px wide)  pdftoppm_first %3 "
                          "(-r %4: %5 px wide)  preview_first/pdftoppm_first %6 (<=1.0)\n")
               .arg(ms(once.previewFirst))
               .arg(PreviewWidth)
               .arg(ms(once.pdftoppmFirst))
               .arg(once.pdftoppmDpi, 0, 'f', 2)
               .arg(once.pdftoppmWidth)
               .arg(r(once.previewFirst, once.pdftoppmFirst));
    // The search figures differ per size. Each line sets find_content against the plain find plus
    // the full-text match, and against the word search without the index plus that same match.
    for (const Figures& f : all) {
        const ContentFigures& c = f.content;
        out << QStringLiteral("N=%1: \"%2\" (%3 records' files in the index): find_content %4 "
                              "(%5 found)  find_words %6 (%7 found, without the index)  "
                              "fts_match %8  find %9  find_content/(find+fts_match) %10 (<=1.0)  "
                              "find_content/(find_words+fts_match) %11\n")
                   .arg(f.n)
                   .arg(ContentFindText)
                   .arg(c.linked)
                   .arg(ms(c.findContent))
                   .arg(c.contentFound)
                   .arg(ms(c.findWords))
                   .arg(c.wordsFound)
                   .arg(ms(c.ftsMatch), ms(f.find), r(c.findContent, f.find + c.ftsMatch),
                        r(c.findContent, c.findWords + c.ftsMatch));
    }
}
