#pragma once

#include "data/find/RecordView.h"
#include "data/records/Catalogue.h"
#include "data/records/RecordCursor.h"

#include <QObject>

// The catalogue with its records in view and its current record, made together and in the order
// they follow one another: the view follows the catalogue, the cursor both. The view is a child
// of this object, so that it is found by its name (with its field objects) among this one's.
class RecordStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordStore)

public:
    explicit RecordStore(QObject* parent = nullptr);

    Catalogue& catalogue() { return m_catalogue; }
    const Catalogue& catalogue() const { return m_catalogue; }
    RecordView& view() { return m_view; }
    const RecordView& view() const { return m_view; }
    RecordCursor& cursor() { return m_cursor; }
    const RecordCursor& cursor() const { return m_cursor; }

    // Reads the catalogue's file (see Catalogue::open).
    void open(const QString& path) { m_catalogue.open(path); }
    // Drops a pending record and lets go of the file (see Catalogue::close).
    void close();

private:
    Catalogue m_catalogue;
    RecordView m_view;
    RecordCursor m_cursor;
};
