/*
 * Drives RowList and RowSpans through thousands of seeded random inserts and removals while a
 * std::vector makes the same edits, then checks that the two agree. RowList is read back both by
 * index and by walking its blocks. RowSpans is read back in both directions: from a place in the
 * view to a row, and from a row to the count of shown rows before it. Fixed seeds make every run
 * replay the same edits, so a failure can be reproduced.
 */
#include "data/records/RowStorage.h"

#include <QRandomGenerator>
#include <QTest>

// The catalogue's row storage against plain vectors doing the same, over enough rows and random
// changes that blocks split, empty and runs split and merge.
class TestRowStorage : public QObject {
    Q_OBJECT

private slots:
    void rowListKeepsOrderThroughInsertsAndErases()
    {
        QRandomGenerator gen(42);
        RowList list;
        std::vector<quint32> expected;
        std::vector<CatalogueRow> initial;
        // The category field carries each row's own number, so the order read back can be compared
        // with expected; the other fields stay zero or empty.
        for (quint32 i = 0; i < 5000; ++i) {
            initial.push_back({i, 0, {}, 0});
            expected.push_back(i);
        }
        list.assign(std::move(initial));
        quint32 next = 5000;
        for (int step = 0; step < 30000; ++step) {
            // Inserting is forced when expected is empty, since there is nothing to erase.
            // Otherwise 60 of 100 draws insert, so over 30000 steps the rows grow on average by
            // about 6000, from 5000 to roughly 11000.
            const bool insert = expected.empty() || gen.bounded(100) < 60;
            if (insert) {
                // Positions run from 0 to size inclusive, so inserting past the last row is
                // exercised too.
                const size_t pos = gen.bounded(quint32(expected.size() + 1));
                list.insert(pos, {next, 0, {}, 0});
                expected.insert(expected.begin() + ptrdiff_t(pos), next++);
            } else {
                const size_t pos = gen.bounded(quint32(expected.size()));
                list.erase(pos);
                expected.erase(expected.begin() + ptrdiff_t(pos));
            }
        }
        QCOMPARE(list.size(), expected.size());
        std::vector<quint32> inBlocks;
        for (const auto& block : list.blocks()) {
            // An emptied block must be dropped rather than kept, so no block walked here may be
            // empty.
            QVERIFY(!block.empty());
            for (const CatalogueRow& row : block)
                inBlocks.push_back(row.category);
        }
        QCOMPARE(inBlocks, expected);
        // Random access by index is sampled at every seventh row.
        for (size_t i = 0; i < expected.size(); i += 7)
            QCOMPARE(list[i].category, expected[i]);
        // emptied and filled again
        while (list.size() > 0)
            list.erase(gen.bounded(quint32(list.size())));
        // With every row erased no block may remain, and the next insert at position 0 must still
        // work on the empty list.
        QVERIFY(list.blocks().empty());
        list.insert(0, {7, 0, {}, 0});
        QCOMPARE(list[0].category, 7u);
    }

    void rowSpansFollowInsertsAndRemovals()
    {
        QRandomGenerator gen(7);
        std::vector<bool> shown(3000);
        for (size_t i = 0; i < shown.size(); ++i)
            shown[i] = (i / 100) % 3 == 0 || gen.bounded(10) == 0; // long runs and strays
        RowSpans spans;
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i])
                spans.append(quint32(i), 1);
        for (int step = 0; step < 4000; ++step) {
            // Steps are split evenly between inserts and removals, with an insert forced on an
            // empty list; the inserted row is shown or hidden at random.
            if (shown.empty() || gen.bounded(2) == 0) {
                const quint32 pos = gen.bounded(quint32(shown.size() + 1));
                const bool visible = gen.bounded(2) == 0;
                spans.rowInserted(pos, visible);
                shown.insert(shown.begin() + pos, visible);
            } else {
                const quint32 pos = gen.bounded(quint32(shown.size()));
                spans.rowRemoved(pos);
                shown.erase(shown.begin() + pos);
            }
            // Checks run only at every 500th step (0, 500, ... 3500), eight full comparisons in
            // all.
            if (step % 500 != 0)
                continue;
            std::vector<quint32> inView;
            for (size_t i = 0; i < shown.size(); ++i)
                if (shown[i])
                    inView.push_back(quint32(i));
            QCOMPARE(spans.size(), inView.size());
            for (size_t place = 0; place < inView.size(); ++place)
                QCOMPARE(spans.row(place), inView[place]);
            size_t before = 0;
            for (size_t row = 0; row < shown.size(); ++row) {
                // placeOf is compared against a running count of shown rows before each row,
                // including hidden rows. For example, with rows shown, hidden, shown, it must give
                // 0, 1, 1.
                QCOMPARE(spans.placeOf(quint32(row)), before);
                before += shown[row] ? 1 : 0;
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestRowStorage)
#include "tst_rowstorage.moc"
