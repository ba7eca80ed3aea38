#pragma once

#include <QAbstractListModel>
#include <QCollator>
#include <QHash>
#include <QStringList>

// One name list (the categories, "ctg", or the addressees, "dst") for every view that shows it:
// the names its file held when last read, in alphabetical order without regard to case, and the
// rules a name follows. The file is named relative to the current directory at each read and
// write, and it is the single source: a change is made on what the file holds now (another
// program, or a second copy of this one, may have changed it meanwhile), written, and the
// rows are read again from the file.
class NameListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NameListModel)

public:
    explicit NameListModel(QString fileName, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QString& fileName() const { return m_fileName; }
    const QStringList& names() const { return m_names; }

    // The rows become the file's names. AppError ("Cannot open file ...") when the file cannot
    // be read; the rows then stay as they were.
    void load();

    // The names of a change, made on what the file holds now (a missing file counts as an empty
    // list; one that cannot be read is an AppError, and nothing is to be written then).
    // With `name` in its place, after the names that collate equal to it.
    QStringList withName(const QString& name) const;
    // Without one of the names equal to `name`: the one that has `sameBefore` equal names before
    // it, or the last of its kind when the file holds fewer now.
    QStringList without(const QString& name, int sameBefore) const;
    // As they are.
    QStringList held() const;

    // Writes `names` as the file, then reads the rows again from it, and says the list was
    // stored. AppError ("Cannot create file ...") when the file refuses them: it keeps what it
    // held, and the rows too.
    void store(const QStringList& names);

    // Many names at once, for records brought in from elsewhere: the names among `names` that
    // the file does not hold (exactly as written, each once).
    QStringList missing(const QStringList& names) const;
    // How names brought in from elsewhere are to be written: one the list holds in another case
    // takes the list's spelling, a new one is capitalised as a typed name is. Only the names
    // that change are given, each with its new spelling.
    QHash<QString, QString> spellings(const QStringList& names) const;
    // Stores the file's names with those of `names` it does not hold, each once; nothing is
    // written when it holds them all.
    void addAll(const QStringList& names);

    // Capitalises the first letter of every word: a-z only, at the start or after a blank.
    static QString capitalized(QString text);

signals:
    // The file was written with a change, and the rows read again from it.
    void stored();

private:
    QStringList sorted(QStringList names) const;

    QString m_fileName;
    QStringList m_names;
    QCollator m_collator;
};
