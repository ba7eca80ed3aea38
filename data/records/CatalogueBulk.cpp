// The catalogue taking many records at once.
#include "data/records/Catalogue.h"

#include "data/store/StoreFile.h"

bool Catalogue::addRecords(const std::vector<Utf8Record>& records, const Progress& progress)
{
    finishEdits();
    const qint64 count = qint64(records.size());
    // The file first, all in one transaction: when it is stopped or refused, memory is as it was.
    std::vector<qint64> rowIds(records.size(), 0);
    if (StoreFile* f = file()) {
        const auto row = [&](qint64 i) { return records[size_t(i)].data(); };
        if (!f->insertMany(count, row, progress, rowIds))
            return false;
    } else if (!goOn(progress, count, count)) {
        return false;
    } else {
        for (qint64& id : rowIds)
            id = ++m_memoryRowId;
    }

    // One sort of the whole table instead of a search and an insertion per record: the sort is
    // stable, so the records already here keep their order and each new one comes after those of
    // its category, in the order given.
    std::vector<Row> rows;
    rows.reserve(m_rows.size() + records.size());
    for (const std::vector<Row>& block : m_rows.blocks())
        rows.insert(rows.end(), block.begin(), block.end());
    for (size_t i = 0; i < records.size(); ++i) {
        const Utf8Record& r = records[i];
        rows.push_back(makeRow(m_categories.intern(r[fieldIndex(Field::Categoria)]),
                               m_addressees.intern(r[fieldIndex(Field::Destinatario)]),
                               r[fieldIndex(Field::Oggetto)], r[fieldIndex(Field::Note)],
                               r[fieldIndex(Field::File)], rowIds[i]));
    }
    sortRows(rows);
    changeRows(Change::Replaced, [&] { m_rows.assign(std::move(rows)); });
    return true;
}
