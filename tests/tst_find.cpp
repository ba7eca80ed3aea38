#include "data/find/RecordView.h"
#include "data/records/Catalogue.h"
#include "data/records/RecordModel.h"
#include "data/records/RecordStore.h"
#include "tests/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <functional>

using namespace TestSupport;

class TestFind : public QObject {
    Q_OBJECT

private:
    static void add(RecordStore& store, const Record& r)
    {
        store.cursor().insert();
        for (int i = 0; i < FieldCount; ++i)
            if (!r[i].isEmpty())
                store.cursor().setPendingValue(Field(i), r[i]);
        store.cursor().post();
    }
    // The subjects of the records in view, in view order: each record of the small catalogue has
    // its own.
    static QStringList subjects(const RecordStore& store)
    {
        QStringList list;
        for (int i = 0; i < store.view().count(); ++i)
            list << store.view().value(i, Field::Oggetto);
        return list;
    }
    static void find(RecordStore& store, const QString& text) { find(store.view(), text); }
    static void find(RecordView& view, const QString& text)
    {
        view.setFindText(text);
        view.waitForFind();
    }
    static void smallCatalogue(RecordStore& store)
    {
        add(store, record("Lavoro", "Rossi Mario", "Perché no", {}, "/doc/a.pdf"));
        add(store, record("Casa", "Bianchi", "Affitto 50%", "rate_mensili", {}));
        add(store, record("Èlite", "O'Brien", "[bozza]", "*stella*", "C:\\x.txt"));
        // the accent as a mark of its own after the letter (as some systems write names)
        add(store, record("Arte", "Verdi", QString("Quadro cafe") + QChar(0x301), "olio su tela",
                          "/img/tela.jpg"));
        add(store, record("Lavoro", "Neri", "Relazione",
                          "una lunga nota scritta per provare la ricerca con una città in fondo",
                          "/home/neri/relazione finale.odt"));
    }

    // Case and accents folded away as a reader would: decomposed, accents dropped, case folded.
    static QString plain(const QString& s)
    {
        QString out;
        for (QChar c : s.normalized(QString::NormalizationForm_D))
            if (c.category() != QChar::Mark_NonSpacing)
                out += c;
        return out.toCaseFolded();
    }
    static bool expectedMatch(const RecordStore& store, int row, const QStringList& words)
    {
        for (const QString& w : words) {
            bool inSome = false;
            for (int f = 0; f < FieldCount && !inSome; ++f)
                inSome = plain(store.view().value(row, Field(f))).contains(plain(w));
            if (!inSome)
                return false;
        }
        return true;
    }
    // Row keys of every record that matches, found the slow way over all records.
    static QStringList expectedRows(RecordStore& store, const QString& text)
    {
        const QString findText = store.view().findText();
        store.view().setFindText({});
        QStringList rows;
        const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        for (int i = 0; i < store.view().count(); ++i)
            if (expectedMatch(store, i, words))
                rows << store.view().value(i, Field::Categoria) + '|' +
                            store.view().value(i, Field::Oggetto);
        find(store, findText);
        return rows;
    }
    // A stand-in for the index of the files' text: the text of each file by path; a word is in
    // a text when one of the text's words begins with it (case and accents aside).
    static ContentSearch textsOf(const QHash<QString, QString>& texts)
    {
        return [texts](const QStringList& words) {
            ContentHits hits;
            for (auto it = texts.begin(); it != texts.end(); ++it) {
                const QStringList inText =
                    plain(*it).split(QRegularExpression("\\W+"), Qt::SkipEmptyParts);
                quint64 mask = 0;
                for (int w = 0; w < words.size(); ++w)
                    for (const QString& t : inText)
                        if (t.startsWith(plain(words[w])))
                            mask |= quint64(1) << w;
                if (mask)
                    hits.add(it.key().toUtf8(), mask);
            }
            return hits;
        };
    }
    static QHash<QString, QString> smallTexts()
    {
        return {{"/doc/a.pdf", "Il mutuo della Banca è approvato"},
                {"/img/tela.jpg", "Banca d'Italia, relazione annuale"},
                {"/home/neri/relazione finale.odt", "mutuo: mortgage"},
                {"/nowhere/else.pdf", "mutuo"}};
    }
    static QStringList rowsInView(const RecordStore& store)
    {
        QStringList rows;
        for (int i = 0; i < store.view().count(); ++i)
            rows << store.view().value(i, Field::Categoria) + '|' +
                        store.view().value(i, Field::Oggetto);
        return rows;
    }

    // `count` records of one category and addressee, each with its number as its subject and
    // the note `noteOf` gives it: in view in the order of their numbers.
    static void numbered(Catalogue& catalogue, int count,
                         const std::function<QByteArray(int)>& noteOf)
    {
        std::vector<QByteArray> subjects;
        std::vector<QByteArray> notes;
        for (int i = 0; i < count; ++i) {
            subjects.push_back(QByteArray::number(i));
            notes.push_back(noteOf(i));
        }
        std::vector<Utf8Record> records;
        for (int i = 0; i < count; ++i)
            records.push_back({"Archivio", "Rossi", subjects[size_t(i)], notes[size_t(i)], {}});
        QVERIFY(catalogue.addRecords(records));
    }
    static QList<int> numbersInView(const RecordView& view)
    {
        QList<int> numbers;
        for (int i = 0; i < view.count(); ++i)
            numbers << view.value(i, Field::Oggetto).toInt();
        return numbers;
    }

private slots:
    void findsEveryWordWithinOneField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        const QString perche = "Perché no";
        const QString affitto = "Affitto 50%";
        const QString bozza = "[bozza]";
        const QString quadro = QString("Quadro cafe") + QChar(0x301);
        const QString relazione = "Relazione";
        // category order: Arte, Casa, Èlite, Lavoro (Perché, then Relazione)
        const QStringList all{quadro, affitto, bozza, perche, relazione};
        QTest::newRow("lower finds upper") << "mario" << QStringList{perche};
        QTest::newRow("upper finds lower") << "MARIO" << QStringList{perche};
        QTest::newRow("no accent finds accent") << "perche" << QStringList{perche};
        QTest::newRow("accent finds no accent") << "PERCHÉ" << QStringList{perche};
        QTest::newRow("capital with accent") << "elite" << QStringList{bozza};
        QTest::newRow("accent as a mark of its own") << "café" << QStringList{quadro};
        QTest::newRow("accent deep in a long note") << "CITTA" << QStringList{relazione};
        QTest::newRow("in the file's path") << "finale.odt" << QStringList{relazione};
        QTest::newRow("two words, two fields") << "rossi lavoro" << QStringList{perche};
        QTest::newRow("two words, one record each") << "rossi casa" << QStringList{};
        QTest::newRow("words in any order") << "tela olio" << QStringList{quadro};
        QTest::newRow("blanks around and between") << "  nota   scritta " << QStringList{relazione};
        QTest::newRow("category into addressee") << "lavororossi" << QStringList{};
        QTest::newRow("subject into note") << "caféolio" << QStringList{};
        QTest::newRow("note into file") << "tela/img" << QStringList{};
        QTest::newRow("subject into file, empty note between") << "no/doc" << QStringList{};
        QTest::newRow("percent is literal") << "%" << QStringList{affitto};
        QTest::newRow("underscore is literal") << "e_m" << QStringList{affitto};
        QTest::newRow("quote is literal") << "o'b" << QStringList{bozza};
        QTest::newRow("brackets are literal") << "[bozza]" << QStringList{bozza};
        QTest::newRow("star is literal") << "*stella" << QStringList{bozza};
        QTest::newRow("backslash is literal") << "c:\\x" << QStringList{bozza};
        QTest::newRow("no match") << "zzz" << QStringList{};
        QTest::newRow("empty text") << "" << all;
        QTest::newRow("only blanks") << "   " << all;
    }
    void findsEveryWordWithinOneField()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        RecordStore store;
        smallCatalogue(store);
        RecordModel model(store.view());
        QAbstractItemModelTester tester(&model);
        find(store, text);
        QCOMPARE(subjects(store), found);
        if (!text.trimmed().isEmpty()) // the first record found is current
            QCOMPARE(store.cursor().currentRow(), found.isEmpty() ? -1 : 0);
        QCOMPARE(model.rowCount(), found.size());
    }

    void storeChangesWhileFindingKeepTheResultRight()
    {
        RecordStore store;
        smallCatalogue(store);
        find(store, "tela");
        QCOMPARE(subjects(store), QStringList{"Quadro cafe\u0301"});
        add(store, record("Casa", "Verdi", "Tende", "tela grezza")); // found: shown, current
        QCOMPARE(subjects(store), (QStringList{"Quadro cafe\u0301", "Tende"}));
        QCOMPARE(store.cursor().currentValue(Field::Oggetto), QString("Tende"));
        add(store, record("Arte", "Verdi", "Scultura")); // not found: not shown
        QCOMPARE(subjects(store), (QStringList{"Quadro cafe\u0301", "Tende"}));
        store.cursor().setCurrentRow(0);
        store.cursor().deleteCurrent();
        QCOMPARE(subjects(store), QStringList{"Tende"});

        // changes made while a search runs, before its result is in
        store.view().setFindText("verdi");
        add(store, record("Arte", "Verdi", "Mosaico"));
        add(store, record("Arte", "Bianchi", "Affresco"));
        store.cursor().setCurrentRow(0); // still the older result: "Tende"
        store.cursor().deleteCurrent();
        QVERIFY(store.view().findRunning());
        QSignalSpy finished(&store.view(), &RecordView::findFinished);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(subjects(store), (QStringList{"Scultura", "Mosaico"}));
        QCOMPARE(rowsInView(store), expectedRows(store, "verdi"));

        find(store, "");
        QCOMPARE(store.view().count(), 7);
    }

    void aNewTextCancelsTheSearchStillRunning()
    {
        RecordStore store;
        smallCatalogue(store);
        QSignalSpy finished(&store.view(), &RecordView::findFinished);
        for (const char* text : {"r", "re", "rel", "rela", "relaz", "rel", "ro"})
            store.view().setFindText(QString::fromUtf8(text));
        QTRY_VERIFY(!store.view().findRunning());
        QCOMPARE(finished.count(), 1); // only the newest text's result is shown
        QCOMPARE(store.view().findText(), QString("ro"));
        QCOMPARE(subjects(store), (QStringList{"Quadro cafe\u0301", "Perché no", "Relazione"}));
        // typing on searches among those found, going back searches all again
        find(store, "ros");
        QCOMPARE(subjects(store), QStringList{"Perché no"});
        find(store, "r");
        QCOMPARE(subjects(store).size(), 5);
    }

    // The searches wait at the probe's gate until every text is typed: each older one stops as
    // soon as it looks at its rows, and only the newest searches the whole catalogue.
    void anOlderSearchStopsOnceANewerTextIsTyped()
    {
        constexpr int Records = 40000; // many times the rows searched between looks at a cancel
        const QStringList texts{"1", "12", "123", "7"};
        RecordView::FindProbe probe;
        {
            Catalogue catalogue; // the view alone: no current record, no widget
            RecordView view(catalogue);
            numbered(catalogue, Records, [](int) { return QByteArray(); });
            view.setFindProbe(&probe);
            QSignalSpy finished(&view, &RecordView::findFinished);
            QWriteLocker hold(&probe.gate);
            for (const QString& text : texts)
                view.setFindText(text);
            hold.unlock();
            QTRY_VERIFY(!view.findRunning());
            QCOMPARE(finished.count(), 1);
            QList<int> sevens;
            for (int i = 0; i < Records; ++i)
                if (QString::number(i).contains(u'7'))
                    sevens << i;
            QCOMPARE(numbersInView(view), sevens);
        } // gone once every search it began has ended
        QCOMPARE(probe.parts.load(), texts.size());
        const size_t searched = probe.rowsSearched;
        QVERIFY(searched >= size_t(Records));
        QVERIFY2(
            searched - Records < Records / 2,
            qPrintable(QString("the older searches searched %1 rows").arg(searched - Records)));
    }

    // Split into two parts (the size of a part lowered so that a small catalogue is split), a
    // search finds what one part finds: the records found on each side of the boundary and at
    // it, among all records or among those an earlier text found.
    void aSplitSearchFindsWhatOneSearchFinds_data()
    {
        QTest::addColumn<QString>("wider"); // searched first, when not empty
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("partRows");
        QTest::addColumn<QList<int>>("found");
        // 1000 records; "hit" in these, "wide" in those from 200 up
        QTest::newRow("all records, boundary at 500")
            << QString() << "hit" << 500
            << QList<int>{0, 1, 250, 498, 499, 500, 501, 599, 600, 601, 750, 998, 999};
        QTest::newRow("800 found, boundary at the 400th (600)")
            << "wide"
            << "wide hit" << 400
            << QList<int>{250, 498, 499, 500, 501, 599, 600, 601, 750, 998, 999};
    }
    void aSplitSearchFindsWhatOneSearchFinds()
    {
        QFETCH(QString, wider);
        QFETCH(QString, text);
        QFETCH(int, partRows);
        QFETCH(QList<int>, found);
        if (QThread::idealThreadCount() < 2)
            QSKIP("one processor: a search is never split");
        const QList<int> hits{0, 1, 250, 498, 499, 500, 501, 599, 600, 601, 750, 998, 999};
        RecordView::FindProbe probe;
        Catalogue catalogue;
        RecordView view(catalogue);
        numbered(catalogue, 1000, [&](int i) {
            return QByteArray(i >= 200 ? "wide " : "") + (hits.contains(i) ? "hit" : "miss");
        });
        view.setFindProbe(&probe);
        for (size_t size : {size_t(partRows), RecordView::FindPartRows}) {
            // the wider text in one part: only the search among its result is split
            view.setFindPartRows(RecordView::FindPartRows);
            find(view, {});
            find(view, wider);
            view.setFindPartRows(size);
            probe.parts = 0;
            find(view, text);
            QCOMPARE(numbersInView(view), found);
            QCOMPARE(probe.parts.load(), size == RecordView::FindPartRows ? 1 : 2);
        }
    }

    // Each word in a field or in the file's text: those found by their fields first, then those
    // found with their file's text, each in category order.
    void findsInTheFilesTextToo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<int>("byText");
        const QString perche = "Perché no";
        const QString quadro = QString("Quadro cafe") + QChar(0x301);
        const QString relazione = "Relazione";
        QTest::newRow("only in the text") << "mutuo" << QStringList{perche, relazione} << 2;
        QTest::newRow("a word's beginning") << "mut" << QStringList{perche, relazione} << 2;
        QTest::newRow("fields first, then text")
            << "relazione" << QStringList{relazione, quadro} << 1;
        QTest::newRow("one word in a field, one in the text")
            << "rossi banca" << QStringList{perche} << 1;
        QTest::newRow("both words in the text") << "banca approvato" << QStringList{perche} << 1;
        QTest::newRow("a word in neither") << "banca zzz" << QStringList{} << 0;
        QTest::newRow("a word split between field and text") << "rossimutuo" << QStringList{} << 0;
        QTest::newRow("inside a word of the text is not its beginning")
            << "ortgage" << QStringList{} << 0;
        QTest::newRow("a record's file not in the catalogue") << "else" << QStringList{} << 0;
    }
    void findsInTheFilesTextToo()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QFETCH(int, byText);
        RecordStore store;
        smallCatalogue(store);
        store.view().setContentSearch(textsOf(smallTexts()));
        RecordModel model(store.view());
        QAbstractItemModelTester tester(&model);
        find(store, text);
        QCOMPARE(subjects(store), found);
        QCOMPARE(store.view().foundByContent(), byText);
        QCOMPARE(model.rowCount(), found.size());

        // without the files' text, only the fields count
        RecordStore plainStore;
        smallCatalogue(plainStore);
        find(plainStore, text);
        QCOMPARE(plainStore.view().foundByContent(), 0);
        QCOMPARE(subjects(plainStore), found.mid(0, found.size() - byText));
    }

    // Typing on searches among the records in view only while each word grows at its end: a
    // word typed inside another may begin a word of a text that the shorter one did not.
    void typingOnFindsInTheTextAsAFreshFindDoes()
    {
        RecordStore store;
        smallCatalogue(store);
        store.view().setContentSearch(textsOf(smallTexts()));
        RecordView::FindProbe probe;
        store.view().setFindProbe(&probe);
        find(store, "ortg");
        QCOMPARE(subjects(store), QStringList{});
        find(store, "mortg");
        QCOMPARE(subjects(store), QStringList{"Relazione"});
        find(store, "mortga"); // grown at the end: among the one in view
        QCOMPARE(subjects(store), QStringList{"Relazione"});
        QCOMPARE(probe.rowsSearched.load(), size_t(5 + 5 + 1));
    }

    // A record stored or deleted while a find by the files' text is in view goes where it
    // belongs: among those found by their fields, by their text, or out of view.
    void storeChangesKeepTheRecordsFoundByTheirText()
    {
        RecordStore store;
        smallCatalogue(store);
        store.view().setContentSearch(textsOf(smallTexts()));
        find(store, "mutuo");
        QCOMPARE(subjects(store), (QStringList{"Perché no", "Relazione"}));
        add(store, record("Arte", "Verdi", "Mutuo casa"));               // by its fields: first
        add(store, record("Arte", "Verdi", "Stessa", {}, "/doc/a.pdf")); // by its text
        add(store, record("Arte", "Verdi", "Altro", {}, "/doc/b.pdf"));  // not found
        QCOMPARE(subjects(store), (QStringList{"Mutuo casa", "Stessa", "Perché no", "Relazione"}));
        QCOMPARE(store.view().foundByContent(), 3);
        store.cursor().setCurrentRow(2);
        QCOMPARE(store.cursor().currentValue(Field::Oggetto), QString("Perché no"));
        store.cursor().deleteCurrent();
        QCOMPARE(subjects(store), (QStringList{"Mutuo casa", "Stessa", "Relazione"}));
        QCOMPARE(store.view().foundByContent(), 2);
        find(store, "");
        QCOMPARE(store.view().foundByContent(), 0);
        QCOMPARE(store.view().count(), 7);
    }

    void findAndFilterSwitchEachOtherOff()
    {
        RecordStore store;
        smallCatalogue(store);
        store.view().setFilter("[Categoria]='Lavoro'");
        store.view().setFiltered(true);
        find(store, "tela");
        QVERIFY(!store.view().filtered());
        QVERIFY(store.view().finding());
        QCOMPARE(subjects(store), QStringList{"Quadro cafe\u0301"});
        store.view().setFindText("bozza"); // running when the filter comes on: never shown
        store.view().setFiltered(true);
        QVERIFY(!store.view().finding());
        QCOMPARE(store.view().findText(), QString());
        QCOMPARE(subjects(store), (QStringList{"Perché no", "Relazione"}));
        store.view().waitForFind();
        QCoreApplication::processEvents();
        QCOMPARE(subjects(store), (QStringList{"Perché no", "Relazione"}));
    }

    // Many records (several blocks of rows), words of letters with and without accents, records
    // stored and deleted while finding: the rows in view are always those a slow search finds.
    void aLargeCatalogueFindsWhatASlowSearchFinds()
    {
        RecordStore store;
        QRandomGenerator gen(11);
        const QStringList letters{"a", "b", "e", "è", "É", "o", "ò", "R", "s", "%", "_"};
        const auto word = [&] {
            QString w;
            for (int i = 1 + gen.bounded(6); i > 0; --i)
                w += letters[gen.bounded(int(letters.size()))];
            return w;
        };
        const auto words = [&](int most) {
            QStringList list;
            for (int i = gen.bounded(most + 1); i > 0; --i)
                list << word();
            return list.join(u' ');
        };
        int serial = 0;
        const auto addRandom = [&] {
            add(store, record(word(), word(), QString::number(serial++) + ' ' + words(3), words(12),
                              '/' + word() + '/' + word()));
        };
        for (int i = 0; i < 9000; ++i)
            addRandom();
        for (const char* text : {"bo", "bos", "e", "ès", "èso", "r %", "ab_e", "EÒ", "sab"}) {
            store.view().setFindText(QString::fromUtf8(text));
            for (int step = 0; step < 20; ++step) {
                if (gen.bounded(3) == 0 && store.view().count() > 0) {
                    store.cursor().setCurrentRow(gen.bounded(store.view().count()));
                    store.cursor().deleteCurrent();
                } else {
                    addRandom();
                }
            }
            store.view().waitForFind();
            for (int step = 0; step < 10; ++step) // and once the result is in view
                addRandom();
            const QStringList inView = rowsInView(store);
            QCOMPARE(inView, expectedRows(store, QString::fromUtf8(text)));
        }
    }
};

QTEST_GUILESS_MAIN(TestFind)
#include "tst_find.moc"
