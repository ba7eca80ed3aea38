#include "ui/main/RecordMenu.h"

#include "data/RecordStore.h"
#include "ui/main/Guard.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

namespace {

// The folder a path lies in, or the nearest one above it that exists (a moved file's folder may
// be gone too).
QString nearestFolder(const QString& path)
{
    QString folder = QFileInfo(path).path();
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        if (up == folder)
            return {};
        folder = up;
    }
    return folder;
}

} // namespace

RecordMenu::RecordMenu(RecordStore& store, Desktop& desktop, QString exeDir, Text text,
                       QWidget* grid)
    : QObject(grid), m_store(store), m_desktop(desktop), m_exeDir(std::move(exeDir)),
      m_text(std::move(text)), m_grid(grid), m_knownToExist([](const QString&) { return false; })
{
    setObjectName(QStringLiteral("RecordMenu"));
}

QString RecordMenu::absolutePath(const QString& stored) const
{
    return QDir::isRelativePath(stored) ? QDir(m_exeDir).filePath(stored) : stored;
}

QString RecordMenu::currentFile() const
{
    return m_store.hasCurrent() && !m_store.isPending() ? m_store.currentValue(Field::File)
                                                        : QString();
}

void RecordMenu::popup(QPoint globalPos)
{
    auto* menu = new QMenu(m_grid);
    menu->setObjectName(QStringLiteral("RecordMenuPopup"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto item = [&](const char* name, Messages::Id id, auto handler, bool enabled) {
        QAction* a = menu->addAction(m_text(id));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        connectGuarded(a, &QAction::triggered, this, m_desktop, [this, handler] { handler(); });
    };
    const bool record = m_store.hasCurrent() && !m_store.isPending();
    const QString file = currentFile();
    const bool hasFile = !file.trimmed().isEmpty();
    item(
        "OpenFileAction", Messages::Id::MenuOpenFile, [this] { emit openFileRequested(); }, record);
    item(
        "OpenFolderAction", Messages::Id::MenuOpenFolder, [this] { openFolder(); }, hasFile);
    item(
        "CopyPathAction", Messages::Id::MenuCopyPath, [this] { copyPath(); }, hasFile);
    menu->addSeparator();
    item(
        "LocateAction", Messages::Id::MenuLocate, [this] { locate(); }, record);
    item(
        "ReplaceFolderAction", Messages::Id::MenuReplaceFolder, [this] { replaceFolder(); },
        hasFile && !m_knownToExist(absolutePath(file)));
    item(
        "EditAction", Messages::Id::MenuEdit, [this] { emit editRequested(); }, record);
    menu->addSeparator();
    item(
        "ExportAction", Messages::Id::MenuExport, [this] { emit exportRequested(); }, true);
    item(
        "ImportAction", Messages::Id::MenuImport, [this] { emit importRequested(); }, true);
    menu->popup(globalPos);
}

void RecordMenu::openFolder()
{
    const QString folder = nearestFolder(absolutePath(currentFile()));
    // the folder itself goes to the opener, which shows it in the file manager
    if (folder.isEmpty() || !m_desktop.openPath(folder))
        throw AppError(m_text(Messages::Id::FileNotOpened));
}

void RecordMenu::copyPath()
{
    QGuiApplication::clipboard()->setText(QDir::toNativeSeparators(absolutePath(currentFile())));
}

void RecordMenu::locate()
{
    const int row = m_store.currentRow();
    const QString old = absolutePath(currentFile());
    const QString folder = nearestFolder(old);
    const QString start =
        folder.isEmpty() ? QString() : QDir(folder).filePath(QFileInfo(old).fileName());
    const std::optional<QString> chosen = m_desktop.openFileName(m_grid->window(), start);
    if (!chosen)
        return;
    m_store.setFile(row, *chosen);
    emit filesChanged();
}

void RecordMenu::replaceFolder()
{
    const QString old = currentFile();
    const std::optional<QString> chosen =
        m_desktop.folderName(m_grid->window(), nearestFolder(absolutePath(old)));
    if (!chosen)
        return;
    const RecordStore::FolderMove move = RecordStore::proposeMove(old, *chosen);
    if (move.from == move.to)
        return;
    const RecordStore::MoveCount count = m_store.countMove(move, m_exeDir);
    const QString question = m_text(Messages::Id::MoveFolder)
                                 .arg(move.from, move.to)
                                 .arg(count.records)
                                 .arg(count.found);
    if (!m_desktop.confirm(question))
        return;
    m_store.moveFolder(move);
    emit filesChanged();
}
