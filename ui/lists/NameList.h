#pragma once

#include <QCollator>
#include <QHash>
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

    // Each change reads the file again and makes itself on what the file holds now (another
    // program, or a second copy of this one, may have changed it meanwhile): the list box shows
    // those names with the change, the file is written from them, and both controls are filled
    // again from the file. A missing file counts as an empty list; one that cannot be read is an
    // error, and then nothing is written and the list box keeps what it had.

    // Adds a name.
    void add(const QString& name);
    // Removes the name selected in the list box (if any).
    void removeSelected();
    // Writes the names the file holds back to it, in order.
    void rewrite();

    // Many names at once, for records brought in from elsewhere: the names among `names` that
    // the list does not hold (exactly as written, each once); adding names the list does not
    // hold, and taking them out again, each with one write of the file.
    QStringList missing(const QStringList& names);
    // How names brought in from elsewhere are to be written: one the list holds in another case
    // takes the list's spelling, a new one is capitalised as a typed name is. Only the names
    // that change are given, each with its new spelling.
    QHash<QString, QString> spellings(const QStringList& names) const;
    void addAll(const QStringList& names);
    void removeAll(const QStringList& names);

    // Capitalises the first letter of every word: a-z only, at the start or after a blank.
    static QString capitalized(QString text);

private:
    QStringList sorted(QStringList names) const;
    // The names of the file as it is now, sorted; none for a missing file.
    QStringList held() const;
    void write(const QStringList& names);

    QString m_fileName;
    QListWidget* m_listBox;
    QComboBox* m_selector;
    FieldBinder& m_binder;
    QCollator m_collator;
};
