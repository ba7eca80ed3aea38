// Measures the catalogue at sizes far beyond what anybody types by hand, against SQLite doing
// comparable work on the same file. Prints a table; --json FILE writes every figure.
//
//   fasc_bench [N ...] [--reps K] [--json FILE] [--only csv|relink|missing|load|content]
//   (--help)
#include "bench/BenchChild.h"
#include "bench/BenchContent.h"
#include "bench/BenchCsv.h"
#include "bench/BenchData.h"
#include "bench/BenchFigures.h"
#include "bench/BenchRelink.h"
#include "bench/BenchReport.h"
#include "data/records/RecordStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Printed by --help, and after any argument that is not understood.
const char Usage[] =
    "usage: fasc_bench [N ...] [--reps K] [--json FILE] [--only csv|relink|missing|load|content]\n"
    "  N          catalogue sizes to measure (default 10000 100000 1000000)\n"
    "  --reps K   repetitions of each figure, of which the median is kept (default 3)\n"
    "  --json F   also write every figure to the file F\n"
    "  --only csv measure only the CSV export and import (and the sqlite3 shell's)\n"
    "  --only relink  measure only the load, the relinking of a moved folder and the finding\n"
    "             of missing files\n"
    "  --only missing  measure only the load and the finding of missing files\n"
    "  --only load    measure only the load (time, rss, peak_rss) and SQLite's sorted scan\n"
    "  --only content measure only the files' text: the index of a corpus of documents made for\n"
    "             the run (2 000 PDFs, 250 DOCX, 250 ODT, 500 text files; a fortieth of that\n"
    "             when every N is below 10 000), indexed once for all N, against pdftotext and\n"
    "             unzip; the find with the index, the first records' files being the corpus,\n"
    "             against the sqlite3 shell's match; a PDF's first page against pdftoppm\n";

// All measures everything; the others match the --only words, and an unknown word maps to All only
// to be rejected.
enum class Only { All, Csv, Relink, Missing, Load, Content };

// The documents of the files' text, made and indexed once for every N.
struct Content {
    // Null unless main made the corpus, which it does only for All and Content; measure reaches
    // measureContent only in those two cases.
    std::unique_ptr<BenchCorpus> corpus;
    QString indexFile;
    ContentFigures once; // the indexing and the preview
};

// Finding as the user types, each letter's search to the end, from no find at all.
void measureFind(Figures& f, RecordView& view, int reps)
{
    // The find is cleared before the timer starts, so each repetition types the whole word from
    // nothing: a word of five letters gives five searches, each waited for to the end.
    f.find = medianOf(reps, [&] {
        view.setFindText({});
        return seconds([&] {
            for (qsizetype k = 1; k <= FindWordPlanted.size(); ++k) {
                view.setFindText(FindWordPlanted.left(k));
                view.waitForFind();
            }
        });
    });
    // The count left by the last repetition, with the whole word as the find text.
    f.found = view.count();
}

void measureContent(Figures& f, const QString& path, const QTemporaryDir& dir, int reps,
                    const Content& content)
{
    // The indexing and preview figures are the ones taken once for all N; only the find with the
    // index is measured per N, on its own database in this N's folder.
    f.content = content.once;
    measureContentFind(f.content, path, dir.filePath(QStringLiteral("content.db")), *content.corpus,
                       content.indexFile, reps);
}

Figures measure(int n, int reps, Only only, const Content& content)
{
    Figures f;
    f.n = n;
    // The catalogue and every copy made below live in this folder, which is removed when measure
    // returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Fascicolario.db"));
    makeCatalogue(path, n);
    f.fileSize = QFileInfo(path).size();
    // Content alone skips every other figure except the plain find, so the two finds can be set
    // side by side.
    if (only == Only::Content) {
        measureContent(f, path, dir, reps, content);
        RecordStore store; // the find without the files' text, to set it against
        store.open(path);
        measureFind(f, store.view(), reps);
        return f;
    }
    if (only == Only::All || only == Only::Csv)
        f.csv = measureCsv(path, reps);
    if (only == Only::Csv)
        return f;

    // The scan and the load run as children of this program (main's --child branch takes the verb
    // and the path); a missing output line reads as 0.
    f.sqliteSortedScan = medianOf(reps, [&] {
        return inChild({QStringLiteral("scan"), path}).value(0).toDouble();
    });
    std::vector<double> loads;
    std::vector<double> residents, peaks;
    // Each load child reports three lines, time, resident and peak memory, and each is reduced to
    // its own median, so the three medians may come from different runs.
    for (int i = 0; i < reps; ++i) {
        const QList<QByteArray> out = inChild({QStringLiteral("load"), path});
        loads.push_back(out.value(0).toDouble());
        residents.push_back(out.value(1).toDouble());
        peaks.push_back(out.value(2).toDouble());
    }
    f.load = median(loads);
    f.rss = qint64(median(residents));
    f.peakRss = qint64(median(peaks));
    if (only == Only::Load)
        return f;
    QString stick;
    // With missing alone, the moved folder is made without timing the relink; otherwise
    // measureRelink makes it and returns its path. Either way, the missing-file search runs
    // against it.
    if (only == Only::Missing) {
        stick = dir.filePath(QStringLiteral("stick"));
        makeStick(path, stick);
    } else {
        stick = measureRelink(f, path, dir, reps);
    }
    measureFindMissing(f, path, stick, dir, reps);
    if (only == Only::Relink || only == Only::Missing)
        return f;

    {
        // changes through the store, each on disk when it returns, and the same single-row
        // changes by SQLite itself, on copies of the same file
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        // There are two copies, one for the store and one for SQLite, so neither one's changes
        // reach the original, which sqliteLike still reads below.
        const QString plain = dir.filePath(QStringLiteral("plain.db"));
        QFile::copy(path, copy);
        QFile::copy(path, plain);
        RecordStore store;
        store.open(copy);
        // The timed step sets the filter, turns it on and turns it off again.
        f.filter = medianOf(reps, [&] {
            return seconds([&] {
                store.view().setFilter(QStringLiteral("[Categoria]='M*'"));
                store.view().setFiltered(true);
                store.view().setFiltered(false);
            });
        });
        measureFind(f, store.view(), reps);
        // Each repetition starts from no find, then times one search for a word that matches no
        // record.
        f.findNone = medianOf(reps, [&] {
            store.view().setFindText({});
            return seconds([&] {
                store.view().setFindText(FindWordNone);
                store.view().waitForFind();
            });
        });
        // The mismatch is only reported: the figures are still kept.
        if (store.view().count() != 0)
            std::fprintf(stderr, "the word that matches nothing found %d records\n",
                         store.view().count());
        store.view().setFindText({});
        // likeFound holds the count from the last repetition.
        f.sqliteLike = medianOf(reps, [&] {
            const auto [elapsed, found] = sqliteLike(path, FindWordPlanted);
            f.likeFound = found;
            return elapsed;
        });
        std::vector<double> stores, removes, plainInserts, plainRemoves;
        // There are at least five rounds whatever reps is: reps 3 gives 5, reps 8 gives 8. Each
        // round adds one record and removes one, through the store and in SQLite alike.
        for (int i = 0; i < std::max(reps, 5); ++i) {
            stores.push_back(seconds([&] {
                store.cursor().insert();
                store.cursor().setPendingValue(Field::Categoria, QStringLiteral("Mmmm"));
                store.cursor().setPendingValue(Field::Destinatario, QStringLiteral("Rossi Mario"));
                store.cursor().setPendingValue(Field::File, QStringLiteral("/a/new/file.txt"));
                store.cursor().post();
            }));
            removes.push_back(seconds([&] { store.cursor().deleteCurrent(); }));
            plainInserts.push_back(sqliteChangeOnce(
                plain, "INSERT INTO records VALUES ('Mmmm', 'Rossi Mario', NULL, NULL, "
                       "'/a/new/file.txt')"));
            // The largest rowid is normally the row the INSERT just added, so the plain copy goes
            // back to its first records.
            plainRemoves.push_back(sqliteChangeOnce(
                plain, "DELETE FROM records WHERE rowid = (SELECT max(rowid) FROM records)"));
        }
        f.storeOne = median(stores);
        f.deleteOne = median(removes);
        f.sqliteInsertOne = median(plainInserts);
        f.sqliteDeleteOne = median(plainRemoves);
    }
    {
        // This is one child run only, not a median: its first two lines are the two note figures.
        const QList<QByteArray> notes = inChild({QStringLiteral("notes"), dir.path()});
        f.noteWide = notes.value(0).toDouble();
        f.noteLong = notes.value(1).toDouble();
    }

    // The window is measured in a child too, as the median of reps runs.
    f.window = medianOf(reps, [&] {
        return inChild({QStringLiteral("window"), dir.path()}).value(0).toDouble();
    });
    // Reached only with All, the one other case where content holds a corpus.
    measureContent(f, path, dir, reps, content);
    return f;
}

// The corpus written and indexed, and its first page shown: the same for every N.
Content makeContent(const std::vector<int>& sizes, int reps)
{
    // Small when every size is under 10000: {1000, 5000} is small, {1000, 100000} is not.
    const bool small = std::all_of(sizes.begin(), sizes.end(), [](int n) { return n < 10000; });
    std::fprintf(stderr, "writing the documents ...\n");
    Content content;
    // 40 when small, the usage text's fortieth of the documents; 1 otherwise.
    content.corpus = std::make_unique<BenchCorpus>(small ? 40 : 1);
    // The index file lies inside the corpus folder, beside the documents.
    content.indexFile = content.corpus->folder() + QStringLiteral("/Fascicolario.idx");
    std::fprintf(stderr, "indexing them ...\n");
    measureIndexing(content.once, *content.corpus, content.indexFile, reps);
    measurePreview(content.once, *content.corpus, content.corpus->folder(), reps);
    return content;
}

} // namespace

int main(int argc, char* argv[])
{
    // Without a display the window still opens offscreen; a platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A child is this same program called with exactly "--child" and two arguments, handled before
    // any option is read.
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return runChild(app.arguments()[2], app.arguments()[3]);
    QCoreApplication::setApplicationName(QStringLiteral("Fascicolario"));
    QStringList args = app.arguments().mid(1);
    int reps = 3;
    Only only = Only::All;
    QString json;
    std::vector<int> sizes;
    for (qsizetype i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == "--help" || args[i] == "-h") {
            std::printf("%s", Usage);
            return 0;
        } else if (args[i] == "--reps" && i + 1 < args.size()) {
            // A count that is not a number stops the run with exit code 2; zero or less is
            // accepted here and raised to 1 where it is used.
            reps = args[++i].toInt(&ok);
        } else if (args[i] == "--only" && i + 1 < args.size()) {
            const QString what = args[++i];
            only = what == "csv"       ? Only::Csv
                   : what == "relink"  ? Only::Relink
                   : what == "missing" ? Only::Missing
                   : what == "load"    ? Only::Load
                   : what == "content" ? Only::Content
                                       : Only::All;
            // An unknown word leaves All, which is then taken as an error; "--only", "--reps" or
            // "--json" without a value falls to the size branch and fails as a number.
            ok = only != Only::All;
        } else if (args[i] == "--json" && i + 1 < args.size()) {
            json = args[++i];
        } else {
            sizes.push_back(args[i].toInt(&ok));
            // Sizes must be positive whole numbers: "0" and "-5" are refused just as "abc" is.
            ok = ok && sizes.back() > 0;
        }
        if (!ok) {
            std::fprintf(stderr, "fasc_bench: unexpected \"%s\"\n%s", qPrintable(args[i]), Usage);
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};

    std::vector<Figures> all;
    QJsonArray figures;
    try {
        Content content;
        // Made once, before the first N, with at least one repetition.
        if (only == Only::All || only == Only::Content)
            content = makeContent(sizes, std::max(reps, 1));
        for (int n : sizes) {
            std::fprintf(stderr, "measuring N = %d ...\n", n);
            // reps below 1 becomes 1 here, as it does for the corpus.
            all.push_back(measure(n, std::max(reps, 1), only, content));
            figures.append(toJson(all.back()));
        }
    } catch (const std::exception& e) { // a child or the sqlite3 shell that failed
        std::fprintf(stderr, "fasc_bench: %s\n", e.what());
        return 1;
    }
    // The table printed follows the --only choice.
    if (only == Only::Csv)
        printCsv(all);
    else if (only == Only::Relink)
        printRelink(all);
    else if (only == Only::Missing)
        printMissing(all);
    else if (only == Only::Load)
        printLoad(all);
    else if (only == Only::Content)
        printContent(all);
    else
        print(all);
    // The JSON is written after the table; a file that cannot be opened or written gives exit code
    // 1, though the table was already printed.
    if (!json.isEmpty()) {
        QFile out(json);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(QJsonDocument(QJsonObject{{"figures", figures}}).toJson()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(json));
            return 1;
        }
    }
    return 0;
}
