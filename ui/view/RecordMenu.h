#pragma once

#include "i18n/Messages.h"

#include "data/records/Catalogue.h"
#include "data/records/RecordCursor.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class Desktop;
class Guard;
class DriveWait;
class FileMarks;
class QWidget;

// The grid's context menu: what can be done with the current record (open its file or folder,
// copy its path, find its file again, move a folder's records, edit it), with every record (find
// the missing files in a folder) and with the records in view (export them, import others). What
// needs the file system (the nearest folder that exists, the files a moved folder holds) is asked
// through `wait`, never on this thread: a drive that does not answer holds nothing up.
class RecordMenu final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordMenu)

public:
    using Text = std::function<QString(Messages::Id)>;
    // A relative path in a record is taken from `exeDir`, the catalogue's folder, as `marks`
    // does, which also tells which files are known to exist.
    // Its items run guarded by `guard`.
    RecordMenu(RecordCursor& cursor, Catalogue& catalogue, const Guard& guard, QString exeDir,
               FileMarks& marks, DriveWait& wait, Text text, QWidget* grid);

    // Shows the menu at `globalPos` (it is deleted when closed).
    void popup(QPoint globalPos);

signals:
    void openFileRequested();
    void previewRequested();
    void editRequested();
    void exportRequested();
    void importRequested();
    // Find missing files…: about every record, not the one clicked.
    void findMissingRequested();
    // Records now name other files.
    void filesChanged();

private:
    // The current record's file, as it is opened (bytes, see LocalPath); empty when it names
    // none.
    QByteArray currentFile() const;
    // Runs `keep` when a path a dialog gave can be kept; when it cannot, the user is told.
    void whenKept(const QString& chosen, std::function<void()> keep);
    // Makes the record the menu was opened on current again, if something moved it meanwhile;
    // false when it is no longer in view.
    bool backToRecord();
    void openFolder();
    void copyPath();
    void locate();
    void locateFrom(const QByteArray& file, const QByteArray& folder);
    void replaceFolder();
    void replaceFrom(const QByteArray& folder);
    void countMove(const Catalogue::FolderMove& move);
    void confirmMove(const Catalogue::FolderMove& move, const Catalogue::MoveCount& count);
    // How many files of a move's folder were found, as the user reads it.
    QString moveSummary(const Catalogue::FolderMove& move, const Catalogue::MoveCount& count) const;

    RecordCursor& m_cursor;
    Catalogue& m_catalogue;
    const Guard& m_guard;
    Desktop& m_desktop;
    QString m_exeDir;
    FileMarks& m_marks;
    DriveWait& m_wait;
    Text m_text;
    QWidget* m_grid;
    std::optional<Catalogue::RecordRef> m_record; // the one the menu was opened on
};
