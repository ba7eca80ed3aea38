#pragma once

#include "i18n/Messages.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class CsvImport;
class Desktop;
class Guard;
class NameListModel;
class ProgressWindow;
class Catalogue;
class RecordView;
class QWidget;

// Exchanging records with other programs through files of comma-separated values: the records
// in view written to a file, and the records of a file added to the catalogue (then the names
// the lists lack) once all of them are found good and the user agreed. Long work shows its
// progress and can be cancelled, except the storing of the records, which runs no event loop;
// cancelled work leaves the catalogue and the files as they were.
//
// The work runs the event loop (dialogs, and the progress window's Cancel button), so it never
// runs inside the handling of another event: a request starts it once the event loop is back in
// charge. A menu, for one, closes itself when an item is chosen and is deleted later; the events
// that the progress window processes inside its click would delete it under its click handler.
class CsvExchange final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CsvExchange)

public:
    // Dialogs are parented on `window`, which also owns this.
    CsvExchange(Catalogue& catalogue, RecordView& view, const Guard& guard,
                NameListModel& categories, NameListModel& addressees, QWidget* window);

    // Each asks for the whole exchange, which then runs from the event loop, asking the user what
    // it needs; failures are shown in the application's error box. A request while one runs, or
    // waits to, is ignored.
    void exportRecords();
    void importRecords();

    // How long work goes on before its progress window appears (tests make it shorter).
    void setProgressDelay(int ms) { m_progressDelayMs = ms; }

private:
    void start(void (CsvExchange::*flow)());
    void exportFlow();
    void importFlow();
    bool storeRecords(const CsvImport& file);
    // A progress window over the window; `cancel`: its Cancel button's text, if it has one.
    std::unique_ptr<ProgressWindow> progressWindow(Messages::Id label,
                                                   std::optional<Messages::Id> cancel);
    void addNames(const QStringList& categories, const QStringList& addressees);
    // Where a file dialog starts: `last`, or Fascicolario.csv beside the catalogue.
    QString startName(const QString& last) const;
    QString text(Messages::Id id) const { return Messages::text(id, english()); }
    bool english() const;

    Catalogue& m_catalogue;
    RecordView& m_view; // the records in view are exported
    const Guard& m_guard;
    Desktop& m_desktop;
    NameListModel& m_categories;
    NameListModel& m_addressees;
    QWidget* m_window;
    QString m_lastExport; // the file last exported to
    QString m_lastImport; // the file last imported from
    int m_progressDelayMs = 500;
    bool m_busy = false; // an exchange asked for has not finished yet
};
