#pragma once

#include "ui/screen/Screen.h"

class DriveQueue;
class DriveWait;
class FieldBinder;
class FileMarks;
class FindBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class RecordMenu;
class RecordModel;
class Catalogue;
class RecordCursor;
class RecordView;

// The view screen (GroupBox1): every record in a grid, the current one in full, a navigator,
// the search by first letter, the find box and the opening of the current record's file.
class ViewScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewScreen)

public:
    // A relative path in a record is taken from `exeDir`, the catalogue's folder.
    ViewScreen(RecordView& view, RecordCursor& cursor, Catalogue& catalogue, FieldBinder& binder,
               const QString& exeDir, const Guard& guard, QWidget* parent);

    // Shown from the main panel: the files are looked for again, the first record in view is
    // current, and what other programs changed in the catalogue meanwhile is read.
    void enter() override;
    // Shown again after an edit, on the records in view as they were.
    void resume();
    // Left for the main panel: the find ends and the filter is switched off.
    void leave() override;
    // Shows again what the find box says about its result, in the current language.
    void showFindState();
    // The current record's file, as it is opened (bytes, see LocalPath); empty when it names
    // none.
    QByteArray currentFile() const;

signals:
    void editRequested();
    void exportRequested();
    void importRequested();
    // Space on the grid, or the menu's Preview: the current record's file in the preview window.
    void previewRequested();

protected:
    // A double click anywhere in the grid, its titles included, opens the current record's file.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends a find and empties the find box.
    void endFind();
    // Forgets which files were found: they are looked for again as the grid shows them.
    void recheckFiles();
    void setUpGrid();
    void connectSearch(QComboBox* box, void (ViewScreen::*handler)(), bool autoComplete);
    void followCursor();
    void search(QComboBox* box, const char* field);
    void setUpMenu();

    void ComboBox1Change();
    void Label10Click();
    void Button1Click();
    void Button13Click();
    void openLookedAt(const QByteArray& path, bool there);

    RecordView& m_view;
    RecordCursor& m_cursor;
    Catalogue& m_catalogue;
    RecordModel* m_records;
    DriveQueue* m_drives; // the file system's answers about the records' files come through it
    FileMarks* m_marks;
    DriveWait* m_wait;
    QString m_exeDir;
    RecordMenu* m_menu;

    QTableView* DBGrid1;
    QLineEdit* DBEdit6;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    FindBox* m_find;
};
