// Exchanging records with other programs: exporting the records in view to a CSV file and
// importing the records of one.
#include "tests/Session.h"
#include "ui/main/CsvExchange.h"

#include <QProgressDialog>
#include <QPushButton>

using namespace TestSupport;

namespace {

const QByteArray Header = "Categoria,Destinatario,Oggetto,Note,File\r\n";

CsvExchange* exchange(const Session& s)
{
    return s.get<CsvExchange>("CsvExchange");
}

void exportTo(Session& s, const QString& path)
{
    s.desktop.saveAnswers.enqueue(path);
    exchange(s)->exportRecords();
}

void importFrom(Session& s, const QString& path, bool agree = true)
{
    s.desktop.fileAnswers.enqueue(path);
    s.desktop.confirmAnswers.enqueue(agree);
    exchange(s)->importRecords();
}

// Every value of the records in view, in order.
QList<Record> inView(const RecordStore& store)
{
    QList<Record> records;
    for (int row = 0; row < store.count(); ++row) {
        Record r;
        for (int f = 0; f < FieldCount; ++f)
            r[f] = store.value(row, Field(f));
        records << r;
    }
    return records;
}

// What a user can see of the catalogue and the lists: to show that something changed nothing.
struct Snapshot {
    QByteArray catalogue;
    QByteArray categories;
    QByteArray addressees;
    QList<Record> shown;
    static Snapshot of(const Session& s)
    {
        return {readBytes(s.db()), readBytes("ctg"), readBytes("dst"), inView(s.store())};
    }
    bool operator==(const Snapshot&) const = default;
};

// Presses Cancel on the progress window that shows `label`, once it is up.
bool cancelWhenShown(const std::function<void()>& work, const QString& label)
{
    return answerWindow(
        work,
        [](QWidget* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        },
        [&]() -> QWidget* {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            return dialog && dialog->labelText() == label ? dialog : nullptr;
        });
}

} // namespace

class TestExchange : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void anExportHoldsTheRecordsInViewAsCsv_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray lavoro = "Lavoro,Bianchi,,\"say \"\"hi\"\"\",/w/b.pdf\r\n";
        const QByteArray musica = "Musica,Rossi,\"concerto, live\",\"two\nlines\",/m/a.mp3\r\n";
        const QByteArray citta = "Città,Ñandú,perché,\"a\r\nb\",/c/d e.txt\r\n";
        QTest::newRow("every record, in category order") << "" << Header + citta + lavoro + musica;
        QTest::newRow("those a find shows") << "rossi" << Header + musica;
        QTest::newRow("none") << "nowhere" << Header;
    }
    void anExportHoldsTheRecordsInViewAsCsv()
    {
        QFETCH(QString, find);
        QFETCH(QByteArray, bytes);
        Session s;
        writeCatalogue(s.db(),
                       {record("Musica", "Rossi", "concerto, live", "two\nlines", "/m/a.mp3"),
                        record("Lavoro", "Bianchi", "", "say \"hi\"", "/w/b.pdf"),
                        record("Città", "Ñandú", "perché", "a\r\nb", "/c/d e.txt")});
        s.start();
        s.store().setFindText(find); // still searching when the export starts
        const QString target = s.workDir.filePath("out.csv");
        writeBytes(target, "what was there");

        exportTo(s, target);

        QCOMPARE(s.desktop.takeBoxes().size(), 0);
        QCOMPARE(readBytes(target), bytes);
        QCOMPARE(entriesIn(s.workDir.path()), QStringList({"ctg", "dst", "out.csv"}));
        // the dialog starts beside the catalogue, then where the last file went
        exportTo(s, target);
        QCOMPARE(s.desktop.dialogStarts,
                 QStringList({s.exeDir.filePath("Fascicolario.csv"), target}));
    }

    void exportedRecordsImportAsTheyWere()
    {
        const QString longPath = "/dati/a, \"b\"/" + QString(200 - 13 - 4, u'p') + ".pdf";
        QCOMPARE(longPath.size(), 200);
        const QList<Record> records{
            record("Musica", "Rossi", "concerto, \"live\"",
                   "first line\nsecond, with a comma\n\"quoted\" third\n", "/music/a.mp3"),
            record("Città", "Ñandú Åsa", "perché 😀", "  indented\r\nwindows line", longPath),
            record("Lavoro", "Bianchi", "", "", "/work/b.pdf"),
            record("Musica", "Bianchi", "", "\"", "/music/b.mp3"),
            record("città", "x", "", ",", "/c"),
            record("Lavoro", "Verdi", "", "\tcolumns\tby tabs\n", "/work/c.pdf"),
        };
        Session from;
        writeCatalogue(from.db(), records);
        from.start();
        const QString csv = from.workDir.filePath("records.csv");
        exportTo(from, csv);
        const QList<Record> exported = inView(from.store());

        Session into("", "");
        into.start();
        importFrom(into, csv);

        QCOMPARE(into.desktop.takeBoxes().size(), 1); // the question
        QCOMPARE(inView(into.store()), exported);
        QCOMPARE(readCatalogue(into.db()), exported); // stored in the order of the file
        // and exported again, byte for byte the same
        exportTo(into, into.workDir.filePath("again.csv"));
        QCOMPARE(readBytes(into.workDir.filePath("again.csv")), readBytes(csv));
    }

    void anImportIsCheckedAndMadeAsATypedRecord()
    {
        Session s;
        writeCatalogue(s.db(), {record("Lavoro", "Rossi", "", "", "/old")});
        s.start();
        const QString csv = s.workDir.filePath("in.csv");
        // a byte-order mark, columns in another order and case, one missing, LF line ends,
        // blank lines, blanks at the ends, a subject past its width
        writeBytes(csv, "\xEF\xBB\xBF"
                        "file, CATEGORIA ,destinatario,oggetto\n"
                        "/new/a.txt  ,Musica ,Rossi,  " +
                            QByteArray(60, 'x') + "\n\n" + "\"/new/b.txt\",Lavoro,Rossi,\n\n");

        importFrom(s, csv);

        QCOMPARE(
            readCatalogue(s.db()),
            QList<Record>({record("Lavoro", "Rossi", "", "", "/old"),
                           record("Musica", "Rossi", "  " + QString(48, u'x'), "", "/new/a.txt"),
                           record("Lavoro", "Rossi", "", "", "/new/b.txt")}));
        QCOMPARE(categoriesOf(s.store()), QStringList({"Lavoro", "Lavoro", "Musica"}));
        QCOMPARE(s.store().value(1, Field::File), "/new/b.txt"); // after the older Lavoro
    }

    void aMalformedFileIsRefusedWholeWithItsLineAndReason_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason");
        const QByteArray head = "Categoria,Destinatario,Note,File\r\n";
        const QByteArray good = "Nuova,Nuovo,,/a\r\n";
        QTest::newRow("empty file") << QByteArray() << 1 << "the first line must name the columns";
        QTest::newRow("unknown column")
            << QByteArray("Categoria,Colore\r\n") + good << 1
            << "unknown column \"Colore\" (the columns are Categoria, Destinatario, Oggetto, Note, "
               "File)";
        QTest::newRow("a column twice")
            << QByteArray("Note,File,note\r\n") << 1 << "the column \"note\" is named twice";
        QTest::newRow("unclosed quote, after a note of three lines")
            << head + good + "A,B,\"one\r\ntwo\r\nthree\",/f\r\nA,\"B,,/f\r\n" + good << 6
            << "a value in quotes has no closing quote";
        QTest::newRow("text after a closing quote")
            << head + good + "\"A\"x,B,,/f\r\n"
            << 3 << "a closing quote is followed by text instead of a comma";
        QTest::newRow("quote inside a value")
            << head + good + "A,B\"c,,/f\r\n"
            << 3 << "a quote inside a value that is not in quotes";
        QTest::newRow("too many values") << head + good + "A,B,,/f,x\r\n" + good << 3
                                         << "5 values where the first line names 4 columns";
        QTest::newRow("too few values") << head + "A,B,/f\r\n"
                                        << 2 << "3 values where the first line names 4 columns";
        QTest::newRow("invalid UTF-8") << head + good + "A,B\xff,,/f\r\n"
                                       << 3 << "the text is not valid UTF-8";
        QTest::newRow("overlong UTF-8") << head + "A,B,\xC0\xAF,/f\r\n"
                                        << 2 << "the text is not valid UTF-8";
        QTest::newRow("a surrogate in UTF-8") << head + "A,B,\xED\xA0\x80,/f\r\n"
                                              << 2 << "the text is not valid UTF-8";
        QTest::newRow("empty category, after a quoted note of three lines")
            << head + good + "A,B,\"one\ntwo\nthree\",/f\r\n,B,,/g\r\n"
            << 6 << "the category is empty";
        QTest::newRow("addressee of blanks") << head + "A,   ,,/f\r\n"
                                             << 2 << "the addressee is empty";
        QTest::newRow("no file") << head + good + good + "A,B,note,\r\n"
                                 << 4 << "the file is empty";
        QTest::newRow("no file column")
            << QByteArray("Categoria,Destinatario\r\nA,B\r\n") << 2 << "the file is empty";
        QTest::newRow("note too long")
            << head + "A,B," + QByteArray(NoteMaxChars + 1, 'n') + ",/f\r\n"
            << 2 << "the note is longer than 65000 characters";
        // the names go into one-name-per-line lists, where a line break makes two names of one
        // and a NUL ends the list; a path with one names no file
        const QByteArray fourColumns = "Categoria,Destinatario,Oggetto,File\r\n";
        const QString control = " holds a line break or another control character";
        QTest::newRow("a line break in a quoted category")
            << head + good + "\"Lavoro\n2024\",B,,/f\r\n" + good << 3 << "the category" + control;
        QTest::newRow("a CR in a quoted category, after a note of two lines")
            << head + "A,B,\"one\r\ntwo\",/f\r\n\"Lavoro\r\",B,,/g\r\n"
            << 4 << "the category" + control;
        QTest::newRow("a NUL in an addressee")
            << head + good + QByteArray("A,Ro") + '\0' + "ssi,,/f\r\n"
            << 3 << "the addressee" + control;
        QTest::newRow("a tab in a subject") << fourColumns + "A,B,x\ty,/f\r\n"
                                            << 2 << "the subject" + control;
        QTest::newRow("an escape in a subject") << fourColumns + "A,B,\x1b[0m,/f\r\n"
                                                << 2 << "the subject" + control;
        QTest::newRow("a DEL in a file") << head + "A,B,,/f\x7f\r\n" << 2 << "the file" + control;
        QTest::newRow("a line break in a quoted file") << head + good + good + "A,B,,\"/f\ng\"\r\n"
                                                       << 4 << "the file" + control;
    }
    void aMalformedFileIsRefusedWholeWithItsLineAndReason()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(QString, reason);
        Session s;
        writeCatalogue(s.db(), {record("Lavoro", "Rossi", "", "", "/old")});
        s.start();
        s.switchToEnglish();
        const QString csv = s.workDir.filePath("in.csv");
        writeBytes(csv, bytes);
        const Snapshot before = Snapshot::of(s);

        importFrom(s, csv);

        expectAppError(s, QString("Cannot import file \"%1\", line %2: %3. No record was added.")
                              .arg(csv)
                              .arg(line)
                              .arg(reason));
        QCOMPARE(Snapshot::of(s), before);
    }

    void aFileChangedWhileTheQuestionIsUpIsAddedAsItWasRead_data()
    {
        QTest::addColumn<QByteArray>("changedTo");
        QTest::newRow("emptied") << QByteArray();
        QTest::newRow("written over") << Header + "Altro,Altri,,,/x\r\n";
    }
    void aFileChangedWhileTheQuestionIsUpIsAddedAsItWasRead()
    {
        QFETCH(QByteArray, changedTo);
        Session s;
        s.start();
        const QString csv = s.workDir.filePath("in.csv");
        // more than a page, so that an emptied file takes away memory the records could use
        const QString note(20000, u'n');
        writeBytes(csv,
                   Header + "Lavoro,Rossi,,,/a\r\nMusica,Bianchi,," + note.toUtf8() + ",/b\r\n");
        s.desktop.whileShown = [&] {
            QFile file(csv);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(0));
            file.write(changedTo);
        };

        importFrom(s, csv);

        QCOMPARE(readCatalogue(s.db()),
                 QList<Record>({record("Lavoro", "Rossi", "", "", "/a"),
                                record("Musica", "Bianchi", "", note, "/b")}));
    }

    void aNoteOfExactlyTheLongestLengthIsTaken()
    {
        Session s;
        s.start();
        const QString csv = s.workDir.filePath("in.csv");
        // characters of two UTF-16 units count twice, as the insert screen counts them
        const QByteArray smiles =
            QString::fromUcs4(U"\U0001F600").toUtf8().repeated(NoteMaxChars / 2);
        writeBytes(csv, "Categoria,Destinatario,Note,File\r\nA,B," + smiles + ",/f\r\nA,B," +
                            QByteArray(NoteMaxChars, 'n') + ",/g\r\n");

        importFrom(s, csv);

        QCOMPARE(s.store().totalCount(), 2);
    }

    void newNamesAreOfferedForTheLists_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QByteArray>("ctg");
        QTest::addColumn<QByteArray>("dst");
        QTest::addColumn<int>("records");
        QTest::newRow("yes") << true << QByteArray("Arte\r\nLavoro\r\nMusica\r\nmusica\r\nZoo\r\n")
                             << QByteArray("Rossi\r\nverdi\r\n") << 5;
        QTest::newRow("no") << false << QByteArray("Lavoro\r\nMusica\r\n")
                            << QByteArray("Rossi\r\n") << 1;
    }
    void newNamesAreOfferedForTheLists()
    {
        QFETCH(bool, agree);
        QFETCH(QByteArray, ctg);
        QFETCH(QByteArray, dst);
        QFETCH(int, records);
        Session s; // lists: Lavoro, Musica; Rossi
        writeCatalogue(s.db(), {record("Lavoro", "Rossi", "", "", "/old")});
        s.start();
        s.switchToEnglish();
        const QString csv = s.workDir.filePath("in.csv");
        writeBytes(csv, Header + "Zoo,Rossi,,,/a\r\nmusica,verdi,,,/b\r\nArte,Rossi,,,/c\r\n"
                                 "Zoo,verdi,,,/d\r\n");

        importFrom(s, csv, agree);

        const QList<FakeDesktop::Box> boxes = s.desktop.takeBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, FakeDesktop::Kind::Question);
        QCOMPARE(boxes[0].text, "Records to add to the catalogue from \"" + csv +
                                    "\": 4.\nNames not yet in the lists, to add to them: 3 "
                                    "categories, 1 addressees.\nAdd them?");
        QCOMPARE(readBytes("ctg"), ctg);
        QCOMPARE(readBytes("dst"), dst);
        QCOMPARE(s.store().totalCount(), records);
        QCOMPARE(readCatalogue(s.db()).size(), records);
        // the insert screen offers them
        QCOMPARE(s.get<QComboBox>("DBComboBox1")->count(), ctg.count("\r\n"));
    }

    void theTextsFollowTheLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("cannotRead");
        QTest::newRow("it") << false
                            << "Record da aggiungere al catalogo da \"%1\": 1.\nAggiungerli?"
                            << "Impossibile importare il file \"%1\", riga 2: la categoria è "
                               "vuota. Nessun record è stato aggiunto."
                            << "Impossibile leggere il file \"%1\". ";
        QTest::newRow("en") << true << "Records to add to the catalogue from \"%1\": 1.\nAdd them?"
                            << "Cannot import file \"%1\", line 2: the category is empty. No "
                               "record was added."
                            << "Cannot read file \"%1\". ";
    }
    void theTextsFollowTheLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, question);
        QFETCH(QString, error);
        QFETCH(QString, cannotRead);
        Session s;
        s.start();
        if (english)
            s.switchToEnglish();
        const QString good = s.workDir.filePath("good.csv");
        const QString bad = s.workDir.filePath("bad.csv");
        const QString missing = s.workDir.filePath("missing.csv");
        writeBytes(good, Header + "Lavoro,Rossi,,,/a\r\n");
        writeBytes(bad, Header + ",Rossi,,,/a\r\n");

        importFrom(s, good, false);
        QCOMPARE(s.desktop.takeBoxes().value(0).text, question.arg(good));
        importFrom(s, bad);
        expectAppError(s, error.arg(bad));
        importFrom(s, missing);
        expectAppError(s, cannotRead.arg(missing), TextIs::Start);
        const QString nowhere = s.workDir.filePath("no/such/folder/out.csv");
        exportTo(s, nowhere);
        expectAppError(s,
                       QString(english ? "Cannot write file \"%1\". "
                                       : "Impossibile scrivere il file \"%1\". ")
                           .arg(nowhere),
                       TextIs::Start);
    }

    void importedRecordsJoinAFindOrFilterInForce_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("find") << "rossi"
                              << "" << QStringList({"/new/r", "/old/r"});
        QTest::newRow("letter filter") << ""
                                       << "[Categoria]='M*'" << QStringList({"/old/m", "/new/m"});
    }
    void importedRecordsJoinAFindOrFilterInForce()
    {
        QFETCH(QString, find);
        QFETCH(QString, filter);
        QFETCH(QStringList, files);
        Session s;
        writeCatalogue(s.db(), {record("Musica", "Bianchi", "", "", "/old/m"),
                                record("Lavoro", "Rossi", "", "", "/old/r")});
        s.start();
        if (!filter.isEmpty()) {
            s.store().setFilter(filter);
            s.store().setFiltered(true);
        } else {
            s.store().setFindText(find);
            s.store().waitForFind();
        }
        const QString csv = s.workDir.filePath("in.csv");
        writeBytes(csv, Header + "Arte,Rossi,,,/new/r\r\nMusica,Verdi,,,/new/m\r\n");

        importFrom(s, csv);

        s.store().waitForFind();
        QStringList shown;
        for (const Record& r : inView(s.store()))
            shown << r[fieldIndex(Field::File)];
        QCOMPARE(shown, files);
        QCOMPARE(s.store().totalCount(), 4);
    }

    void cancellingLongWorkLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("label");
        QTest::newRow("export") << true << true << "Exporting records...";
        QTest::newRow("export, it") << true << false << "Esportazione dei record...";
        QTest::newRow("import, reading") << false << true << "Reading the file...";
        QTest::newRow("import, reading, it") << false << false << "Lettura del file...";
        QTest::newRow("import, storing") << false << true << "Adding the records...";
        QTest::newRow("import, storing, it") << false << false << "Aggiunta dei record...";
    }
    void cancellingLongWorkLeavesEverythingAsItWas()
    {
        QFETCH(bool, exporting);
        QFETCH(bool, english);
        QFETCH(QString, label);
        const int Records = exporting ? 100000 : 300000; // long enough to be cancelled
        Session s;
        if (exporting)
            runSql(s.db(),
                   QString("CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, "
                           "Note TEXT, File TEXT);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                           "i < %1) INSERT INTO records SELECT 'C' || (i % 50), 'Rossi', 'x', "
                           "printf('%.500c', 'n'), '/f/' || i FROM n")
                       .arg(Records));
        else
            writeCatalogue(s.db(), {record("Lavoro", "Rossi", "", "", "/old")});
        s.start();
        if (english)
            s.switchToEnglish();
        exchange(s)->setProgressDelay(0);
        const QString csv = s.workDir.filePath("records.csv");
        QByteArray bytes = Header;
        if (!exporting) {
            for (int i = 0; i < Records; ++i)
                bytes += "Nuova" + QByteArray::number(i % 50) + ",Nuovo,x,\"a note\",/f/" +
                         QByteArray::number(i) + "\r\n";
        }
        writeBytes(csv, bytes);
        const Snapshot before = Snapshot::of(s);
        const QStringList files = entriesIn(s.workDir.path());

        QVERIFY(cancelWhenShown(
            exporting ? std::function<void()>([&] { exportTo(s, csv); })
                      : [&] { importFrom(s, csv); },
            label));

        QCOMPARE(s.desktop.takeBoxes().size(),
                 label.contains("Add") || label.contains("Aggiunta") ? 1 : 0);
        QCOMPARE(readBytes(csv), bytes);
        QCOMPARE(entriesIn(s.workDir.path()), files);
        QVERIFY(Snapshot::of(s) == before);
        QCOMPARE(s.get<QComboBox>("DBComboBox1")->count(), 2);
    }
};

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
