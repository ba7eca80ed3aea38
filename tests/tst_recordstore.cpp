/*
 * Exercises RecordStore through its view and cursor: the category order of records, the cutting
 * and trimming of posted values, the filter expression, when a pending new record is stored or
 * dropped, and how navigation and deletion move the current row. Only valuesAreCutAndTrimmed opens
 * a file; the other tests work on a store that is never opened. Where a RecordModel sits on the
 * view, QAbstractItemModelTester checks the model's signals through every change. Each test builds
 * its own store, so nothing carries over from one test to the next.
 */
#include "data/AppError.h"
#include "data/records/RecordModel.h"
#include "data/records/RecordStore.h"
#include "tests/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sqlite3.h>

using namespace TestSupport;

class TestRecordStore : public QObject {
    Q_OBJECT

private slots:
    // Expected order: the empty category first, letters compared before case (Mare before musica),
    // and for the same letters the lower-case spelling before the upper-case one.
    void sortsLinguisticallyLowerCaseFirst()
    {
        RecordStore store;
        for (const char* c : {"Zeta", "Musica", "musica", "Mare", ""})
            addRecord(store, record(QString::fromUtf8(c)));
        QCOMPARE(categoriesOf(store), (QStringList{"", "Mare", "musica", "Musica", "Zeta"}));
    }

    // The three B records must keep the order they were added in, after A: the sort is stable for
    // equal categories.
    void equalCategoriesKeepTheOrderStored()
    {
        RecordStore store;
        addRecord(store, record("B", "first"));
        addRecord(store, record("A", "x"));
        addRecord(store, record("B", "second"));
        addRecord(store, record("B", "third"));
        QStringList order;
        for (int i = 0; i < store.view().count(); ++i)
            order << store.view().value(i, Field::Destinatario);
        QCOMPARE(order, (QStringList{"x", "first", "second", "third"}));
    }

    // Each row gives a field, the text written and the text expected back: trailing blanks go,
    // leading ones stay, Categoria is cut to 50 characters, and File and Note keep their full
    // length.
    void valuesAreCutAndTrimmed_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trailing blanks") << int(Field::Categoria) << "Lavoro   "
                                         << "Lavoro";
        QTest::newRow("leading blanks kept") << int(Field::Oggetto) << "  a b "
                                             << "  a b";
        QTest::newRow("only blanks") << int(Field::Oggetto) << "     "
                                     << "";
        QTest::newRow("path kept whole")
            << int(Field::File) << QString(200, u'p') + "  " << QString(200, u'p');
        QTest::newRow("category cut to 50")
            << int(Field::Categoria) << QString(60, u'c') << QString(50, u'c');
        // 56 characters: the cut drops the x together with part of the blanks, and trimming then
        // removes the blanks left. The result is 45 'd' only if the cut comes before the trim.
        QTest::newRow("cut, then trimmed")
            << int(Field::Destinatario) << QString(45, u'd') + QString(10, u' ') + "x"
            << QString(45, u'd');
        QTest::newRow("note never cut")
            << int(Field::Note) << QString(70000, u'n') << QString(70000, u'n');
    }
    // The value is checked in the view right after post(), and again in the file read back after
    // close().
    void valuesAreCutAndTrimmed()
    {
        QFETCH(int, field);
        QFETCH(QString, written);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        RecordStore store;
        store.open(path);
        store.cursor().insert();
        store.cursor().setPendingValue(Field(field), written);
        store.cursor().post();
        QCOMPARE(store.view().value(0, Field(field)), stored);
        store.close();
        // readCatalogue reads the file itself, so this checks what was written and not only what
        // the view shows.
        QCOMPARE(readCatalogue(path).value(0)[field], stored);
    }

    // A trailing star makes a prefix match. Matching is case-sensitive, a doubled quote stands for
    // one quote, and % is an ordinary character.
    void filterFollowsTheExpressionRules_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("M*") << "[Categoria]='M*'" << QStringList{"Mare", "Musica"};
        QTest::newRow("lower case is another letter")
            << "[Categoria]='m*'" << QStringList{"musica"};
        // Only "*" shows, not "**": a star with nothing before it is matched literally.
        QTest::newRow("star alone is exact") << "[Categoria]='*'" << QStringList{"*"};
        QTest::newRow("doubled quote") << "[Categoria]='L''a*'" << QStringList{"L'ago"};
        QTest::newRow("like characters are literal") << "[Categoria]='%*'" << QStringList{"%x"};
        QTest::newRow("nothing") << "[Categoria]='Q*'" << QStringList{};
        QTest::newRow("addressee") << "[Destinatario]='R*'" << QStringList{"Zeta"};
    }
    void filterFollowsTheExpressionRules()
    {
        QFETCH(QString, expression);
        QFETCH(QStringList, shown);
        RecordStore store;
        for (const char* c : {"Zeta", "Musica", "musica", "Mare", "*", "L'ago", "%x", "**"})
            addRecord(store,
                      record(QString::fromUtf8(c), c == QByteArray("Zeta") ? "Rossi" : "Bianchi"));
        // Setting the expression does not apply it; setFiltered(true) does.
        store.view().setFilter(expression);
        QCOMPARE(store.view().count(), 8); // only kept while filtering is off
        store.view().setFiltered(true);
        QCOMPARE(categoriesOf(store), shown);
        // Filtering moves the cursor to the first shown row, or to -1 with no current record when
        // nothing matches.
        QCOMPARE(store.cursor().currentRow(), shown.isEmpty() ? -1 : 0);
        QCOMPARE(store.cursor().hasCurrent(), !shown.isEmpty());
        store.view().setFiltered(false);
        QCOMPARE(store.view().count(), 8);
        // Turning filtering off brings back all 8 rows with the cursor on row 0, even after a
        // filter that showed none.
        QCOMPARE(store.cursor().currentRow(), 0);
    }

    void recordsStoredWhileFilteredFindTheirPlace()
    {
        RecordStore store;
        // The model is parented to the store, which deletes it. The tester checks every model
        // signal sent by the additions, filter changes and deletion below.
        QAbstractItemModelTester tester(new RecordModel(store.view(), &store),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const char* c : {"Mare", "Lavoro", "Musica"})
            addRecord(store, record(c));
        store.view().setFilter("[Categoria]='M*'");
        store.view().setFiltered(true);
        // Moda matches and takes its place between Mare and Musica. Arte is stored but stays
        // hidden until filtering is off.
        addRecord(store, record("Moda"));
        addRecord(store, record("Arte"));
        QCOMPARE(categoriesOf(store), (QStringList{"Mare", "Moda", "Musica"}));
        // Row 2 of the filtered view is Musica; the unfiltered list afterwards shows it is gone
        // from the catalogue.
        store.cursor().setCurrentRow(2);
        store.cursor().deleteCurrent();
        QCOMPARE(categoriesOf(store), (QStringList{"Mare", "Moda"}));
        store.view().setFiltered(false);
        QCOMPARE(categoriesOf(store), (QStringList{"Arte", "Lavoro", "Mare", "Moda"}));
    }

    void pendingRecordIsFinishedByItsRules()
    {
        RecordStore store;
        // written (even empty) → stored by begin-new, first and filter changes
        store.cursor().insert();
        store.cursor().setPendingValue(Field::Note, QString());
        // The second insert() finishes the first pending record, which holds a written empty Note,
        // so that record is stored.
        store.cursor().insert();
        QCOMPARE(store.view().totalCount(), 1);
        // nothing written → dropped
        store.cursor().first();
        QCOMPARE(store.view().totalCount(), 1);
        QVERIFY(!store.cursor().isPending());
        store.cursor().insert();
        store.cursor().setPendingValue(Field::Categoria, "X");
        // setFiltered(false) finishes the pending record even though filtering was already off.
        store.view().setFiltered(false);
        QCOMPARE(store.view().totalCount(), 2);
        store.cursor().insert();
        store.cursor().cancel();
        QCOMPARE(store.view().totalCount(), 2);
    }

    void bindingsHandOverUnwrittenValuesWhenFinishing()
    {
        RecordStore store;
        QString typed;
        // The slot writes Oggetto while the cursor is finishing, before the pending record is
        // judged written or not. std::exchange empties typed, so a later finishing writes nothing
        // again.
        connect(&store.cursor(), &RecordCursor::finishing, &store, [&] {
            if (!typed.isEmpty())
                store.cursor().setPendingValue(Field::Oggetto, std::exchange(typed, {}));
        });
        store.cursor().insert();
        typed = "subject";
        // first() finishes the pending record; the slot's write makes it count as written, so it
        // is stored.
        store.cursor().first();
        QCOMPARE(store.view().totalCount(), 1);
        QCOMPARE(store.view().value(0, Field::Oggetto), QString("subject"));
    }

    void navigatesAndDeletes()
    {
        RecordStore store;
        QAbstractItemModelTester tester(new RecordModel(store.view(), &store),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const char* c : {"A", "B", "C"})
            addRecord(store, record(c));
        store.cursor().first();
        store.cursor().next();
        QCOMPARE(store.cursor().currentValue(Field::Categoria), QString("B"));
        store.cursor().last();
        // next() on the last row stays on C rather than wrapping.
        store.cursor().next();
        QCOMPARE(store.cursor().currentValue(Field::Categoria), QString("C"));
        store.cursor().deleteCurrent();
        // Deleting C, the last row, leaves the cursor on B, the row before it.
        QCOMPARE(store.cursor().currentValue(Field::Categoria), QString("B"));
        store.cursor().first();
        // prior() on the first row stays on A, so A is the one deleted next.
        store.cursor().prior();
        store.cursor().deleteCurrent();
        QCOMPARE(categoriesOf(store), QStringList{"B"});
        store.cursor().deleteCurrent();
        QCOMPARE(store.cursor().currentRow(), -1);
        QVERIFY(!store.cursor().hasCurrent());
        QCOMPARE(store.cursor().currentValue(Field::Categoria), QString());
        store.cursor().deleteCurrent(); // nothing left: nothing happens
    }

    void aBadFilterIsAnErrorAndChangesNothing()
    {
        RecordStore store;
        addRecord(store, record("A"));
        // setFilter does not throw on an expression without brackets and quotes. The error comes
        // from setFiltered(true), which then leaves filtering off.
        store.view().setFilter("Categoria = A");
        QVERIFY_THROWS_EXCEPTION(AppError, store.view().setFiltered(true));
        QVERIFY(!store.view().filtered());
        QCOMPARE(store.view().count(), 1);
    }

    // Each row pairs a filter with the field it tests and its prefix, so the expected rows can be
    // built by hand from the unfiltered view.
    void aLargeCatalogueStaysInOrderWhileFiltered_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("category") << "[Categoria]='M*'" << int(Field::Categoria) << "M";
        QTest::newRow("addressee") << "[Destinatario]='B*'" << int(Field::Destinatario) << "B";
    }
    // After 9000 random records and 400 random additions and deletions made while filtered, the
    // filtered view must hold exactly the matching rows, in the order of the full view.
    void aLargeCatalogueStaysInOrderWhileFiltered()
    {
        QFETCH(QString, filter);
        QFETCH(int, field);
        QFETCH(QString, prefix);
        const QStringList names{"Mare", "musica", "Musica", "Lavoro", "Moda", "Arte", "Zeta", "M"};
        const QStringList people{"Bianchi", "Rossi", "bianchi", "Verdi"};
        RecordStore store;
        QRandomGenerator gen(3);
        const auto addRandom = [&] {
            addRecord(store, record(names[gen.bounded(int(names.size()))],
                                    people[gen.bounded(int(people.size()))]));
        };
        for (int i = 0; i < 9000; ++i) // more than a few blocks of rows
            addRandom();
        store.view().setFilter(filter);
        store.view().setFiltered(true);
        for (int step = 0; step < 400; ++step) {
            // About one step in three deletes a random shown row; the rest add a random record,
            // which may or may not match.
            if (gen.bounded(3) == 0 && store.view().count() > 0) {
                store.cursor().setCurrentRow(gen.bounded(store.view().count()));
                store.cursor().deleteCurrent();
            } else {
                addRandom();
            }
        }
        QStringList inView;
        // Joining the field with the category makes the comparison also check the order among rows
        // with the same field value.
        for (int i = 0; i < store.view().count(); ++i)
            inView << store.view().value(i, Field(field)) + '/' +
                          store.view().value(i, Field::Categoria);
        store.view().setFiltered(false);
        QStringList expected;
        // startsWith is case-sensitive, as the filter is, so bianchi and musica are left out here
        // too.
        for (int i = 0; i < store.view().count(); ++i)
            if (store.view().value(i, Field(field)).startsWith(prefix))
                expected << store.view().value(i, Field(field)) + '/' +
                                store.view().value(i, Field::Categoria);
        QCOMPARE(inView, expected);
        // The sort's category order: M before Mare, and musica before Musica.
        const QStringList order{"Arte", "Lavoro", "M", "Mare", "Moda", "musica", "Musica", "Zeta"};
        // Checks one adjacent pair every 97 rows, not every pair.
        for (int i = 1; i < store.view().count(); i += 97) { // still in category order
            const auto rank = [&](int row) {
                return order.indexOf(store.view().value(row, Field::Categoria));
            };
            QVERIFY(rank(i - 1) <= rank(i));
        }
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
