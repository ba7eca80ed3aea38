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
    void sortsLinguisticallyLowerCaseFirst()
    {
        RecordStore store;
        for (const char* c : {"Zeta", "Musica", "musica", "Mare", ""})
            addRecord(store, record(QString::fromUtf8(c)));
        QCOMPARE(categoriesOf(store), (QStringList{"", "Mare", "musica", "Musica", "Zeta"}));
    }

    void equalCategoriesKeepTheOrderStored()
    {
        RecordStore store;
        addRecord(store, record("B", "first"));
        addRecord(store, record("A", "x"));
        addRecord(store, record("B", "second"));
        addRecord(store, record("B", "third"));
        QStringList order;
        for (int i = 0; i < store.count(); ++i)
            order << store.value(i, Field::Destinatario);
        QCOMPARE(order, (QStringList{"x", "first", "second", "third"}));
    }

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
        QTest::newRow("cut, then trimmed")
            << int(Field::Destinatario) << QString(45, u'd') + QString(10, u' ') + "x"
            << QString(45, u'd');
        QTest::newRow("note never cut")
            << int(Field::Note) << QString(70000, u'n') << QString(70000, u'n');
    }
    void valuesAreCutAndTrimmed()
    {
        QFETCH(int, field);
        QFETCH(QString, written);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath("Fascicolario.db");
        RecordStore store;
        store.open(path);
        store.insert();
        store.setPendingValue(Field(field), written);
        store.post();
        QCOMPARE(store.value(0, Field(field)), stored);
        store.close();
        QCOMPARE(readCatalogue(path).value(0)[field], stored);
    }

    void filterFollowsTheExpressionRules_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("M*") << "[Categoria]='M*'" << QStringList{"Mare", "Musica"};
        QTest::newRow("lower case is another letter")
            << "[Categoria]='m*'" << QStringList{"musica"};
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
        store.setFilter(expression);
        QCOMPARE(store.count(), 8); // only kept while filtering is off
        store.setFiltered(true);
        QCOMPARE(categoriesOf(store), shown);
        QCOMPARE(store.currentRow(), shown.isEmpty() ? -1 : 0);
        QCOMPARE(store.hasCurrent(), !shown.isEmpty());
        store.setFiltered(false);
        QCOMPARE(store.count(), 8);
        QCOMPARE(store.currentRow(), 0);
    }

    void recordsStoredWhileFilteredFindTheirPlace()
    {
        RecordStore store;
        QAbstractItemModelTester tester(new RecordModel(store, &store),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const char* c : {"Mare", "Lavoro", "Musica"})
            addRecord(store, record(c));
        store.setFilter("[Categoria]='M*'");
        store.setFiltered(true);
        addRecord(store, record("Moda"));
        addRecord(store, record("Arte"));
        QCOMPARE(categoriesOf(store), (QStringList{"Mare", "Moda", "Musica"}));
        store.setCurrentRow(2);
        store.deleteCurrent();
        QCOMPARE(categoriesOf(store), (QStringList{"Mare", "Moda"}));
        store.setFiltered(false);
        QCOMPARE(categoriesOf(store), (QStringList{"Arte", "Lavoro", "Mare", "Moda"}));
    }

    void pendingRecordIsFinishedByItsRules()
    {
        RecordStore store;
        // written (even empty) → stored by begin-new, first and filter changes
        store.insert();
        store.setPendingValue(Field::Note, QString());
        store.insert();
        QCOMPARE(store.totalCount(), 1);
        // nothing written → dropped
        store.first();
        QCOMPARE(store.totalCount(), 1);
        QVERIFY(!store.isPending());
        store.insert();
        store.setPendingValue(Field::Categoria, "X");
        store.setFiltered(false);
        QCOMPARE(store.totalCount(), 2);
        store.insert();
        store.cancel();
        QCOMPARE(store.totalCount(), 2);
    }

    void bindingsHandOverUnwrittenValuesWhenFinishing()
    {
        RecordStore store;
        QString typed;
        connect(&store, &RecordStore::finishing, &store, [&] {
            if (!typed.isEmpty())
                store.setPendingValue(Field::Oggetto, std::exchange(typed, {}));
        });
        store.insert();
        typed = "subject";
        store.first();
        QCOMPARE(store.totalCount(), 1);
        QCOMPARE(store.value(0, Field::Oggetto), QString("subject"));
    }

    void navigatesAndDeletes()
    {
        RecordStore store;
        QAbstractItemModelTester tester(new RecordModel(store, &store),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const char* c : {"A", "B", "C"})
            addRecord(store, record(c));
        store.first();
        store.next();
        QCOMPARE(store.currentValue(Field::Categoria), QString("B"));
        store.last();
        store.next();
        QCOMPARE(store.currentValue(Field::Categoria), QString("C"));
        store.deleteCurrent();
        QCOMPARE(store.currentValue(Field::Categoria), QString("B"));
        store.first();
        store.prior();
        store.deleteCurrent();
        QCOMPARE(categoriesOf(store), QStringList{"B"});
        store.deleteCurrent();
        QCOMPARE(store.currentRow(), -1);
        QVERIFY(!store.hasCurrent());
        QCOMPARE(store.currentValue(Field::Categoria), QString());
        store.deleteCurrent(); // nothing left: nothing happens
    }

    void aBadFilterIsAnErrorAndChangesNothing()
    {
        RecordStore store;
        addRecord(store, record("A"));
        store.setFilter("Categoria = A");
        QVERIFY_THROWS_EXCEPTION(AppError, store.setFiltered(true));
        QVERIFY(!store.filtered());
        QCOMPARE(store.count(), 1);
    }

    void aLargeCatalogueStaysInOrderWhileFiltered_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("category") << "[Categoria]='M*'" << int(Field::Categoria) << "M";
        QTest::newRow("addressee") << "[Destinatario]='B*'" << int(Field::Destinatario) << "B";
    }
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
        store.setFilter(filter);
        store.setFiltered(true);
        for (int step = 0; step < 400; ++step) {
            if (gen.bounded(3) == 0 && store.count() > 0) {
                store.setCurrentRow(gen.bounded(store.count()));
                store.deleteCurrent();
            } else {
                addRandom();
            }
        }
        QStringList inView;
        for (int i = 0; i < store.count(); ++i)
            inView << store.value(i, Field(field)) + '/' + store.value(i, Field::Categoria);
        store.setFiltered(false);
        QStringList expected;
        for (int i = 0; i < store.count(); ++i)
            if (store.value(i, Field(field)).startsWith(prefix))
                expected << store.value(i, Field(field)) + '/' + store.value(i, Field::Categoria);
        QCOMPARE(inView, expected);
        const QStringList order{"Arte", "Lavoro", "M", "Mare", "Moda", "musica", "Musica", "Zeta"};
        for (int i = 1; i < store.count(); i += 97) { // still in category order
            const auto rank = [&](int row) {
                return order.indexOf(store.value(row, Field::Categoria));
            };
            QVERIFY(rank(i - 1) <= rank(i));
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
