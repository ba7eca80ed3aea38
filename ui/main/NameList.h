#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

class FieldBinder;
class QComboBox;
class QListWidget;

// One name list as the main window shows it: its file (named relative to the current
// directory), the list box that maintains it and the insert screen's selector that offers it.
// The file is the single source of both controls. Both keep their names in alphabetical order
// without regard to case.
class NameList final {
public:
    NameList(QString fileName, QListWidget* listBox, QComboBox* selector, FieldBinder& binder);

    // Fill a control from the file; AppError when the file cannot be read, the control then
    // keeps what it had.
    void fillSelector();
    void fillListBox();

    // Adds a name to the list box, writes the file and refills both controls from it.
    void add(const QString& name);
    // Removes the list box's selected name (if any), writes the file and refills both controls.
    void removeSelected();
    // Writes the list box's names to the file and refills both controls from it.
    void rewrite();
    // Each of the three first fills a list box that was not filled from the file in this run
    // (its start-up read failed or never came): the file is written only from what it held.
    // A missing file counts as an empty list; one that cannot be read is an error, and nothing
    // is written.

    // Many names at once, for records brought in from elsewhere: the names among `names` that
    // the list does not hold (exactly as written, each once); adding names the list does not
    // hold, and taking them out again, each with one write of the file. As add(), these first
    // fill a list box that its file did not fill in this run.
    QStringList missing(const QStringList& names);
    void addAll(const QStringList& names);
    void removeAll(const QStringList& names);

    // Capitalises the first letter of every word: a-z only, at the start or after a blank.
    static QString capitalized(QString text);

private:
    QStringList sorted(QStringList names) const;
    void loadListBoxIfNeeded();

    QString m_fileName;
    QListWidget* m_listBox;
    QComboBox* m_selector;
    FieldBinder& m_binder;
    QCollator m_collator;
    bool m_listBoxFilled = false; // from the file, in this run
};
