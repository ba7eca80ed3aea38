#pragma once

#include "i18n/Messages.h"

#include <QObject>
#include <QPoint>
#include <functional>

class Desktop;
class QWidget;
class RecordStore;

// The grid's context menu: what can be done with the current record (open its file or folder,
// copy its path, find its file again, move a folder's records, edit it) and with the records in
// view (export them, import others).
class RecordMenu final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordMenu)

public:
    using Text = std::function<QString(Messages::Id)>;
    // A relative path in a record is taken from `exeDir`, the catalogue's folder.
    RecordMenu(RecordStore& store, Desktop& desktop, QString exeDir, Text text, QWidget* grid);

    // Shows the menu at `globalPos` (it is deleted when closed).
    void popup(QPoint globalPos);
    // Tells whether a file is known to exist; "Replace folder…" is for files that do not.
    void setKnownToExist(std::function<bool(const QString&)> known)
    {
        m_knownToExist = std::move(known);
    }
    // The path a record's file is opened at.
    QString absolutePath(const QString& stored) const;

signals:
    void openFileRequested();
    void editRequested();
    void exportRequested();
    void importRequested();
    // Records now name other files.
    void filesChanged();

private:
    QString currentFile() const;
    void openFolder();
    void copyPath();
    void locate();
    void replaceFolder();

    RecordStore& m_store;
    Desktop& m_desktop;
    QString m_exeDir;
    Text m_text;
    QWidget* m_grid;
    std::function<bool(const QString&)> m_knownToExist;
};
