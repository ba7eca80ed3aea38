/*
 * Keeps the English flag in the first row of a one-table store file, which is made only when a
 * switch or close needs it. When a write fails, the flag still switches and changed is still
 * emitted before rethrowing, and close no longer tries the file.
 */
#include "data/store/LanguageStore.h"

#include "data/AppError.h"
#include "data/store/StoreFile.h"

#include <QFileInfo>
#include <optional>

namespace {

const StoreTable& languageTable()
{
    static const StoreTable table{"language", {{"1", "TEXT"}, {"2", "INTEGER"}}};
    return table;
}

// An index as Rows counts it, after the rowid: the table's second column.
constexpr int FlagColumn = 1;

} // namespace

LanguageStore::LanguageStore(QObject* parent) : QObject(parent) {}

LanguageStore::~LanguageStore() = default;

void LanguageStore::open(const QString& path)
{
    m_fileName = path;
    const QFileInfo fi(path);
    // A missing or empty file leaves the flag as it was and opens nothing.
    if (!fi.exists() || (fi.isFile() && fi.size() == 0))
        return;
    m_file = std::make_unique<StoreFile>(path, languageTable());
    StoreFile::Rows rows = m_file->rows();
    // A file with no row reads as Italian.
    const bool english = rows.next() && rows.integer(FlagColumn) != 0;
    if (english != m_english) {
        m_english = english;
        emit changed(english);
    }
}

void LanguageStore::setEnglish(bool english)
{
    if (english == m_english)
        return;
    std::optional<AppError> refused;
    try {
        write(english);
    } catch (const AppError& e) {
        // m_refused makes close() skip writing the file.
        m_refused = true;
        refused = e;
    }
    m_english = english;
    emit changed(english);
    if (refused)
        throw *refused;
}

void LanguageStore::write(bool english)
{
    if (!m_file)
        m_file = StoreFile::openOrCreate(m_fileName, languageTable());
    m_file->setFirstRow(FlagColumn, english ? 1 : 0);
}

void LanguageStore::close()
{
    m_file.reset(); // a file removed meanwhile is made anew, not written through the old handle
    if (!m_refused && !QFileInfo::exists(m_fileName))
        write(m_english);
    m_file.reset();
}
