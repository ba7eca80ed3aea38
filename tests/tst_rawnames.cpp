// Files whose names are not text. A name on Linux is any bytes; a catalogue filled by another
// program may keep one that is not valid UTF-8, which a QString cannot hold. The bytes the
// catalogue keeps are the file's name: they stay as they are, and they are what is opened,
// looked for and moved. A name the program cannot keep is refused where it comes in.
#include "data/records/RecordStore.h"
#include "platform/desktop/QtDesktop.h"
#include "platform/system/LocalPath.h"
#include "tests/UrlCatcher.h"
#include "tests/ViewFixture.h"
#include "ui/view/FileMarks.h"

#include <QDesktopServices>
#include <QFont>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;
using namespace ViewFixture;

namespace {

// A folder's name and a file's name of an older program, in Latin-1: "bad" followed by two
// bytes that begin no UTF-8 character, and "café.pdf" with its é as one byte.
const QByteArray BadFolder = "bad\xff\xfe";
const QByteArray BadFile = "caf\xe9.pdf";

// A fresh folder for files whose names are not text, removed with the system's own calls:
// QTemporaryDir reads the names it finds as text, and cannot remove such a file.
struct Scratch {
    QByteArray path = QDir::tempPath().toUtf8() + "/rawnames-XXXXXX";

    Scratch()
    {
        if (!::mkdtemp(path.data()))
            qFatal("cannot make a temporary folder");
    }
    ~Scratch()
    {
        const auto remove = [](const char* name, const struct stat*, int, struct FTW*) {
            return ::remove(name);
        };
        ::nftw(path.constData(), remove, 16, FTW_DEPTH | FTW_PHYS);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

// Makes a file, and the folders above it, whose path is exactly these bytes: with the system's
// own calls, since Qt would read the name as text and make another.
void makeFile(const QByteArray& path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1)) {
        const QByteArray folder = path.left(slash);
        QVERIFY2(::mkdir(folder.constData(), 0755) == 0 || errno == EEXIST, folder.constData());
    }
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY2(fd >= 0, path.constData());
    ::close(fd);
}

const char* columnOf(Field f)
{
    return fieldInfo(f).name;
}

// Sets a field of a catalogue's record to these bytes, as another program can: SQLite keeps a
// TEXT value as the bytes it is given.
void setBytes(const QString& db, qint64 rowId, Field f, const QByteArray& bytes)
{
    runSql(db, QStringLiteral("UPDATE records SET %1 = CAST(x'%2' AS TEXT) WHERE rowid = %3")
                   .arg(QLatin1String(columnOf(f)), QLatin1String(bytes.toHex()))
                   .arg(rowId));
}

// The bytes of a field of every record, in file order, as SQLite gives them: "hex,hex;hex,…".
QString hexOf(const QString& db, Field f)
{
    return dumpOf(db, QStringLiteral("SELECT hex(%1) FROM records ORDER BY rowid")
                          .arg(QLatin1String(columnOf(f))));
}

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// A session on the view screen, in English, over `records`, whose File fields are then set to
// `files` (in file order) where one is given.
void openViewOnBytes(Session& s, const QList<Record>& records, const QByteArrayList& files)
{
    writeCatalogue(s.db(), records);
    for (qsizetype i = 0; i < files.size(); ++i)
        if (!files[i].isNull())
            setBytes(s.db(), i + 1, Field::File, files[i]);
    s.start();
    s.switchToEnglish();
    s.openViewScreen();
}

// The address of a file as a file manager hands it over in a drop: its bytes percent-encoded.
QUrl droppedUrl(const QByteArray& path)
{
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

QString refusal(const QString& shown, bool english)
{
    return (english ? QStringLiteral("The name of \"%1\" cannot be stored: it is not valid text "
                                     "(UTF-8). Rename the file or folder and choose it again.")
                    : QStringLiteral("Il nome di \"%1\" non può essere memorizzato: non è un testo "
                                     "valido (UTF-8). Rinominare il file o la cartella e "
                                     "sceglierlo di nuovo."))
        .arg(shown);
}

} // namespace

class TestRawNames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void anEditWritesBackWhatItLeftAsItWas_data()
    {
        QTest::addColumn<int>("field"); // the field holding bytes that are not text
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("edited"); // the field the edit changes
        const auto row = [](const char* name, Field f, const QByteArray& bytes, Field edited) {
            QTest::newRow(name) << int(f) << bytes << int(edited);
        };
        row("file", Field::File, "/docs/" + BadFolder + "/" + BadFile, Field::Oggetto);
        row("file, the note edited", Field::File, "/" + BadFile, Field::Note);
        row("category", Field::Categoria, "Caff\xe8", Field::Oggetto);
        row("addressee", Field::Destinatario, "Citt\xe0", Field::Oggetto);
        row("subject", Field::Oggetto, "perch\xe9", Field::Note);
        row("note", Field::Note, "gi\xf9\r\n\xff", Field::Oggetto);
    }
    void anEditWritesBackWhatItLeftAsItWas()
    {
        QFETCH(int, field);
        QFETCH(QByteArray, bytes);
        QFETCH(int, edited);
        QTemporaryDir dir;
        const QString db = dir.filePath("Fascicolario.db");
        writeCatalogue(db, {record("Lavoro", "Rossi", "contratto", "una nota", "/docs/a.pdf")});
        setBytes(db, 1, Field(field), bytes);
        QStringList before;
        for (int f = 0; f < FieldCount; ++f)
            before << hexOf(db, Field(f));

        RecordStore store;
        store.open(db);
        store.cursor().setCurrentRow(0);
        store.cursor().edit();
        store.cursor().setPendingValue(Field(edited), "nuovo");
        store.cursor().post();

        QStringList expected = before;
        expected[edited] = hex("nuovo");
        for (int f = 0; f < FieldCount; ++f)
            QCOMPARE(hexOf(db, Field(f)), expected[f]);
        QCOMPARE(store.view().utf8Value(0, Field(field)).toByteArray(), bytes); // and so in memory
    }

    void anEditOnTheInsertScreenKeepsTheFilesBytes()
    {
        Session s;
        const QByteArray file = "/docs/" + BadFolder + "/" + BadFile;
        openViewOnBytes(s, {record("Lavoro", "Rossi", "contratto", "", "/x")}, {file});
        choose(rightClick(s, 0), "EditAction");
        auto* subject = s.get<QLineEdit>("DBEdit3");
        subject->selectAll();
        QTest::keyClicks(subject, "accordo");
        s.save();
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(dumpOf(s.db(), "SELECT Oggetto FROM records"), "accordo");
        QCOMPARE(hexOf(s.db(), Field::File), hex(file));
    }

    void theFileIsOpenedByItsBytes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("folder"); // the file's folder is opened rather than the file
        QTest::newRow("Open File") << "Button13" << false;
        QTest::newRow("double click") << "double click" << false;
        QTest::newRow("menu: Open file") << "OpenFileAction" << false;
        QTest::newRow("menu: Open containing folder") << "OpenFolderAction" << true;
    }
    void theFileIsOpenedByItsBytes()
    {
        QFETCH(QString, way);
        QFETCH(bool, folder);
        Scratch scratch;
        Session s;
        const QByteArray folderPath = scratch.path + "/" + BadFolder;
        const QByteArray file = folderPath + "/" + BadFile;
        makeFile(file);
        openViewOnBytes(s, {record("A", "a", "", "", "/x")}, {file});
        if (way == "Button13") {
            s.openFile();
        } else if (way == "double click") {
            QTest::mouseDClick(s.get<QTableView>("DBGrid1")->viewport(), Qt::LeftButton, {},
                               {20, 5});
        } else {
            choose(rightClick(s, 0), qPrintable(way));
        }
        waitForAnswer(s);
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(s.desktop.openedPaths, QByteArrayList{folder ? folderPath : file});
    }

    void theRealOpenerIsHandedTheSameBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("file name not text") << BadFile;
        QTest::newRow("folder name not text") << BadFolder + "/" + BadFile;
        QTest::newRow("folder") << BadFolder;
        QTest::newRow("marks of an address") << QByteArray("a #1 ?x=100%25 & b.pdf");
        QTest::newRow("accented text") << QByteArray("caff\xc3\xa8/cos\xc3\xac.pdf");
    }
    void theRealOpenerIsHandedTheSameBytes()
    {
        QFETCH(QByteArray, name);
        Scratch dir;
        const QByteArray path = dir.path + "/" + name;
        if (name == BadFolder)
            QCOMPARE(::mkdir(path.constData(), 0755), 0);
        else
            makeFile(path);
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        const auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        QtDesktop real;
        QVERIFY(real.openPath(path));
        QCOMPARE(catcher.urls.size(), 1);
        const QUrl url = catcher.urls[0];
        QVERIFY(url.isLocalFile());
        // what the opener is handed is the encoded address: it decodes to those very bytes
        const QByteArray encoded = url.toEncoded();
        QVERIFY2(encoded.startsWith("file:///"), encoded.constData());
        QCOMPARE(QByteArray::fromPercentEncoding(encoded.sliced(7)), path);
        if (LocalPath::isText(path)) // a name that is text reads as itself
            QCOMPARE(url.toLocalFile(), QString::fromUtf8(path));
    }

    void theMarkSaysWhetherTheFileIsThere_data()
    {
        QTest::addColumn<QByteArray>("name"); // the record's file, below a fresh folder
        QTest::addColumn<QByteArray>("made"); // the file there is
        const QByteArray inBadFolder = BadFolder + "/x.pdf";
        QTest::newRow("file name not text, there") << BadFile << BadFile;
        QTest::newRow("file name not text, missing") << BadFile << QByteArray("other.pdf");
        QTest::newRow("folder name not text, there") << inBadFolder << inBadFolder;
        QTest::newRow("folder name not text, missing") << inBadFolder << QByteArray("x.pdf");
        // the name read as text, with U+FFFD in it, names no file
        QTest::newRow("the name read as text") << QString::fromUtf8(BadFile).toUtf8() << BadFile;
    }
    void theMarkSaysWhetherTheFileIsThere()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, made);
        const bool there = name == made;
        Scratch scratch;
        Session s;
        const QByteArray root = scratch.path;
        makeFile(root + "/" + made);
        openViewOnBytes(s, {record("A", "a", "", "", "/x")}, {root + "/" + name});
        const QModelIndex cell = s.get<QTableView>("DBGrid1")->model()->index(0, 4);
        const FileProbe::State expected =
            there ? FileProbe::State::Exists : FileProbe::State::Missing;
        QTRY_COMPARE(fileStateOf(s, 0), expected);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), there ? "" : "File not found");
        QCOMPARE(cell.data(Qt::FontRole).value<QFont>().italic(), !there);
    }

    void aMovedFolderKeepsTheNamesBytes_data()
    {
        QTest::addColumn<QByteArray>("chosen"); // the folder chosen, as its bytes
        QTest::addColumn<QString>("question");  // empty: the folder is refused
        QTest::addColumn<QByteArrayList>("after");
        const QByteArray badName = "/" + BadFolder + "/" + BadFile;
        QTest::newRow("the folder the file lies in")
            << "{root}/new/" + BadFolder
            << "\"{root}/old\" and the folders below it hold the files of 2 records: 2 files are "
               "missing, 1 is in the new folder.\nReplace \"{root}/old\" with \"{root}/new\" in "
               "the paths of the records whose file is in the new folder? Records whose file is "
               "there are left as they are."
            << QByteArrayList{"{root}/new" + badName, "{root}/old/a.txt"};
        QTest::newRow("a folder whose name is not text")
            << QByteArray("{root}/moved\xff") << QString()
            << QByteArrayList{"{root}/old" + badName, "{root}/old/a.txt"};
    }
    void aMovedFolderKeepsTheNamesBytes()
    {
        QFETCH(QByteArray, chosen);
        QFETCH(QString, question);
        QFETCH(QByteArrayList, after);
        Scratch scratch;
        Session s;
        const QByteArray root = scratch.path;
        const auto rooted = [&](QByteArray path) { return path.replace("{root}", root); };
        makeFile(root + "/new/" + BadFolder + "/" + BadFile);
        makeFile(root + "/moved\xff/x");
        openViewOnBytes(
            s, {record("A", "a", "", "", "/x"), record("B", "b", "", "", "/y")},
            {rooted("{root}/old/" + BadFolder + "/" + BadFile), rooted("{root}/old/a.txt")});
        // the dialog gives the folder as text, with U+FFFD for what it could not read
        const QString shown = QString::fromUtf8(rooted(chosen));
        s.desktop.folderAnswers.enqueue(shown);
        s.desktop.confirmAnswers.enqueue(true);
        QTRY_COMPARE(fileStateOf(s, 0), FileProbe::State::Missing);
        choose(rightClick(s, 0), "ReplaceFolderAction");
        QTRY_COMPARE(boxTexts(s).size(), 1);
        QCOMPARE(boxTexts(s),
                 QStringList{question.isEmpty()
                                 ? refusal(shown, true)
                                 : question.replace("{root}", QString::fromUtf8(root))});
        QStringList expected;
        for (const QByteArray& path : after)
            expected << hex(rooted(path));
        QCOMPARE(hexOf(s.db(), Field::File), expected.join(u';'));
    }

    void aNameThatIsNotTextIsRefused_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("kept");
        const QByteArray bad = BadFolder + "/" + BadFile;
        // a name may hold U+FFFD of its own, as text: that one is kept
        const QByteArray replacement = "ok\xef\xbf\xbd.pdf";
        QTest::newRow("dropped") << "drop" << bad << true << false;
        QTest::newRow("dropped, in Italian") << "drop" << bad << false << false;
        QTest::newRow("dropped, only the file's name") << "drop" << BadFile << true << false;
        QTest::newRow("Select a file") << "select" << bad << true << false;
        QTest::newRow("Locate file") << "locate" << bad << false << false;
        QTest::newRow("dropped, U+FFFD as text") << "drop" << replacement << true << true;
        QTest::newRow("Select a file, U+FFFD as text") << "select" << replacement << true << true;
        QTest::newRow("Locate file, U+FFFD as text") << "locate" << replacement << true << true;
    }
    void aNameThatIsNotTextIsRefused()
    {
        QFETCH(QString, way);
        QFETCH(QByteArray, name);
        QFETCH(bool, english);
        QFETCH(bool, kept);
        Scratch scratch;
        Session s;
        const QByteArray path = scratch.path + "/" + name;
        makeFile(path);
        // what a file dialog gives for it
        const QString shown = QString::fromUtf8(path);
        if (way == "locate") {
            writeCatalogue(s.db(), {record("A", "a", "", "", "/docs/a.pdf")});
            s.start();
            if (english)
                s.switchToEnglish();
            s.openViewScreen();
            s.desktop.fileAnswers.enqueue(shown);
            choose(rightClick(s, 0), "LocateAction");
            QTRY_VERIFY(!s.desktop.dialogStarts.isEmpty());
            waitForAnswer(s);
            QCOMPARE(hexOf(s.db(), Field::File), hex(kept ? path : "/docs/a.pdf"));
        } else {
            s.start();
            if (english)
                s.switchToEnglish();
            s.openInsertScreen();
            if (way == "drop") {
                QMimeData data;
                data.setUrls({droppedUrl(path)});
                drop(s.get<QWidget>("FrmIns"), &data);
            } else {
                s.chooseFile(shown);
            }
            QCOMPARE(s.get<QLineEdit>("DBEdit5")->text(), kept ? shown : QString());
            QCOMPARE(s.store().view().totalCount(), 0);
        }
        QCOMPARE(boxTexts(s), kept ? QStringList() : QStringList{refusal(shown, english)});
    }
};

QTEST_MAIN(TestRawNames)
#include "tst_rawnames.moc"
