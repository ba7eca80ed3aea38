#include "ui/main/FileMarks.h"

#include "data/RecordStore.h"

#include <QColor>
#include <QDir>
#include <QFont>

namespace {

const int FileColumn = fieldIndex(Field::File);

bool isBlank(const QString& text)
{
    for (QChar c : text)
        if (c > u' ')
            return false;
    return true;
}

} // namespace

FileMarks::FileMarks(RecordStore& store, const QString& exeDir,
                     std::function<QString()> missingText, QObject* parent)
    : QIdentityProxyModel(parent), m_store(store), m_exeDir(exeDir),
      m_missingText(std::move(missingText)), m_probe(new FileProbe(this))
{
    m_probe->setObjectName(QStringLiteral("FileProbe"));
    connect(m_probe, &FileProbe::checked, this, &FileMarks::checked);
    // Rows that move or go take their place in the waiting list with them: they ask again
    // when they are drawn again.
    const auto forgetRows = [this] { m_waiting.clear(); };
    connect(this, &QAbstractItemModel::modelReset, this, forgetRows);
    connect(this, &QAbstractItemModel::layoutChanged, this, forgetRows);
    connect(this, &QAbstractItemModel::rowsInserted, this, forgetRows);
    connect(this, &QAbstractItemModel::rowsRemoved, this, forgetRows);
}

QVariant FileMarks::data(const QModelIndex& index, int role) const
{
    const bool look = role == Qt::FontRole || role == Qt::ForegroundRole || role == Qt::ToolTipRole;
    if (!look || index.column() != FileColumn || !isMissing(index.row()))
        return QIdentityProxyModel::data(index, role);
    switch (role) {
    case Qt::FontRole: {
        QFont italic; // only the slant is set, the grid's own font gives the rest
        italic.setItalic(true);
        return italic;
    }
    case Qt::ForegroundRole:
        return QColor(Qt::darkGray);
    default:
        return m_missingText();
    }
}

QString FileMarks::absolutePath(const QString& file) const
{
    // As the file is opened: the path as it stands, a relative one from the catalogue's
    // folder, which travels with it.
    if (isBlank(file))
        return {};
    return QDir::isRelativePath(file) ? QDir(m_exeDir).filePath(file) : file;
}

FileProbe::State FileMarks::fileState(int row) const
{
    if (row < 0 || row >= m_store.count())
        return FileProbe::State::Unknown;
    const QString path = absolutePath(m_store.value(row, Field::File));
    return path.isEmpty() ? FileProbe::State::Unknown : m_probe->state(path);
}

void FileMarks::forget(const QString& absolutePath)
{
    m_probe->forget(absolutePath);
    fileColumnChanged();
}

void FileMarks::recheck()
{
    m_probe->forgetAll();
    m_waiting.clear();
    fileColumnChanged();
}

bool FileMarks::isMissing(int row) const
{
    if (row < 0 || row >= m_store.count())
        return false;
    const QString path = absolutePath(m_store.value(row, Field::File));
    if (path.isEmpty())
        return false;
    const FileProbe::State state = m_probe->request(path);
    if (state == FileProbe::State::Unknown) {
        QList<int>& rows = m_waiting[path];
        if (!rows.contains(row))
            rows.append(row);
    }
    return state == FileProbe::State::Missing;
}

void FileMarks::checked(const QString& absolutePath)
{
    const QList<int> rows = m_waiting.take(absolutePath);
    const QList<int> roles{Qt::FontRole, Qt::ForegroundRole, Qt::ToolTipRole};
    for (int row : rows) {
        if (row < rowCount()) {
            const QModelIndex cell = index(row, FileColumn);
            emit dataChanged(cell, cell, roles);
        }
    }
}

void FileMarks::fileColumnChanged()
{
    // One signal for the whole column: the grid repaints what it shows, not every row.
    if (rowCount() > 0)
        emit dataChanged(index(0, FileColumn), index(rowCount() - 1, FileColumn),
                         {Qt::FontRole, Qt::ForegroundRole, Qt::ToolTipRole});
}
