/*
 * Tests how NameListFile turns bytes into names and names into bytes, reading from and writing to
 * files, and how NameListModel keeps its rows in step with its file. init gives each slot a fresh
 * temporary folder and makes it current, and cleanup restores the previous folder, so relative
 * names such as ctg and dst land there. Rows with non-ASCII bytes are skipped unless the system
 * code page is UTF-8. Cases that rely on file permissions are skipped when permissionsApply
 * returns false. Each parse/read and format/write pair is checked against the same expected
 * values, so the in-memory and file paths must agree.
 */
#include "data/AppError.h"
#include "data/lists/NameListFile.h"
#include "data/lists/NameListModel.h"
#include "tests/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace TestSupport;

namespace {

// The rows with non-ASCII bytes are written for the UTF-8 code page of Linux.
bool systemCodePageIsUtf8()
{
    // Decodes a two-byte UTF-8 sequence with the system codec; only a UTF-8 code page yields the
    // single expected character.
    return QStringDecoder(QStringConverter::System)("\xC3\xA8") == QStringLiteral(u"\u00E8");
}

void makeWritable(const QString& path)
{
    // Gives the owner full rights again so a folder or file made read-only by a test can be
    // changed or removed; the result is not checked.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString nativeAbsolute(const QString& name)
{
    // The error texts name files by an absolute path with native separators, so the expected
    // prefixes are built the same way.
    return QDir::toNativeSeparators(QDir::current().absoluteFilePath(name));
}

} // namespace

class TestNameListFile : public QObject {
    Q_OBJECT

private:
    // Optional so that init can build a new QTemporaryDir for each slot and cleanup can destroy
    // it, which removes the folder.
    std::optional<QTemporaryDir> m_dir;
    // The folder that was current before init, which cleanup makes current again.
    QString m_startDir;

private slots:
    void init()
    {
        // Each test runs in a fresh folder made current, as the program's lists are named
        // relative to the current directory.
        m_startDir = QDir::currentPath();
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }
    // Leaves the temporary folder and makes it writable again, since failedWriteKeepsTheOldFile
    // may have made it read-only, before reset removes it.
    void cleanup()
    {
        QDir::setCurrent(m_startDir);
        makeWritable(m_dir->path());
        m_dir.reset();
    }

    void readsNamesFromBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("utf8Only");
        // utf8Only defaults to false, so only rows with non-ASCII bytes need to pass it.
        const auto row = [](const char* name, QByteArray bytes, QStringList names,
                            bool utf8Only = false) {
            QTest::newRow(name) << bytes << names << utf8Only;
        };
        row("empty file", "", {});
        row("CR LF", "Lavoro\r\nCasa\r\n", {"Lavoro", "Casa"});
        row("LF only", "Lavoro\nCasa\n", {"Lavoro", "Casa"});
        row("CR only", "Lavoro\rCasa\r", {"Lavoro", "Casa"});
        row("mixed line ends", "a\rb\nc\r\nd\r\n", {"a", "b", "c", "d"});
        // LF followed by CR is not one line end: "a\n\rb\n\r" gives a, empty, b, empty. Only CR LF
        // counts as a single end.
        row("LF CR is two line ends", "a\n\rb\n\r", {"a", "", "b", ""});
        row("no final line end", "Lavoro\r\nCasa", {"Lavoro", "Casa"});
        row("one name, no line end", "Lavoro", {"Lavoro"});
        // Traced: CR LF gives an empty name, then "a", CR LF gives an empty name, LF another, CR
        // ends "b", and CR LF gives the last empty name.
        row("empty lines are empty names", "\r\na\r\n\r\n\nb\r\r\n", {"", "a", "", "", "b", ""});
        // A single line end gives one empty name, whereas an empty file gives none.
        row("a single line end", "\r\n", {""});
        row("blanks kept", "  a b  \r\n\t\r\n", {"  a b  ", "\t"});
        row("duplicates kept", "x\r\nx\r\nx", {"x", "x", "x"});
        // The explicit size keeps the zero byte and what follows it in the array; parsing stops at
        // the zero, so "c" and "d" are lost.
        row("zero byte ends the text", QByteArray("a\r\nb\0c\r\nd\r\n", 12), {"a", "b"});
        // A zero right after a line end adds no empty name.
        row("zero byte after a line end", QByteArray("a\r\n\0b\r\n", 7), {"a"});
        row("zero byte first", QByteArray("\0a\r\n", 4), {});
        // The CR ends "a", then the zero stops parsing, so "b" is dropped.
        row("zero byte between CR and LF", QByteArray("a\r\0\nb", 5), {"a"});
        row("byte-order mark stays in the name",
            "\xEF\xBB\xBF"
            "Lavoro\r\nCasa\r\n",
            {QStringLiteral(u"\uFEFFLavoro"), "Casa"}, true);
        row("byte-order mark alone", "\xEF\xBB\xBF", {QStringLiteral(u"\uFEFF")}, true);
        row("UTF-8 letters", "Caff\xC3\xA8\r\nAttivit\xC3\xA0 \xE2\x82\xAC\r\n",
            {QStringLiteral(u"Caff\u00E8"), QStringLiteral(u"Attivit\u00E0 \u20AC")}, true);
        // Each line is decoded on its own: a broken sequence never joins the next line, and a
        // line that is not UTF-8 keeps its letters (read as Latin-1) instead of losing them.
        row("broken sequence ends at its line", "a\xC3\r\n\xA9z\r\nok \xC3\xA8",
            {QStringLiteral(u"a\u00C3"), QStringLiteral(u"\u00A9z"), QStringLiteral(u"ok \u00E8")},
            true);
        // These bytes are not valid UTF-8, so each line falls back to the Latin-1 reading
        // described above.
        row("a list written in Windows-1252", "Caff\xE8\r\nCitt\xE0\r\n",
            {QStringLiteral(u"Caff\u00E8"), QStringLiteral(u"Citt\u00E0")}, true);
    }
    // Each row is checked twice: parse on the bytes, then read on the same bytes written to ctg.
    void readsNamesFromBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(bool, utf8Only);
        if (utf8Only && !systemCodePageIsUtf8())
            QSKIP("the system code page is not UTF-8");
        QCOMPARE(NameListFile::parse(bytes), names);
        writeBytes("ctg", bytes);
        QCOMPARE(NameListFile::read("ctg"), names);
    }

    void writesEveryNameWithCrLf_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("readBack");
        QTest::addColumn<bool>("utf8Only");
        const auto row = [](const char* name, QStringList names, QByteArray bytes,
                            bool utf8Only = false, std::optional<QStringList> readBack = {}) {
            // readBack defaults to the names themselves, so a row mentions it only when writing
            // changes what is read back.
            QTest::newRow(name) << names << bytes << readBack.value_or(names) << utf8Only;
        };
        row("empty list", {}, "");
        row("names", {"Lavoro", "Casa"}, "Lavoro\r\nCasa\r\n");
        // Empty names become empty lines and duplicates are all kept.
        row("empty names and duplicates", {"", "x", "", "x"}, "\r\nx\r\n\r\nx\r\n");
        row("UTF-8, no byte-order mark added", {QStringLiteral(u"Caff\u00E8")}, "Caff\xC3\xA8\r\n",
            true);
        // Read keeps a leading U+FEFF in a name, so write must keep it too for the round trip to
        // give the same names.
        row("names starting with U+FEFF", {QStringLiteral(u"\uFEFFa"), QStringLiteral(u"\uFEFFb")},
            "\xEF\xBB\xBF"
            "a\r\n\xEF\xBB\xBF"
            "b\r\n",
            true);
        // Each name is encoded on its own: a broken one never spills into the next line.
        row("lone surrogate stays on its line", {QString(u'a') + QChar(0xD800), "b"},
            "a\xEF\xBF\xBD\r\nb\r\n", true, QStringList{QStringLiteral(u"a\uFFFD"), "b"});
    }
    // format in memory and write to a file must give the same bytes, and reading the file gives
    // readBack.
    void writesEveryNameWithCrLf()
    {
        QFETCH(QStringList, names);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, readBack);
        QFETCH(bool, utf8Only);
        if (utf8Only && !systemCodePageIsUtf8())
            QSKIP("the system code page is not UTF-8");
        QCOMPARE(NameListFile::format(names), bytes);
        NameListFile::write("dst", names);
        QVERIFY(QFileInfo("dst").isFile());
        QCOMPARE(readBytes("dst"), bytes);
        QCOMPARE(NameListFile::read("dst"), readBack);
    }

    void rewritingAFile_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("utf8Only");
        const QByteArray own = "Lavoro\r\n\r\nCasa\r\nCasa\r\n";
        // A file already in the form the program writes comes back byte for byte.
        QTest::newRow("as the program writes it") << own << own << false;
        const QByteArray ownUtf8 = "\xEF\xBB\xBF"
                                   "Caff\xC3\xA8\r\n\xE2\x82\xAC\r\n";
        QTest::newRow("as the program writes it, UTF-8") << ownUtf8 << ownUtf8 << true;
        // Traced: a, b and c end at LF, CR and LF; the CR after c's LF ends an empty line; d gains
        // a final CR LF.
        QTest::newRow("other line ends")
            << QByteArray("a\nb\rc\n\rd") << QByteArray("a\r\nb\r\nc\r\n\r\nd\r\n") << false;
        // The explicit size keeps the zero byte; "junk" after it is never read, so it is never
        // written back.
        QTest::newRow("text after a zero byte dropped")
            << QByteArray("a\r\nb\0junk\r\n", 12) << QByteArray("a\r\nb\r\n") << false;
    }
    void rewritingAFile()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, utf8Only);
        if (utf8Only && !systemCodePageIsUtf8())
            QSKIP("the system code page is not UTF-8");
        writeBytes("ctg", before);
        NameListFile::write("ctg", NameListFile::read("ctg"));
        QCOMPARE(readBytes("ctg"), after);
        // Hidden entries are listed too, so the rewrite must leave no temporary or backup file
        // next to ctg.
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"ctg"});
    }

    void readErrorNamesTheAbsolutePath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::newRow("missing") << "ctg" << false;
        QTest::newRow("missing folder") << "lists/dst" << false;
        QTest::newRow("a folder") << "ctg" << true;
    }
    // A failed read throws an AppError whose text starts with "Cannot open file" and the absolute
    // path, followed by a reason. The name must be the same kind of entry afterwards: a folder
    // stays a folder, and a missing file is not created.
    void readErrorNamesTheAbsolutePath()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        if (folder)
            QVERIFY(QDir().mkdir(name));
        const QString prefix = "Cannot open file \"" + nativeAbsolute(name) + "\". ";
        try {
            NameListFile::read(name);
            // Reached only if read did not throw.
            QFAIL("read");
        } catch (const AppError& e) {
            QVERIFY2(e.text().startsWith(prefix), qPrintable(e.text()));
            QVERIFY2(e.text().size() > prefix.size(), "no reason given");
        }
        QCOMPARE(QFileInfo(name).isDir(), folder);
    }

    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<bool>("byPermission");
        QTest::newRow("a folder in its place") << "folder" << false;
        QTest::newRow("missing folder") << "missing folder" << false;
        QTest::newRow("read-only folder") << "read-only folder" << true;
        QTest::newRow("read-only file") << "read-only file" << true;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, obstacle);
        QFETCH(bool, byPermission);
        // Rows that rely on read-only rights are skipped when permissionsApply returns false.
        if (byPermission && !permissionsApply())
            QSKIP("file permissions do not bind this user");
        QString name = "ctg";
        const QByteArray old = "Vecchio\r\nNome\r\n";
        if (obstacle == "folder") {
            // ctg becomes a folder that is not empty; the file kept inside shows the folder was
            // not replaced or removed.
            QVERIFY(QDir().mkpath("ctg/inner"));
            writeBytes("ctg/inner/keep", old);
        } else if (obstacle == "missing folder") {
            name = "lists/ctg";
        } else {
            writeBytes(name, old);
            if (obstacle == "read-only file")
                QVERIFY(QFile::setPermissions(name, QFile::ReadOwner));
            else
                QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        }
        // The entries before the write, compared afterwards to show nothing was added or removed.
        const QStringList entries = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QString prefix = "Cannot create file \"" + nativeAbsolute(name) + "\". ";
        try {
            NameListFile::write(name, {"Nuovo"});
            QFAIL("written");
        } catch (const AppError& e) {
            QVERIFY2(e.text().startsWith(prefix), qPrintable(e.text()));
            QVERIFY2(e.text().size() > prefix.size(), "no reason given");
        }
        // Gives the folder its rights back before it is listed and read again.
        makeWritable(m_dir->path());
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
        if (obstacle == "folder")
            QCOMPARE(readBytes("ctg/inner/keep"), old);
        else if (obstacle != "missing folder")
            QCOMPARE(readBytes(name), old);
    }

    // The model that the list box and the selector share: its rows are what the file held when
    // last read, and a change is made on what the file holds when it is made.
    void theModelFollowsItsFile()
    {
        // The model is bound to ctg but does not read it until load is called.
        NameListModel list("ctg");
        // QAbstractItemModelTester checks that the model's signals and rows stay consistent
        // throughout the test.
        QAbstractItemModelTester tester(&list);
        QSignalSpy stored(&list, &NameListModel::stored);
        writeBytes("ctg", "zeta\nAlfa\r\nbeta");
        list.load();
        // load sorts without regard to case: "zeta Alfa beta" becomes "Alfa beta zeta".
        QCOMPARE(list.names(), (QStringList{"Alfa", "beta", "zeta"}));
        QCOMPARE(list.index(1).data().toString(), QString("beta"));

        writeBytes("ctg", "Mare\r\nalfa\r\n"); // another program, meanwhile
        // Changing the file alone does not refresh the rows.
        QCOMPARE(list.names(), (QStringList{"Alfa", "beta", "zeta"}));
        const QStringList changed = list.withName("Alfa");
        // withName starts from the file as it is now ("Mare alfa"), not from the rows, so the
        // result holds the file's "alfa" before the new "Alfa" and no "beta" or "zeta".
        QCOMPARE(changed, (QStringList{"alfa", "Alfa", "Mare"}));
        list.store(changed);
        QCOMPARE(readBytes("ctg"), QByteArray("alfa\r\nAlfa\r\nMare\r\n"));
        QCOMPARE(list.names(), changed);
        // store writes the list, takes it as the new rows and emits stored once.
        QCOMPARE(stored.size(), 1);

        // the second of two equal names, when the file still holds two; else the last one
        QCOMPARE(list.without("Alfa", 0), (QStringList{"alfa", "Mare"}));
        // With the file holding "alfa Alfa Mare", each call drops only the name that matches
        // exactly, so "alfa" survives.
        QCOMPARE(list.without("Mare", 1), (QStringList{"alfa", "Alfa"}));
        // A name the file does not hold leaves the list unchanged.
        QCOMPARE(list.without("Nessuno", 0), changed);

        QVERIFY(QFile::remove("ctg"));
        // A missing file counts as empty for held and withName, so adding to it gives just the new
        // name.
        QCOMPARE(list.held(), QStringList());
        QCOMPARE(list.withName("Zeta"), QStringList{"Zeta"});
    }

    // When the file cannot be written or read, store, load and withName throw AppError, the file
    // and the rows stay as they were, and stored is never emitted.
    void aListFileThatFailsLeavesTheModelAsItWas()
    {
        if (!permissionsApply())
            QSKIP("file permissions do not bind this user");
        NameListModel list("ctg");
        QSignalSpy stored(&list, &NameListModel::stored);
        writeBytes("ctg", "Zeta\r\n");
        list.load();
        QVERIFY(QFile::setPermissions("ctg", QFile::ReadOwner));
        QVERIFY_THROWS_EXCEPTION(AppError, list.store(list.withName("Nuovo")));
        QCOMPARE(readBytes("ctg"), QByteArray("Zeta\r\n"));
        QCOMPARE(list.names(), QStringList{"Zeta"});

        // The file is made writable again so it can be removed.
        makeWritable("ctg");
        QVERIFY(QFile::remove("ctg"));
        QVERIFY(QDir().mkpath("ctg/inner")); // cannot be read: nothing to make a change on
        QVERIFY_THROWS_EXCEPTION(AppError, list.load());
        QVERIFY_THROWS_EXCEPTION(AppError, list.withName("Nuovo"));
        QCOMPARE(list.names(), QStringList{"Zeta"});
        QCOMPARE(stored.size(), 0);
    }

    // 500,000 names padded to seven digits, plus one 100,000-character name in the middle, make
    // more than 10 MB; they must be written and read back without change.
    void largeListsAndLongNamesReadBackIntact()
    {
        QStringList names;
        for (int i = 0; i < 500'000; ++i)
            names << QStringLiteral("Destinatario %1").arg(i, 7, 10, QChar(u'0'));
        QString longName;
        for (int i = 0; i < 100'000; ++i)
            longName += QChar(u'a' + i % 26);
        names.insert(names.size() / 2, longName);
        QByteArray bytes;
        for (const QString& name : std::as_const(names))
            bytes += name.toLatin1() + "\r\n";
        QVERIFY(bytes.size() > 10'000'000);

        NameListFile::write("dst", names);
        QCOMPARE(QFileInfo("dst").size(), bytes.size());
        QVERIFY(readBytes("dst") == bytes);
        const QStringList back = NameListFile::read("dst");
        QCOMPARE(back.size(), names.size());
        QVERIFY(back == names);
        QCOMPARE(back.at(names.size() / 2).size(), 100'000);
    }
};

// No widgets are needed, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestNameListFile)
#include "tst_namelistfile.moc"
