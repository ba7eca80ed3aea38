#pragma once

#include "i18n/Messages.h"

#include <QObject>
#include <functional>

class Desktop;
class NameList;
class RecordStore;
class QWidget;

// Exchanging records with other programs through files of comma-separated values: the records
// in view written to a file, and the records of a file added to the catalogue (with the names
// the lists lack) once all of them are found good and the user agreed. Long work shows its
// progress and can be cancelled; cancelled work leaves the catalogue and the files as they were.
class CsvExchange final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CsvExchange)

public:
    // Tells the current language: true for English.
    using Language = std::function<bool()>;

    // Dialogs are parented on `window`, which also owns this.
    CsvExchange(RecordStore& store, Desktop& desktop, NameList& categories, NameList& addressees,
                Language english, QWidget* window);

    // Each runs the whole exchange, asking the user what it needs; failures are shown in the
    // application's error box.
    void exportRecords();
    void importRecords();

    // How long work goes on before its progress window appears.
    void setProgressDelay(int ms) { m_progressDelayMs = ms; }

private:
    void exportFlow();
    void importFlow();
    QString startName() const;
    QString text(Messages::Id id) const { return Messages::text(id, m_english()); }

    RecordStore& m_store;
    Desktop& m_desktop;
    NameList& m_categories;
    NameList& m_addressees;
    Language m_english;
    QWidget* m_window;
    QString m_lastFile; // the file last exported to or imported from
    int m_progressDelayMs = 500;
};
