// Measures the catalogue at sizes far beyond what anybody types by hand, against SQLite doing
// comparable work on the same file. Prints a table; --json FILE writes every figure.
//
//   fasc_bench [N ...] [--reps K] [--json FILE]      (--help: what they mean)
#include "Desktop.h"
#include "RecordStore.h"
#include "StoreFile.h"
#include "Unit1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <stdexcept>

namespace {

const char Usage[] =
    "usage: fasc_bench [N ...] [--reps K] [--json FILE]\n"
    "  N          catalogue sizes to measure (default 10000 100000 1000000)\n"
    "  --reps K   repetitions of each figure, of which the median is kept (default 3)\n"
    "  --json F   also write every figure to the file F\n";

// A desktop that answers nothing and shows nothing.
class SilentDesktop final : public Desktop {
public:
    void message(const QString&) override {}
    void errorMessage(const QString&) override {}
    void applicationError(const QString& text) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    bool confirm(const QString&) override { return false; }
    std::optional<QString> openFileName(QWidget*, const QString&) override { return {}; }
    bool openPath(const QString&) override { return false; }
    bool openUrl(const QUrl&) override { return false; }
};

// ---- the catalogue ----

QString word(std::mt19937& rng, int minLen, int maxLen)
{
    static const char letters[] = "abcdefghilmnoprstuvz";
    std::uniform_int_distribution<int> len(minLen, maxLen);
    std::uniform_int_distribution<int> letter(0, int(sizeof letters) - 2);
    QString w;
    for (int i = len(rng); i > 0; --i)
        w += QLatin1Char(letters[letter(rng)]);
    return w;
}

QString capital(QString w)
{
    if (!w.isEmpty())
        w[0] = w[0].toUpper();
    return w;
}

// N records as people keep them: about 60 categories in mixed case (some differing only in
// case), 200 addressees, short subjects, notes of up to 60 words, paths of about 60 characters.
// Written in the program's own format and order (the program reads it once and writes it back).
void makeCatalogue(const QString& path, int n)
{
    std::mt19937 rng(20261213);
    QStringList categories;
    for (int i = 0; i < 55; ++i)
        categories << capital(word(rng, 4, 12));
    for (int i = 0; i < 5; ++i)
        categories << categories[i].toLower();
    QStringList addressees;
    for (int i = 0; i < 200; ++i)
        addressees << capital(word(rng, 4, 9)) + u' ' + capital(word(rng, 4, 10));
    std::uniform_int_distribution<int> pickCategory(0, int(categories.size()) - 1);
    std::uniform_int_distribution<int> pickAddressee(0, int(addressees.size()) - 1);
    std::uniform_int_distribution<int> words(0, 60);
    std::uniform_int_distribution<int> subjectWords(1, 6);

    const QString unsorted = path + ".unsorted";
    {
        const StoreTable table{"records",
                               {{"Categoria", "TEXT"},
                                {"Destinatario", "TEXT"},
                                {"Oggetto", "TEXT"},
                                {"Note", "TEXT"},
                                {"File", "TEXT"}}};
        StoreWriter writer(unsorted, table);
        for (int i = 0; i < n; ++i) {
            QStringList subject;
            for (int w = subjectWords(rng); w > 0; --w)
                subject << word(rng, 2, 8);
            QStringList note;
            for (int w = words(rng); w > 0; --w)
                note << word(rng, 1, 9);
            const QString file = QStringLiteral("/home/user/Documenti/%1/%2/%3.pdf")
                                     .arg(word(rng, 6, 10), word(rng, 8, 12), word(rng, 8, 14));
            const QByteArray values[] = {
                categories[pickCategory(rng)].toUtf8(), addressees[pickAddressee(rng)].toUtf8(),
                subject.join(u' ').left(50).toUtf8(), note.join(u' ').toUtf8(), file.toUtf8()};
            for (int c = 0; c < 5; ++c)
                writer.setText(c, values[c]);
            writer.addRow();
        }
        writer.commit();
    }
    RecordStore store;
    store.open(unsorted);
    store.save(path);
    QFile::remove(unsorted);
}

// ---- measuring ----

double seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double medianOf(int reps, const std::function<double()>& once)
{
    std::vector<double> times;
    for (int i = 0; i < reps; ++i)
        times.push_back(once());
    return median(times);
}

void sqliteSortedScan(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM records ORDER BY Categoria", -1, &st, nullptr);
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 5; ++c) {
            sqlite3_column_text(st, c);
            bytes += size_t(sqlite3_column_bytes(st, c));
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (bytes == 0)
        std::fprintf(stderr, "sqlite scan read nothing\n");
}

void sqliteVacuumInto(const QString& path, const QString& copy)
{
    QFile::remove(copy);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = "VACUUM INTO '" + QFile::encodeName(copy).replace('\'', "''") + "'";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
        std::fprintf(stderr, "vacuum: %s\n", error);
    sqlite3_free(error);
    sqlite3_close(db);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// A child that failed would otherwise give zeros that pass for figures.
struct ChildFailed : std::runtime_error {
    explicit ChildFailed(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Start-up work is measured in a fresh process of this program each time, as a start is: a
// loop in one process would find the memory of the previous round ready for reuse.
//   --child load PATH   prints the seconds that loading took and the resident bytes it added
//   --child scan PATH   prints the seconds of SQLite's own sorted scan of the same file
//   --child window DIR  prints the seconds from building the main window over DIR's catalogue
//                       to the view screen showing its last record
QList<QByteArray> inChild(const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--child")} + args);
    const bool ended = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit;
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    bool figure = false;
    out.value(0).toDouble(&figure);
    if (!ended || child.exitCode() != 0 || !figure) {
        const QString how =
            !ended ? child.errorString() : QStringLiteral("exit code %1").arg(child.exitCode());
        throw ChildFailed(QStringLiteral("the %1 child failed: %2").arg(args.value(0), how));
    }
    return out;
}

int runChild(const QString& what, const QString& where)
{
    if (what == "scan") {
        std::printf("%.9f\n", seconds([&] { sqliteSortedScan(where); }));
        return 0;
    }
    if (what == "load") {
        const qint64 before = residentBytes();
        RecordStore store;
        const double elapsed = seconds([&] { store.open(where); });
        std::printf("%.9f %lld\n", elapsed, static_cast<long long>(residentBytes() - before));
        return 0;
    }
    QTemporaryDir work; // the name lists, empty
    QDir::setCurrent(work.path());
    QFile(QStringLiteral("ctg")).open(QIODevice::WriteOnly);
    QFile(QStringLiteral("dst")).open(QIODevice::WriteOnly);
    SilentDesktop desktop;
    std::unique_ptr<TForm1> form;
    const double elapsed = seconds([&] {
        form = std::make_unique<TForm1>(where, desktop);
        form->Label11Click();
        form->findChild<RecordStore*>(QStringLiteral("ClientDataSet1"))->last();
        QCoreApplication::processEvents();
    });
    std::printf("%.9f\n", elapsed);
    form.reset();
    QFile::remove(QDir(where).filePath(QStringLiteral("lng.cds")));
    return 0;
}

struct Figures {
    int n = 0;
    qint64 fileSize = 0;
    double load = 0, sqliteSortedScan = 0, save = 0, sqliteVacuumInto = 0, filter = 0, insert = 0,
           remove = 0, window = 0;
    qint64 rss = 0;
};

Figures measure(int n, int reps)
{
    Figures f;
    f.n = n;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Fascicolario.db"));
    makeCatalogue(path, n);
    f.fileSize = QFileInfo(path).size();

    f.sqliteSortedScan = medianOf(reps, [&] {
        return inChild({QStringLiteral("scan"), path}).value(0).toDouble();
    });
    std::vector<double> loads;
    std::vector<double> residents;
    for (int i = 0; i < reps; ++i) {
        const QList<QByteArray> out = inChild({QStringLiteral("load"), path});
        loads.push_back(out.value(0).toDouble());
        residents.push_back(out.value(1).toDouble());
    }
    f.load = median(loads);
    f.rss = qint64(median(residents));

    {
        // operations on a loaded catalogue, freed before the next size is measured
        RecordStore store;
        store.open(path);
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        f.save = medianOf(reps, [&] { return seconds([&] { store.save(copy); }); });
        f.sqliteVacuumInto =
            medianOf(reps, [&] { return seconds([&] { sqliteVacuumInto(path, copy); }); });
        f.filter = medianOf(reps, [&] {
            return seconds([&] {
                store.setFilter(QStringLiteral("[Categoria]='M*'"));
                store.setFiltered(true);
                store.setFiltered(false);
            });
        });
        std::vector<double> inserts, removes;
        for (int i = 0; i < std::max(reps, 5); ++i) {
            inserts.push_back(seconds([&] {
                store.insert();
                store.setPendingValue(Field::Categoria, QStringLiteral("Mmmm"));
                store.setPendingValue(Field::File, QStringLiteral("/a/new/file.txt"));
                store.post();
            }));
            removes.push_back(seconds([&] { store.deleteCurrent(); }));
        }
        f.insert = median(inserts);
        f.remove = median(removes);
    }

    f.window = medianOf(reps, [&] {
        return inChild({QStringLiteral("window"), dir.path()}).value(0).toDouble();
    });
    return f;
}

QJsonObject toJson(const Figures& f)
{
    return {{"n", f.n},           {"file_size", f.fileSize},
            {"load", f.load},     {"sqlite_sorted_scan", f.sqliteSortedScan},
            {"save", f.save},     {"sqlite_vacuum_into", f.sqliteVacuumInto},
            {"filter", f.filter}, {"insert", f.insert},
            {"delete", f.remove}, {"window", f.window},
            {"rss", f.rss}};
}

void print(const std::vector<Figures>& all)
{
    QTextStream out(stdout);
    const auto ms = [](double s) { return QString::number(s * 1000, 'f', 1); };
    const auto fineMs = [](double s) { return QString::number(s * 1000, 'f', 3); };
    const auto mb = [](qint64 b) { return QString::number(double(b) / (1 << 20), 'f', 1); };
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11\n")
               .arg("N", 9)
               .arg("file MB", 8)
               .arg("load ms", 9)
               .arg("scan ms", 9)
               .arg("save ms", 9)
               .arg("vacuum ms", 10)
               .arg("filter ms", 10)
               .arg("insert ms", 10)
               .arg("delete ms", 10)
               .arg("window ms", 10)
               .arg("rss MB", 8);
    for (const Figures& f : all)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11\n")
                   .arg(f.n, 9)
                   .arg(mb(f.fileSize), 8)
                   .arg(ms(f.load), 9)
                   .arg(ms(f.sqliteSortedScan), 9)
                   .arg(ms(f.save), 9)
                   .arg(ms(f.sqliteVacuumInto), 10)
                   .arg(fineMs(f.filter), 10)
                   .arg(fineMs(f.insert), 10)
                   .arg(fineMs(f.remove), 10)
                   .arg(ms(f.window), 10)
                   .arg(mb(f.rss), 8);
    out << "\nratios (target):\n";
    for (const Figures& f : all) {
        const auto r = [](double a, double b) {
            return QString::number(b > 0 ? a / b : 0, 'f', 3);
        };
        out << QStringLiteral("N=%1: load/scan %2 (<=1.0)  save/vacuum %3 (<=1.5)  filter/load %4 "
                              "(<=0.05)  insert/load %5 (<=0.01)  delete/load %6 (<=0.01)  "
                              "window/load %7 (<=1.2)  rss/file %8 (<=1.5)\n")
                   .arg(f.n)
                   .arg(r(f.load, f.sqliteSortedScan), r(f.save, f.sqliteVacuumInto),
                        r(f.filter, f.load), r(f.insert, f.load), r(f.remove, f.load),
                        r(f.window, f.load), r(double(f.rss), double(f.fileSize)));
    }
    for (size_t i = 1; i < all.size(); ++i) {
        const Figures& a = all[i - 1];
        const Figures& b = all[i];
        const auto g = [](double x, double y) {
            return QString::number(x > 0 ? y / x : 0, 'f', 1);
        };
        out << QStringLiteral("growth %1 -> %2: load %3  save %4  filter %5  insert %6  delete %7  "
                              "window %8  rss %9 (<=12 for 100000 -> 1000000)\n")
                   .arg(a.n)
                   .arg(b.n)
                   .arg(g(a.load, b.load), g(a.save, b.save), g(a.filter, b.filter),
                        g(a.insert, b.insert), g(a.remove, b.remove), g(a.window, b.window),
                        g(double(a.rss), double(b.rss)));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return runChild(app.arguments()[2], app.arguments()[3]);
    QCoreApplication::setApplicationName(QStringLiteral("Fascicolario"));
    QStringList args = app.arguments().mid(1);
    int reps = 3;
    QString json;
    std::vector<int> sizes;
    for (qsizetype i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == "--help" || args[i] == "-h") {
            std::printf("%s", Usage);
            return 0;
        } else if (args[i] == "--reps" && i + 1 < args.size()) {
            reps = args[++i].toInt(&ok);
        } else if (args[i] == "--json" && i + 1 < args.size()) {
            json = args[++i];
        } else {
            sizes.push_back(args[i].toInt(&ok));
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
        for (int n : sizes) {
            std::fprintf(stderr, "measuring N = %d ...\n", n);
            all.push_back(measure(n, std::max(reps, 1)));
            figures.append(toJson(all.back()));
        }
    } catch (const ChildFailed& e) {
        std::fprintf(stderr, "fasc_bench: %s\n", e.what());
        return 1;
    }
    print(all);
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
