/*
 * Keeps one name file and two controls in step: the list box is edited in place, then rewrite()
 * writes its rows to the file and refills both the list box and the selector from what was
 * written. Names are sorted with a stable sort under a case-insensitive collator. Every editing
 * method first calls loadListBoxIfNeeded, so rows that were never read from the file are not
 * written over it.
 */
#include "ui/main/NameList.h"

#include "data/Collation.h"
#include "data/NameListFile.h"
#include "ui/main/FieldBinder.h"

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
    // Stable, so names that collate equal, such as "bob" and "Bob", keep the order they came in.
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
    m_binder.refresh();
}

void NameList::fillListBox()
{
    const QStringList names = sorted(NameListFile::read(m_fileName));
    m_listBox->clear();
    m_listBox->addItems(names);
    m_listBox->setCurrentRow(-1);
    m_listBox->scrollToTop();
    // Set only after the read succeeds: a read that throws leaves it false, and the next edit
    // reads the file again.
    m_listBoxFilled = true;
}

void NameList::loadListBoxIfNeeded()
{
    if (m_listBoxFilled)
        return;
    if (QFileInfo::exists(m_fileName)) {
        fillListBox();
        return;
    }
    m_listBox->clear();
    m_listBoxFilled = true;
}

void NameList::add(const QString& name)
{
    loadListBoxIfNeeded();
    // Walks past every row that collates before or equal to the name, so the name lands after its
    // equals: rows "Anna", "bob", "Carl" and the name "Bob" give row 2.
    int row = 0;
    while (row < m_listBox->count() && m_collator.compare(m_listBox->item(row)->text(), name) <= 0)
        ++row;
    m_listBox->insertItem(row, name);
    rewrite();
}

void NameList::removeSelected()
{
    loadListBoxIfNeeded();
    if (QListWidgetItem* item = m_listBox->currentItem(); item && item->isSelected())
        delete m_listBox->takeItem(m_listBox->row(item));
    rewrite();
}

void NameList::rewrite()
{
    loadListBoxIfNeeded();
    QStringList names;
    for (int i = 0; i < m_listBox->count(); ++i)
        names << m_listBox->item(i)->text();
    NameListFile::write(m_fileName, names);
    fillListBox();
    fillSelector();
}

QStringList NameList::missing(const QStringList& names)
{
    loadListBoxIfNeeded();
    QSet<QString> held;
    for (int i = 0; i < m_listBox->count(); ++i)
        held.insert(m_listBox->item(i)->text());
    QStringList result;
    // Matching is exact, so "Bob" counts as missing from a list holding "bob"; adding each found
    // name to held reports a repeated name only once.
    for (const QString& name : names)
        if (!held.contains(name)) {
            held.insert(name);
            result << name;
        }
    return result;
}

void NameList::addAll(const QStringList& names)
{
    const QStringList added = missing(names);
    if (added.isEmpty())
        return;
    // after the names held that collate equal, as add() puts one
    QStringList all;
    for (int i = 0; i < m_listBox->count(); ++i)
        all << m_listBox->item(i)->text();
    all << added;
    m_listBox->clear();
    m_listBox->addItems(sorted(all));
    rewrite();
}

void NameList::removeAll(const QStringList& names)
{
    loadListBoxIfNeeded();
    const QSet<QString> gone(names.begin(), names.end());
    // Backwards, so taking a row out does not shift the rows still to be checked.
    for (int i = m_listBox->count() - 1; i >= 0; --i)
        if (gone.contains(m_listBox->item(i)->text()))
            delete m_listBox->takeItem(i);
    rewrite();
}

QString NameList::capitalized(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((i == 0 || text.at(i - 1) == u' ') && c >= u'a' && c <= u'z')
            text[i] = QChar(c.unicode() - u'a' + u'A');
    }
    return text;
}
