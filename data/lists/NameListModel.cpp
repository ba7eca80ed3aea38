/*
 * Keeps one name list file's names as rows for Qt views, sorted by a case-insensitive collator
 * with a stable sort. Each change is computed from a fresh read of the file (held). store writes
 * it, reloads the rows and emits stored; load only refreshes the rows.
 */
#include "data/lists/NameListModel.h"

#include "data/Collation.h"
#include "data/lists/NameListFile.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

NameListModel::NameListModel(QString fileName, QObject* parent)
    : QAbstractListModel(parent), m_fileName(std::move(fileName)),
      m_collator(makeCollator(Qt::CaseInsensitive))
{
}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_names.at(index.row());
}

// Stable, so names that collate equal keep the order the file gives them.
QStringList NameListModel::sorted(QStringList names) const
{
    std::stable_sort(names.begin(), names.end(), [this](const QString& a, const QString& b) {
        return m_collator.compare(a, b) < 0;
    });
    return names;
}

void NameListModel::load()
{
    // Read and sorted before the reset begins: if the read throws, the views never see a reset and
    // the rows stay as they were.
    QStringList names = sorted(NameListFile::read(m_fileName));
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

QStringList NameListModel::held() const
{
    if (!QFileInfo::exists(m_fileName))
        return {};
    return sorted(NameListFile::read(m_fileName));
}

QStringList NameListModel::withName(const QString& name) const
{
    QStringList names = held();
    qsizetype row = 0;
    // Stops past the last name that collates equal: with Apple, banana, Cherry held, a new Banana
    // goes at 2, after banana.
    while (row < names.size() && m_collator.compare(names.at(row), name) <= 0)
        ++row;
    names.insert(row, name);
    return names;
}

QStringList NameListModel::without(const QString& name, int sameBefore) const
{
    QStringList names = held();
    qsizetype at = -1;
    // Matches exactly, not by collation, and ends once match number sameBefore+1 is found: with a,
    // b, a, a and sameBefore 1 the a at 2 is removed; with sameBefore 5 the last one, at 3, is
    // removed.
    for (qsizetype i = 0, seen = 0; i < names.size() && seen <= sameBefore; ++i)
        if (names.at(i) == name) {
            at = i;
            ++seen;
        }
    if (at >= 0)
        names.removeAt(at);
    return names;
}

void NameListModel::store(const QStringList& names)
{
    NameListFile::write(m_fileName, names);
    load();
    emit stored();
}

QStringList NameListModel::missing(const QStringList& names) const
{
    const QStringList list = held();
    QSet<QString> seen(list.begin(), list.end());
    QStringList result;
    for (const QString& name : names)
        if (!seen.contains(name)) {
            seen.insert(name);
            result << name;
        }
    return result;
}

QHash<QString, QString> NameListModel::spellings(const QStringList& names) const
{
    const QStringList list = held();
    const QSet<QString> exact(list.begin(), list.end());
    QHash<QString, QString> listed; // by the name folded to one case; the first one listed wins
    // Walked from the end, so an earlier spelling overwrites a later one of the same folded name.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        listed.insert(it->toCaseFolded(), *it);
    QHash<QString, QString> result;
    for (const QString& name : names) {
        if (exact.contains(name))
            continue;
        const QString spelling = listed.value(name.toCaseFolded(), capitalized(name));
        // Names already spelt as wanted are left out: "Rome" not held is absent from the result,
        // while "rome" maps to "Rome".
        if (spelling != name)
            result.insert(name, spelling);
    }
    return result;
}

void NameListModel::addAll(const QStringList& names)
{
    const QStringList added = missing(names);
    if (added.isEmpty())
        return;
    // after the names held that collate equal, as withName() puts one
    store(sorted(held() + added));
}

QString NameListModel::capitalized(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((i == 0 || text.at(i - 1) == u' ') && c >= u'a' && c <= u'z')
            text[i] = QChar(c.unicode() - u'a' + u'A');
    }
    return text;
}
