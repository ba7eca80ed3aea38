/*
 * Keeps a name-list file, its list box and a selector in step. held() re-reads the file and sorts
 * it case-insensitively. Each change applies itself to that fresh list, and then write() shows the
 * names, writes the file and refills both controls from it. Bulk helpers compare names exactly,
 * while spellings() compares case-folded forms.
 */
#include "ui/lists/NameList.h"

#include "data/Collation.h"
#include "data/lists/NameListFile.h"
#include "ui/screen/FieldBinder.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QSet>
#include <algorithm>

NameList::NameList(QString fileName, QListWidget* listBox, QComboBox* selector, FieldBinder& binder)
    : m_fileName(std::move(fileName)), m_listBox(listBox), m_selector(selector), m_binder(binder),
      m_collator(makeCollator(Qt::CaseInsensitive))
{
}

QStringList NameList::sorted(QStringList names) const
{
    // A stable sort keeps names that collate equal, such as "ab" and "Ab", in their incoming
    // order.
    std::stable_sort(names.begin(), names.end(), [this](const QString& a, const QString& b) {
        return m_collator.compare(a, b) < 0;
    });
    return names;
}

void NameList::fillSelector()
{
    const QStringList names = sorted(NameListFile::read(m_fileName));
    m_selector->clear();
    m_selector->addItems(names);
    // The binder is refreshed after the selector's items have been replaced.
    m_binder.refresh();
}

void NameList::fillListBox()
{
    const QStringList names = sorted(NameListFile::read(m_fileName));
    m_listBox->clear();
    m_listBox->addItems(names);
    // No row is left current, and the view returns to the top.
    m_listBox->setCurrentRow(-1);
    m_listBox->scrollToTop();
}

QStringList NameList::held() const
{
    // A missing file is not read at all.
    if (!QFileInfo::exists(m_fileName))
        return {};
    return sorted(NameListFile::read(m_fileName));
}

void NameList::write(const QStringList& names)
{
    // The list box shows the names being written, and keeps them when the file refuses them.
    m_listBox->clear();
    m_listBox->addItems(names);
    NameListFile::write(m_fileName, names);
    fillListBox();
    fillSelector();
}

void NameList::add(const QString& name)
{
    QStringList names = held();
    qsizetype row = 0;
    // Using <= 0 steps past names that collate equal. For example, adding "AB" to ["ab","Ac"]
    // stops at row 1 and gives ["ab","AB","Ac"].
    while (row < names.size() && m_collator.compare(names.at(row), name) <= 0)
        ++row;
    names.insert(row, name);
    write(names);
}

void NameList::removeSelected()
{
    // Which name is selected, and which of the names equal to it (names may repeat).
    QString selected;
    // -1 means nothing is selected. Otherwise this counts the identical names above the selected
    // row.
    int sameBefore = -1;
    if (QListWidgetItem* item = m_listBox->currentItem(); item && item->isSelected()) {
        selected = item->text();
        sameBefore = 0;
        for (int i = 0; i < m_listBox->row(item); ++i)
            sameBefore += m_listBox->item(i)->text() == selected ? 1 : 0;
    }
    QStringList names = held();
    if (sameBefore >= 0) {
        // the same one in what the file holds now, or the last of its kind there
        qsizetype at = -1;
        // The loop stops after sameBefore+1 matches, and at holds the last match seen. If the
        // third of three "x" rows was selected but the file now holds two, the second "x" is
        // removed.
        for (qsizetype i = 0, seen = 0; i < names.size() && seen <= sameBefore; ++i)
            if (names.at(i) == selected) {
                at = i;
                ++seen;
            }
        // When the name is gone from the file, nothing is removed, but the list is still written.
        if (at >= 0)
            names.removeAt(at);
    }
    write(names);
}

void NameList::rewrite()
{
    write(held());
}

QStringList NameList::missing(const QStringList& names)
{
    const QStringList list = held();
    // Names found are added to seen, so a name repeated in names is returned once.
    QSet<QString> seen(list.begin(), list.end());
    QStringList result;
    for (const QString& name : names)
        if (!seen.contains(name)) {
            seen.insert(name);
            result << name;
        }
    return result;
}

QHash<QString, QString> NameList::spellings(const QStringList& names) const
{
    const QStringList list = held();
    const QSet<QString> exact(list.begin(), list.end());
    QHash<QString, QString> listed; // by the name folded to one case; the first one listed wins
    // Walking backwards lets earlier entries overwrite later ones under the same folded key.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        listed.insert(it->toCaseFolded(), *it);
    QHash<QString, QString> result;
    for (const QString& name : names) {
        if (exact.contains(name))
            continue;
        // If the list holds "Ab Cd", then "ab cd" maps to "Ab Cd", and a new "ef gh" maps to "Ef
        // Gh". An already capitalised new name is left out.
        const QString spelling = listed.value(name.toCaseFolded(), capitalized(name));
        if (spelling != name)
            result.insert(name, spelling);
    }
    return result;
}

void NameList::addAll(const QStringList& names)
{
    const QStringList added = missing(names);
    if (added.isEmpty())
        return;
    // after the names held that collate equal, as add() puts one
    write(sorted(held() + added));
}

void NameList::removeAll(const QStringList& names)
{
    const QSet<QString> gone(names.begin(), names.end());
    QStringList kept = held();
    // Every copy of each given name is removed.
    kept.removeIf([&](const QString& name) { return gone.contains(name); });
    write(kept);
}

QString NameList::capitalized(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // "de la cruz" becomes "De La Cruz". A letter after a tab, or an accented one, is left
        // unchanged.
        if ((i == 0 || text.at(i - 1) == u' ') && c >= u'a' && c <= u'z')
            text[i] = QChar(c.unicode() - u'a' + u'A');
    }
    return text;
}
