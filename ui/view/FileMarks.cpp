#include "ui/view/FileMarks.h"

#include "data/find/RecordView.h"

#include <QColor>
#include <QDir>
#include <QFont>

namespace {

const int FileColumn = fieldIndex(Field::File);

bool isBlank(QByteArrayView text)
{
    for (char c : text)
        if (uchar(c) > ' ')
            return false;
    return true;
}

} // namespace

FileMarks::FileMarks(RecordView& view, const QString& exeDir, std::function<QString()> missingText,
                     DriveQueue& drives, QObject* parent)
    : QIdentityProxyModel(parent), m_view(view), m_exeDir(exeDir),
      m_missingText(std::move(missingText)), m_probe(new FileProbe(drives, this))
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

QByteArray FileMarks::absolutePath(QByteArrayView file) const
{
    // As the file is opened: the path as it stands, a relative one from the catalogue's
    // folder, which travels with it.
    if (isBlank(file))
        return {};
    if (!QDir::isRelativePath(QString::fromUtf8(file)))
        return file.toByteArray();
    QByteArray folder = QDir(m_exeDir).path().toUtf8();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder.append(file);
}

void FileMarks::recheck()
{
    m_probe->forgetAll();
    m_waiting.clear();
    fileColumnChanged();
}

bool FileMarks::isMissing(int row) const
{
    if (row < 0 || row >= m_view.count())
        return false;
    const QByteArray path = absolutePath(m_view.utf8Value(row, Field::File));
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

void FileMarks::checked(const QByteArray& absolutePath)
{
    const QList<int> rows = m_waiting.take(absolutePath);
    // learnt by an action: the rows showing the path may have been drawn with another mark
    if (rows.isEmpty()) {
        fileColumnChanged();
        return;
    }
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
