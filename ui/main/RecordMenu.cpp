/*
 * Builds the grid's context menu and carries out its record actions. popup() remembers the current
 * record in m_record and enables each action by whether a stored current record exists, whether it
 * names a file, and whether the probe fails to find that file. Before an action about the record
 * runs, backToRecord() makes the remembered record current again, so the action works on the
 * record the menu was opened on. locate() and replaceFolder() rewrite stored paths through the
 * store and then emit filesChanged.
 */
#include "ui/main/RecordMenu.h"

#include "data/RecordStore.h"
#include "platform/LocalPath.h"
#include "ui/main/FileMarks.h"
#include "ui/main/Guard.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

RecordMenu::RecordMenu(RecordStore& store, Desktop& desktop, QString exeDir, FileMarks& marks,
                       Text text, QWidget* grid)
    : QObject(grid), m_store(store), m_desktop(desktop), m_exeDir(std::move(exeDir)),
      m_marks(marks), m_text(std::move(text)), m_grid(grid)
{
    setObjectName(QStringLiteral("RecordMenu"));
}

QByteArray RecordMenu::currentFile() const
{
    // A pending record has no stored file yet: the empty result disables the file actions in
    // popup().
    return m_store.hasCurrent() && !m_store.isPending() ? m_marks.currentFile() : QByteArray();
}

QString RecordMenu::dialogFolder() const
{
    return QString::fromUtf8(LocalPath::nearestFolder(QString::fromUtf8(currentFile()).toUtf8()));
}

bool RecordMenu::canKeep(const QString& chosen)
{
    if (LocalPath::canBeKept(chosen))
        return true;
    // The rejected path is shown with native separators; the caller then stores nothing.
    m_desktop.message(m_text(Messages::Id::NameNotText).arg(QDir::toNativeSeparators(chosen)));
    return false;
}

void RecordMenu::popup(QPoint globalPos)
{
    auto* menu = new QMenu(m_grid);
    menu->setObjectName(QStringLiteral("RecordMenuPopup"));
    // A new menu is built for each popup; this frees it once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_record = m_store.currentRecord();
    const auto item = [&](const char* name, Messages::Id id, void (RecordMenu::*handler)(),
                          bool enabled) {
        QAction* a = menu->addAction(m_text(id));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        // Export, import and the missing-file search concern all records, so they run without
        // going back to one.
        const bool aboutRecord = handler != &RecordMenu::exportRequested &&
                                 handler != &RecordMenu::importRequested &&
                                 handler != &RecordMenu::findMissingRequested;
        connectGuarded(a, &QAction::triggered, this, m_desktop, [this, handler, aboutRecord] {
            // When the remembered record cannot be made current again, the action is skipped
            // without a message.
            if (!aboutRecord || backToRecord())
                (this->*handler)();
        });
    };
    const bool record = m_store.hasCurrent() && !m_store.isPending();
    const QByteArray file = currentFile();
    const bool hasFile = !file.isEmpty();
    // Replace folder is offered only for a file that the probe does not report as existing.
    const bool missing = hasFile && m_marks.probe().state(file) != FileProbe::State::Exists;
    using M = Messages::Id;
    item("OpenFileAction", M::MenuOpenFile, &RecordMenu::openFileRequested, record);
    item("OpenFolderAction", M::MenuOpenFolder, &RecordMenu::openFolder, hasFile);
    item("CopyPathAction", M::MenuCopyPath, &RecordMenu::copyPath, hasFile);
    menu->addSeparator();
    item("LocateAction", M::MenuLocate, &RecordMenu::locate, record);
    item("ReplaceFolderAction", M::MenuReplaceFolder, &RecordMenu::replaceFolder, missing);
    item("FindMissingAction", M::MenuFindMissing, &RecordMenu::findMissingRequested, true);
    item("EditAction", M::MenuEdit, &RecordMenu::editRequested, record);
    menu->addSeparator();
    item("ExportAction", M::MenuExport, &RecordMenu::exportRequested, true);
    item("ImportAction", M::MenuImport, &RecordMenu::importRequested, true);
    menu->popup(globalPos);
}

bool RecordMenu::backToRecord()
{
    // m_record is empty when popup() found no current record, and then every action about a record
    // is skipped.
    return m_record && m_store.makeCurrent(*m_record);
}

void RecordMenu::openFolder()
{
    const QByteArray folder = LocalPath::nearestFolder(currentFile());
    // the folder itself goes to the opener, which shows it in the file manager
    if (folder.isEmpty() || !m_desktop.openPath(folder))
        throw AppError(m_text(Messages::Id::FileNotOpened));
}

void RecordMenu::copyPath()
{
    QGuiApplication::clipboard()->setText(
        QDir::toNativeSeparators(QString::fromUtf8(currentFile())));
}

void RecordMenu::locate()
{
    const QString folder = dialogFolder();
    const QString start =
        folder.isEmpty()
            ? QString()
            : QDir(folder).filePath(QFileInfo(QString::fromUtf8(currentFile())).fileName());
    const std::optional<QString> chosen = m_desktop.openFileName(m_grid->window(), start);
    // The record is made current again after the dialog as well, because setFile writes to
    // whatever row is current when it runs.
    if (!chosen || !canKeep(*chosen) || !backToRecord())
        return;
    m_store.setFile(m_store.currentRow(), *chosen);
    emit filesChanged();
}

void RecordMenu::replaceFolder()
{
    // the record's path as it stands: the move is made on what the records hold, byte for byte
    const QByteArray old = m_store.utf8Value(m_store.currentRow(), Field::File).toByteArray();
    const std::optional<QString> chosen = m_desktop.folderName(m_grid->window(), dialogFolder());
    if (!chosen)
        return;
    const std::optional<RecordStore::FolderMove> move =
        RecordStore::proposeMove(old, *chosen, m_exeDir);
    if (!move) {
        m_desktop.message(m_text(Messages::Id::MoveFromRoot)
                              .arg(QDir::toNativeSeparators(QString::fromUtf8(currentFile()))));
        return;
    }
    // Nothing to do when the folder does not change or its new path cannot be kept.
    if (move->from == move->to.toUtf8() || !canKeep(move->to))
        return;
    const RecordStore::MoveCount count = m_store.countMove(*move, m_exeDir);
    const QString summary = moveSummary(*move, count);
    // With count.found at zero the summary is only shown: no question is asked and nothing moves.
    if (count.found == 0) {
        m_desktop.message(summary + u'\n' + m_text(Messages::Id::NothingChanged));
        return;
    }
    const QString from = QString::fromUtf8(move->from);
    if (!m_desktop.confirm(summary + u'\n' +
                           m_text(Messages::Id::MoveFolderAsk).arg(from, move->to)))
        return;
    m_store.moveFolder(count);
    emit filesChanged();
}

QString RecordMenu::moveSummary(const RecordStore::FolderMove& move,
                                const RecordStore::MoveCount& count) const
{
    using M = Messages::Id;
    const auto counted = [this](M one, M many, int n) {
        // A count of one picks the singular text; any other count, zero included, picks the plural
        // one.
        return m_text(n == 1 ? one : many).arg(n);
    };
    return m_text(M::MoveFolder)
        .arg(QString::fromUtf8(move.from),
             counted(M::MoveRecordsOne, M::MoveRecordsMany, count.records),
             counted(M::MoveMissingOne, M::MoveMissingMany, count.missing),
             counted(M::MoveFoundOne, M::MoveFoundMany, count.found));
}
