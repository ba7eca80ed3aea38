// Read the files' text, from the view screen's menu, and the find box finding records by it.
#include "bench/ContentCorpus.h"
#include "data/content/ContentIndex.h"
#include "tests/ViewFixture.h"
#include "ui/view/TextReading.h"

#include <QLineEdit>
#include <QSemaphore>
#include <QTest>

using namespace TestSupport;
using namespace ViewFixture;

class TestTextFind : public QObject {
    Q_OBJECT

    struct Corpus {
        QString pdf, docx, txt;
    };
    // Three documents with words in them only (none in the records' fields).
    static Corpus writeCorpus(const QString& folder)
    {
        Corpus c{folder + "/mutuo.pdf", folder + "/affitto.docx", folder + "/spesa.txt"};
        const bool written =
            ContentCorpus::writePdf(c.pdf, {"Richiesta di mutuo ipotecario\nCittà di Roma"}) &&
            ContentCorpus::writeDocx(c.docx, {"Contratto di locazione", "perché scade"}) &&
            ContentCorpus::writeText(c.txt, "zucchero e caffè", ContentCorpus::Encoding::Utf8);
        if (!written)
            qFatal("cannot write the documents in %s", qPrintable(folder));
        return c;
    }
    static QList<Record> recordsOf(const Corpus& c)
    {
        return {record("Banca", "Rossi", "lettera", "", c.pdf),
                record("Casa", "Bianchi", "documento", "", c.docx),
                record("Spesa", "Verdi", "lista", "", c.txt)};
    }
    static void readTexts(Session& s)
    {
        choose(rightClick(s, 0), "ReadTextsAction");
        QTRY_VERIFY(!s.desktop.boxes.isEmpty());
    }
    static QStringList found(Session& s, const QString& text)
    {
        auto* box = s.get<QLineEdit>("FindBox");
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        s.store().view().waitForFind();
        QCoreApplication::processEvents();
        return shownCategories(s);
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void theFindBoxFindsWordsOfTheFilesText_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("tip");
        QTest::newRow("English")
            << true
            << "The files' text has been read, for the find box.\n\nRead: 3\nUnchanged: 0\n"
               "Missing (their text is kept): 0\nUnreadable: 0\nOn a drive that does not answer: 0"
            << "1 of them found by the text of its file";
        QTest::newRow("Italian")
            << false
            << "Il testo dei file è stato letto, per la casella Trova.\n\nLetti: 3\nInvariati: 0\n"
               "Mancanti (il loro testo resta): 0\nIlleggibili: 0\nSu un'unità che non risponde: 0"
            << "1 di questi trovato nel testo del suo file";
    }
    void theFindBoxFindsWordsOfTheFilesText()
    {
        QFETCH(bool, english);
        QFETCH(QString, summary);
        QFETCH(QString, tip);
        Session s;
        const Corpus c = writeCorpus(s.workDir.path());
        openView(s, english, recordsOf(c));
        QCOMPARE(found(s, "citta"), QStringList{}); // nothing read yet: fields only
        const QByteArray catalogue = readBytes(s.db());

        readTexts(s);
        QCOMPARE(boxTexts(s), QStringList{summary});
        QCOMPARE(s.desktop.boxes[0].progressesOpen, 0); // said once its window is gone
        QCOMPARE(readBytes(s.db()), catalogue);         // the catalogue is only read
        QVERIFY(QFile::exists(s.folder() + "/Fascicolario.idx"));
        // the words in the find box are looked for again, in the text just read
        s.store().view().waitForFind();
        QCoreApplication::processEvents();
        QCOMPARE(shownCategories(s), QStringList{"Banca"});

        QCOMPARE(found(s, "CITTA"), QStringList{"Banca"}); // accents and case aside
        QVERIFY(s.get<QLineEdit>("FindBox")->toolTip().endsWith(tip));
        QCOMPARE(found(s, "perche"), QStringList{"Casa"});          // in a DOCX
        QCOMPARE(found(s, "caffe zucc"), QStringList{"Spesa"});     // a word's beginning
        QCOMPARE(found(s, "verdi zucchero"), QStringList{"Spesa"}); // one in a field
        QCOMPARE(found(s, "verdizucchero"), QStringList{});         // not split between them
        // the records found by their fields first
        QCOMPARE(found(s, "lettera mutuo"), QStringList{"Banca"});
        QCOMPARE(found(s, "casa"), QStringList{"Casa"});
        QVERIFY(!s.get<QLineEdit>("FindBox")->toolTip().contains('\n'));
    }

    // A missing file keeps its text; a changed one is read again; a record deleted takes its
    // file's text out of the index at the next reading.
    void aReadingAgainFollowsTheFiles()
    {
        Session s;
        const Corpus c = writeCorpus(s.workDir.path());
        openView(s, true, recordsOf(c));
        readTexts(s);
        s.desktop.boxes.clear();
        QVERIFY(QFile::remove(c.pdf));
        QVERIFY(ContentCorpus::writeText(c.txt, "farina e sale, più lungo",
                                         ContentCorpus::Encoding::Utf8));
        readTexts(s);
        QVERIFY2(boxTexts(s).value(0).contains("Read: 1\nUnchanged: 1\nMissing (their text is "
                                               "kept): 1"),
                 qPrintable(boxTexts(s).value(0)));
        QCOMPARE(found(s, "ipotecario"), QStringList{"Banca"}); // its drive may be away
        QCOMPARE(found(s, "farina"), QStringList{"Spesa"});
        QCOMPARE(found(s, "zucchero"), QStringList{});

        found(s, "");
        const QString index = s.folder() + "/Fascicolario.idx";
        QVERIFY(ContentIndex::match(index, {"ipotecario"}).wordsIn(c.pdf.toUtf8()));
        s.store().cursor().setCurrentRow(0);
        s.store().cursor().deleteCurrent();
        s.desktop.boxes.clear();
        readTexts(s);
        QVERIFY(!ContentIndex::match(index, {"ipotecario"}).wordsIn(c.pdf.toUtf8()));
    }

    // Cancel: the reading stops, the user is told what was read, the catalogue is as it was.
    void aCancelledReadingKeepsWhatWasRead()
    {
        Session s;
        const Corpus c = writeCorpus(s.workDir.path());
        openView(s, true, recordsOf(c));
        auto* reading = s.form->findChild<TextReading*>("TextReading");
        QVERIFY(reading);
        reading->setProgressDelay(0);
        // each file is held until the user has pressed Cancel (or for 10 seconds)
        auto held = std::make_shared<QSemaphore>();
        reading->indexer().setHold([held](const QByteArray&) { held->tryAcquire(1, 10000); });
        const QByteArray catalogue = readBytes(s.db());
        s.desktop.cancelOn = {"Reading the files' text…", 0};
        QElapsedTimer took;
        took.start();
        choose(rightClick(s, 0), "ReadTextsAction");
        held->release(3);
        QTRY_VERIFY(!s.desktop.boxes.isEmpty());
        QVERIFY2(took.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
        QVERIFY2(boxTexts(s).value(0).startsWith("Reading the files' text was cancelled"),
                 qPrintable(boxTexts(s).value(0)));
        QCOMPARE(s.desktop.progresses.size(), 1);
        QVERIFY(s.desktop.progresses[0]->canceled);
        QCOMPARE(s.desktop.progresses[0]->details.name, "TextReadingProgress");
        QCOMPARE(readBytes(s.db()), catalogue);
        // the index is usable, and a new reading reads what the cancelled one left
        reading->indexer().setHold({});
        s.desktop.cancelOn = {};
        s.desktop.boxes.clear();
        readTexts(s);
        QCOMPARE(found(s, "perche"), QStringList{"Casa"});
    }
};

QTEST_MAIN(TestTextFind)
#include "tst_textfind.moc"
