/*
 * Keeps the language flag in a one-row "language" table: open reads it, setEnglish changes it
 * during the run, and close writes it back. changed is emitted only when the flag really changes
 * value, in open or in setEnglish.
 */
#include "LanguageStore.h"

#include "StoreFile.h"

#include <QFileInfo>

namespace {

const StoreTable& languageTable()
{
    static const StoreTable table{"language", {{"1", "TEXT"}, {"2", "INTEGER"}}};
    return table;
}

} // namespace

void LanguageStore::open(const QString& path)
{
    m_fileName = path;
    const QFileInfo fi(path);
    // A missing or empty file leaves the flag as it was.
    if (!fi.exists() || (fi.isFile() && fi.size() == 0))
        return;
    StoreReader reader(path, languageTable());
    // A table with no row reads as Italian.
    const bool english = reader.next() && reader.integer(1) != 0;
    if (english != m_english) {
        m_english = english;
        emit changed(english);
    }
}

void LanguageStore::setEnglish(bool english)
{
    m_set = true;
    if (english == m_english)
        return;
    m_english = english;
    emit changed(english);
}

void LanguageStore::close()
{
    // Nothing is written when the flag was never set and the file exists, even when open found
    // that file empty.
    if (!m_set && QFileInfo::exists(m_fileName))
        return;
    StoreWriter writer(m_fileName, languageTable());
    writer.setText(0, {});
    writer.setInteger(1, m_english ? 1 : 0);
    writer.addRow();
    writer.commit();
}
