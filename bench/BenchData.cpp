#include "bench/BenchData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sqlite3.h>

namespace {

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

} // namespace

// Runs SQL on a file, reporting a failure.
bool runSql(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "sqlite: %s\n", error);
    sqlite3_free(error);
    return ok;
}

// N records as people keep them: about 60 categories in mixed case (some differing only in
// case), 200 addressees, short subjects, notes of up to 60 words, paths of about 60 characters
// in some 12 000 folders.
// In the order they were stored, as the program leaves a catalogue that grew over the years.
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
    std::mt19937 plantRng(5); // its own draws: the rest of the catalogue stays as it was
    std::bernoulli_distribution plant(0.009);
    std::mt19937 folderRng(7);
    std::bernoulli_distribution inBigFolder(0.01);
    // Folders hold many files, as people's do: a few hundred folders with a few dozen subfolders
    // each (their own draws, so that the rest of the catalogue is what it always was).
    std::mt19937 placeRng(11);
    QStringList folders;
    for (int i = 0; i < 300; ++i)
        folders << word(placeRng, 6, 10);
    QStringList subfolders;
    for (int i = 0; i < 40; ++i)
        subfolders << word(placeRng, 8, 12);
    std::uniform_int_distribution<int> pickFolder(0, int(folders.size()) - 1);
    std::uniform_int_distribution<int> pickSubfolder(0, int(subfolders.size()) - 1);

    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    runSql(db, "CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, "
               "Note TEXT, File TEXT); BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < n; ++i) {
        QStringList subject;
        for (int w = subjectWords(rng); w > 0; --w)
            subject << word(rng, 2, 8);
        QStringList note;
        for (int w = words(rng); w > 0; --w)
            note << word(rng, 1, 9);
        if (plant(plantRng))
            note << FindWordPlanted;
        // drawn as ever, so that the rest stays what it was; the file's name is kept
        QString folder = word(rng, 6, 10);
        const QString drawn = QStringLiteral("%1/%2/%3/%4.pdf")
                                  .arg(DocumentsFolder, folder, word(rng, 8, 12), word(rng, 8, 14));
        folder = folders[pickFolder(placeRng)];
        if (inBigFolder(folderRng))
            folder = QStringLiteral("Archivio");
        const QString file = QStringLiteral("%1/%2/%3/%4")
                                 .arg(DocumentsFolder, folder, subfolders[pickSubfolder(placeRng)],
                                      drawn.section(u'/', -1));
        const QByteArray values[] = {
            categories[pickCategory(rng)].toUtf8(), addressees[pickAddressee(rng)].toUtf8(),
            subject.join(u' ').left(50).toUtf8(), note.join(u' ').toUtf8(), file.toUtf8()};
        for (int c = 0; c < 5; ++c) {
            if (values[c].isEmpty())
                sqlite3_bind_null(insert, c + 1);
            else
                sqlite3_bind_text(insert, c + 1, values[c].constData(), int(values[c].size()),
                                  SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    runSql(db, "COMMIT");
    sqlite3_close(db);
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

// SQLite's own change (of one row or many), committed to disk, on a file set up as the program sets
// up its catalogue.
double sqliteChangeOnce(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    runSql(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
    const double elapsed = seconds([&] { runSql(db, sql); });
    sqlite3_close(db);
    return elapsed;
}

// SQLite's own search for a word in any of the five fields; returns the seconds and the number of
// records found.
std::pair<double, int> sqliteLike(const QString& path, const QString& word)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray pattern = '%' + word.toUtf8() + '%';
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rowid FROM records WHERE Categoria LIKE ?1 OR Destinatario LIKE ?1 "
                       "OR Oggetto LIKE ?1 OR Note LIKE ?1 OR File LIKE ?1",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    int found = 0;
    const double elapsed = seconds([&] {
        while (sqlite3_step(st) == SQLITE_ROW)
            ++found;
    });
    sqlite3_finalize(st);
    sqlite3_close(db);
    return {elapsed, found};
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) // "VmHWM:    123456 kB"
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A note of `chars` characters on one line, as words.
QByteArray oneLineNote(qsizetype chars)
{
    std::mt19937 rng(7);
    QByteArray note;
    while (note.size() < chars)
        note += word(rng, 1, 9).toUtf8() + ' ';
    note.truncate(chars);
    return note;
}
