/*
 * Qt Test suite for LanguageStore, which keeps the Italian or English choice in an SQLite file
 * whose language table has two columns, the second holding 0 or 1. Each test prepares a file in a
 * temporary folder through the TestSupport helpers: missing, empty, written with SQL, or raw
 * bytes. It then drives the store through open, setEnglish and close. dump renders the whole
 * database as text, so the tests can see what a write changed and what it kept. Byte comparisons
 * and folder listings show when a file was left alone and that no stray files remain. A file that
 * cannot be read or written surfaces as an AppError.
 */
#include "data/AppError.h"
#include "data/store/LanguageStore.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sqlite3.h>

using namespace TestSupport;

namespace {

// How the file stands before open: absent, zero bytes, or a store holding flag 0 or 1.
enum class Start { Missing, Empty, Italian, English };

// The whole content of an SQLite file as one line per table:
// `name("col" TYPE, ...): value, value; value, value`, with NULL, numbers and 'texts'.
QString dump(const QString& path)
{
    // Read-only, so dumping can never change the file it inspects.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, and that handle must still be
        // closed.
        sqlite3_close(db);
        return QStringLiteral("<cannot open>");
    }
    // Values as text; with `literals`, NULL and texts are written as in SQL.
    const auto query = [db](const QString& sql, bool literals = false) {
        QList<QStringList> rows;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return QList<QStringList>{{QStringLiteral("<error>")}};
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // sqlite3_column_text renders numbers as text; for NULL it gives a null pointer,
                // which becomes an empty string unless `literals` is set.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                const int type = sqlite3_column_type(st, i);
                if (literals && type == SQLITE_NULL)
                    row << QStringLiteral("NULL");
                else if (literals && type == SQLITE_TEXT)
                    row << u'\'' + QString::fromUtf8(text) + u'\'';
                else
                    row << QString::fromUtf8(text);
            }
            rows << row;
        }
        sqlite3_finalize(st);
        return rows;
    };
    QStringList tables;
    for (const QStringList& table :
         query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const QString name = table.value(0);
        QStringList columns;
        // In table_info rows, field 1 is the column name and field 2 its declared type.
        for (const QStringList& c : query("PRAGMA table_info(\"" + name + "\")"))
            columns << u'"' + c.value(1) + QStringLiteral("\" ") + c.value(2);
        QStringList rows;
        for (const QStringList& r : query("SELECT * FROM \"" + name + "\"", true))
            rows << r.join(u", ");
        tables << name + u'(' + columns.join(u", ") + QStringLiteral("): ") + rows.join(u"; ");
    }
    sqlite3_close(db);
    return tables.join(u'\n');
}

QString languageFile(int flag)
{
    // The dump of a file the program writes itself, with column 1 NULL; languageFile(0) gives
    // `language("1" TEXT, "2" INTEGER): NULL, 0`.
    return QStringLiteral(R"(language("1" TEXT, "2" INTEGER): NULL, %1)").arg(flag);
}

// A store the program did not write, with a marker that a rewrite would not keep.
void writeStore(const QString& path, int flag)
{
    // The marker goes in column 1, where the program writes NULL; a store whose dump still shows
    // 'marker' was updated in place rather than rewritten.
    runSql(path, QStringLiteral(R"(CREATE TABLE language ("1" TEXT, "2" INTEGER);
                                   INSERT INTO language VALUES ('marker', %1);)")
                     .arg(flag));
}

} // namespace

// Lets Start be used as a QTest data column.
Q_DECLARE_METATYPE(Start)

class TestLanguageStore : public QObject {
    Q_OBJECT

private slots:
    void missingFileIsItalianAndWrittenAtClose()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("lng.cds");
        LanguageStore store;
        QSignalSpy changed(&store, &LanguageStore::changed);
        store.open(path);
        QVERIFY(!store.english());
        QCOMPARE(changed.count(), 0);
        // open alone does not create the file, even though it is missing.
        QVERIFY(!QFile::exists(path)); // nothing is written before close
        store.close();
        QCOMPARE(dump(path), languageFile(0));
        // Only the store is left, with no journal or temporary files beside it.
        QCOMPARE(entriesIn(dir.path()), QStringList{"lng.cds"});
    }

    void aSwitchIsInTheFileWhenItReturns_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<QList<bool>>("switches");
        QTest::addColumn<QList<bool>>("signalled");
        // A row's `signalled` also counts the signal from open: a file that says English emits
        // true on opening, before any switch.
        QTest::addColumn<int>("written"); // -1: the file is left as it was
        QTest::newRow("Italian, kept") << Start::Italian << QList<bool>{} << QList<bool>{} << -1;
        QTest::newRow("English, kept")
            << Start::English << QList<bool>{} << QList<bool>{true} << -1;
        QTest::newRow("empty file, kept") << Start::Empty << QList<bool>{} << QList<bool>{} << -1;
        QTest::newRow("Italian to English")
            << Start::Italian << QList<bool>{true} << QList<bool>{true} << 1;
        QTest::newRow("English to Italian")
            << Start::English << QList<bool>{false} << QList<bool>{true, false} << 0;
        QTest::newRow("there and back")
            << Start::Italian << QList<bool>{true, false} << QList<bool>{true, false} << 0;
        QTest::newRow("English, there and back")
            << Start::English << QList<bool>{false, true} << QList<bool>{true, false, true} << 1;
        QTest::newRow("empty file to English")
            << Start::Empty << QList<bool>{true} << QList<bool>{true} << 1;
        QTest::newRow("missing to English")
            << Start::Missing << QList<bool>{true} << QList<bool>{true} << 1;
    }
    void aSwitchIsInTheFileWhenItReturns()
    {
        QFETCH(Start, start);
        QFETCH(QList<bool>, switches);
        QFETCH(QList<bool>, signalled);
        QFETCH(int, written);
        QTemporaryDir dir;
        const QString path = dir.filePath("lng.cds");
        if (start == Start::Empty)
            writeBytes(path, {});
        else if (start != Start::Missing)
            writeStore(path, start == Start::English ? 1 : 0);
        const QByteArray before = readBytes(path);

        LanguageStore store;
        QSignalSpy changed(&store, &LanguageStore::changed);
        store.open(path);
        QCOMPARE(store.english(), start == Start::English);
        for (bool english : switches) {
            store.setEnglish(english);
            // in the file before anything else happens; what else the file holds stays
            const bool made = start == Start::Missing || start == Start::Empty;
            // Checked straight after each setEnglish, so the file already holds the switch before
            // close.
            QCOMPARE(dump(path), QStringLiteral(R"(language("1" TEXT, "2" INTEGER): %1, %2)")
                                     .arg(made ? "NULL" : "'marker'")
                                     .arg(english ? 1 : 0));
        }
        QList<bool> seen;
        for (const QList<QVariant>& args : changed)
            seen << args.at(0).toBool();
        QCOMPARE(seen, signalled);
        const QByteArray afterSwitches = readBytes(path);
        store.close();

        if (written < 0)
            QCOMPARE(readBytes(path), before);
        else
            QCOMPARE(readBytes(path), afterSwitches); // nothing is left for the close to write
        LanguageStore again;
        again.open(path);
        // A second store reads back the last language written, or the file's own when nothing was
        // written.
        QCOMPARE(again.english(), written < 0 ? start == Start::English : written == 1);
        QCOMPARE(entriesIn(dir.path()), QStringList{"lng.cds"});
    }

    void unreadableFileIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QByteArray>("bytes");
        QByteArray noise(4096, Qt::Uninitialized);
        QRandomGenerator random(20240613);
        // A fixed seed makes the 4096 bytes the same on every run; fillRange counts in 32-bit
        // words, so it fills 1024.
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        QTest::newRow("random bytes") << QString() << noise;
        QTest::newRow("text") << QString() << QByteArray("1\r\n");
        // Each SQL row differs from a good store in one way: wrong table name, a missing column,
        // or the flag typed as TEXT.
        QTest::newRow("no language table")
            << R"(CREATE TABLE lingua ("1" TEXT, "2" INTEGER); INSERT INTO lingua VALUES (NULL, 1))"
            << QByteArray();
        QTest::newRow("missing field")
            << R"(CREATE TABLE language ("1" TEXT); INSERT INTO language VALUES (NULL))"
            << QByteArray();
        QTest::newRow("flag stored as text")
            << R"(CREATE TABLE language ("1" TEXT, "2" TEXT); INSERT INTO language VALUES (NULL, '1'))"
            << QByteArray();
    }
    void unreadableFileIsRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("lng.cds");
        if (sql.isEmpty())
            writeBytes(path, bytes);
        else
            runSql(path, sql);
        const QByteArray before = readBytes(path);
        LanguageStore store;
        QSignalSpy changed(&store, &LanguageStore::changed);
        try {
            store.open(path);
            QFAIL("opened");
        } catch (const AppError& e) {
            // The message names the file by its native path.
            QVERIFY2(e.text().contains(QDir::toNativeSeparators(path)), qPrintable(e.text()));
        }
        // A refused file leaves the store Italian, sends no signal, and does not touch the file or
        // the folder.
        QVERIFY(!store.english());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(readBytes(path), before);
        QCOMPARE(entriesIn(dir.path()), QStringList{"lng.cds"});
    }

    void aSwitchTheFileRefusesHoldsForTheRunOnly_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("locked by another program") << "locked";
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("missing, and no room for a new file") << "temporary";
    }
    void aSwitchTheFileRefusesHoldsForTheRunOnly()
    {
        QFETCH(QString, obstacle);
        if (obstacle == "read-only" && !permissionsApply())
            QSKIP("file permissions do not bind this user");
        QTemporaryDir dir;
        const QString path = dir.filePath("lng.cds");
        if (obstacle != "temporary")
            writeStore(path, 0);
        LanguageStore store;
        QSignalSpy changed(&store, &LanguageStore::changed);
        store.open(path);

        std::optional<OtherProgram> other;
        if (obstacle == "locked") {
            // Opens the file in another connection under BEGIN IMMEDIATE, so it holds a write lock
            // until `other` is reset.
            other.emplace(path, "BEGIN IMMEDIATE");
        } else if (obstacle == "temporary") {
            // The file is missing and a folder, not empty, sits where the store would put its
            // temporary file.
            QVERIFY(QDir().mkpath(path + ".saving/inner"));
        } else {
            // The folder keeps only read and execute rights for its owner, so no file can be
            // written in it.
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        }
        const QByteArray before = readBytes(path);
        const QStringList entriesBefore = entriesIn(dir.path());
        try {
            store.setEnglish(true);
            QFAIL("written");
        } catch (const AppError& e) {
            // Every refusal begins with the same sentence naming the file by its native path.
            QVERIFY2(e.text().startsWith("Cannot write file \"" + QDir::toNativeSeparators(path) +
                                         "\". "),
                     qPrintable(e.text()));
            if (obstacle == "locked")
                QVERIFY2(e.text().contains("in use by another program"), qPrintable(e.text()));
        }
        // the language is switched all the same, for this run: a user is never stuck with one
        // they do not read
        QVERIFY(store.english());
        QCOMPARE(changed.count(), 1);
        // and the file is not tried again, not even at the end, once it has refused
        store.close();
        // Releases the lock and restores write rights, so the checks below can run and
        // QTemporaryDir can delete the folder.
        other.reset();
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Nothing was added, removed or changed, so close did not try the file again.
        QCOMPARE(entriesIn(dir.path()), entriesBefore);
        QCOMPARE(readBytes(path), before);
    }
};

QTEST_GUILESS_MAIN(TestLanguageStore)
#include "tst_languagestore.moc"
