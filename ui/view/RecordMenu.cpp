/*
 * Builds the grid's context menu anew on each popup and runs its file actions. popup() remembers
 * the record it was opened on, and each item about that record first calls backToRecord() to make
 * it current again. Anything that touches the file system goes through DriveWait::ask, as a
 * function run off this thread that returns a function to run back here. Each returned function
 * holds a QPointer, so it does nothing once the menu object is gone. Replacing a folder is a
 * chain: replaceFolder, replaceFrom, whenKept, countMove, confirmMove, each step starting the next
 * only when its check passes.
 */
#include "ui/view/RecordMenu.h"

#include "data/records/RecordCursor.h"
#include "platform/desktop/Desktop.h"
#include "platform/system/LocalPath.h"
#include "ui/screen/Guard.h"
#include "ui/view/DriveWait.h"
#include "ui/view/FileMarks.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

RecordMenu::RecordMenu(RecordCursor& cursor, Catalogue& catalogue, const Guard& guard,
                       QString exeDir, FileMarks& marks, DriveWait& wait, Text text, QWidget* grid)
    : QObject(grid), m_cursor(cursor), m_catalogue(catalogue), m_guard(guard),
      m_desktop(guard.desktop()), m_exeDir(std::move(exeDir)), m_marks(marks), m_wait(wait),
      m_text(std::move(text)), m_grid(grid)
{
    setObjectName(QStringLiteral("RecordMenu"));
}

QByteArray RecordMenu::currentFile() const
{
    // A pending cursor gives no file, just as no current record does, so file items stay disabled
    // until the record is settled.
    return m_cursor.hasCurrent() && !m_cursor.isPending()
               ? m_marks.absolutePath(m_cursor.currentUtf8(Field::File))
               : QByteArray();
}

void RecordMenu::whenKept(const QString& chosen, std::function<void()> keep)
{
    // A dialog reads a name that is not text with U+FFFD in place of what it could not decode;
    // only a file really so named can be kept, which only the file system can tell.
    if (!chosen.contains(QChar::ReplacementCharacter)) {
        keep();
        return;
    }
    // Only the existence test runs through DriveWait; the decision, and any message, come back in
    // the returned function on this thread.
    m_wait.ask(chosen.toUtf8(), [self = QPointer(this), chosen, keep](const DriveWait::Alive&) {
        const bool there = LocalPath::exists(chosen.toUtf8());
        return [self, chosen, keep, there] {
            if (!self)
                return;
            if (there)
                keep();
            else
                self->m_desktop.message(
                    self->m_text(Messages::Id::NameNotText).arg(QDir::toNativeSeparators(chosen)));
        };
    });
}

void RecordMenu::popup(QPoint globalPos)
{
    auto* menu = new QMenu(m_grid);
    menu->setObjectName(QStringLiteral("RecordMenuPopup"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Remembered before the items are made, so an item chosen later acts on the record that was
    // clicked even if the cursor moved while the menu was open.
    m_record = m_cursor.currentRecord();
    const auto item = [&](const char* name, Messages::Id id, void (RecordMenu::*handler)(),
                          bool enabled) {
        QAction* a = menu->addAction(m_text(id));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        // Export, import and find missing concern more than the clicked record, so they run even
        // when backToRecord() fails.
        const bool aboutRecord = handler != &RecordMenu::exportRequested &&
                                 handler != &RecordMenu::importRequested &&
                                 handler != &RecordMenu::findMissingRequested;
        connectGuarded(a, &QAction::triggered, this, m_guard, [this, handler, aboutRecord] {
            if (!aboutRecord || backToRecord())
                (this->*handler)();
        });
        return a;
    };
    const bool record = m_cursor.hasCurrent() && !m_cursor.isPending();
    const QByteArray file = currentFile();
    const bool hasFile = !file.isEmpty();
    // Replace folder… is for a file known to be missing: while its check is under way, the item
    // waits for it.
    FileProbe& probe = m_marks.probe();
    // A state of Unknown counts as not missing, so the item starts disabled until the connection
    // below hears this file's result.
    const bool missing = hasFile && probe.request(file) == FileProbe::State::Missing;
    using M = Messages::Id;
    item("OpenFileAction", M::MenuOpenFile, &RecordMenu::openFileRequested, record);
    item("PreviewAction", M::MenuPreview, &RecordMenu::previewRequested, record);
    item("OpenFolderAction", M::MenuOpenFolder, &RecordMenu::openFolder, hasFile);
    item("CopyPathAction", M::MenuCopyPath, &RecordMenu::copyPath, hasFile);
    menu->addSeparator();
    item("LocateAction", M::MenuLocate, &RecordMenu::locate, record);
    QAction* replace =
        item("ReplaceFolderAction", M::MenuReplaceFolder, &RecordMenu::replaceFolder, missing);
    if (hasFile)
        connect(&probe, &FileProbe::checked, replace,
                [replace, file](const QByteArray& path, FileProbe::State state) {
                    // Results for other paths checked meanwhile are ignored.
                    if (path == file)
                        replace->setEnabled(state == FileProbe::State::Missing);
                });
    item("FindMissingAction", M::MenuFindMissing, &RecordMenu::findMissingRequested, true);
    item("EditAction", M::MenuEdit, &RecordMenu::editRequested, record);
    menu->addSeparator();
    item("ExportAction", M::MenuExport, &RecordMenu::exportRequested, true);
    item("ImportAction", M::MenuImport, &RecordMenu::importRequested, true);
    menu->popup(globalPos);
}

bool RecordMenu::backToRecord()
{
    // False when the menu was opened with no current record, or when makeCurrent cannot bring it
    // back.
    return m_record && m_cursor.makeCurrent(*m_record);
}

void RecordMenu::openFolder()
{
    const QByteArray file = currentFile();
    // The nearest existing folder is found off this thread. An empty folder, or an opener that
    // fails, becomes an AppError thrown back on this thread.
    m_wait.ask(file, [self = QPointer(this), file](const DriveWait::Alive&) {
        const QByteArray folder = LocalPath::nearestFolder(file);
        return [self, folder] {
            // the folder itself goes to the opener, which shows it in the file manager
            if (self && (folder.isEmpty() || !self->m_desktop.openPath(folder)))
                throw AppError(self->m_text(Messages::Id::FileNotOpened));
        };
    });
}

void RecordMenu::copyPath()
{
    m_desktop.setClipboardText(QDir::toNativeSeparators(QString::fromUtf8(currentFile())));
}

void RecordMenu::locate()
{
    const QByteArray file = currentFile();
    // With no file, the dialog opens with no starting point and no drive is waited on.
    if (file.isEmpty()) {
        locateFrom(file, {});
        return;
    }
    m_wait.ask(file, [self = QPointer(this), file](const DriveWait::Alive&) {
        const QByteArray folder = LocalPath::nearestFolder(file);
        return [self, file, folder] {
            if (self)
                self->locateFrom(file, folder);
        };
    });
}

void RecordMenu::locateFrom(const QByteArray& file, const QByteArray& folder)
{
    // The cursor may have moved while the folder was looked up. Example: file D:/Music/Old/a.mp3
    // whose nearest existing folder is D:/Music gives the start D:/Music/a.mp3.
    if (!backToRecord())
        return;
    // the dialog starts in the nearest folder that exists, on the file's name
    const QString start = folder.isEmpty()
                              ? QString()
                              : QDir(QString::fromUtf8(folder))
                                    .filePath(QFileInfo(QString::fromUtf8(file)).fileName());
    const std::optional<QString> chosen = m_desktop.openFileName(m_grid->window(), start);
    if (!chosen)
        return;
    whenKept(*chosen, [this, path = *chosen] {
        // Checked again, since whenKept may have waited on a drive before running this.
        if (!backToRecord())
            return;
        // After backToRecord() the current record is the one the menu was opened on, so that
        // record is the one changed.
        if (const std::optional<RecordCursor::RecordRef> record = m_cursor.currentRecord())
            m_catalogue.setFile(*record, path);
        emit filesChanged();
    });
}

void RecordMenu::replaceFolder()
{
    const QByteArray file = currentFile();
    m_wait.ask(file, [self = QPointer(this), file](const DriveWait::Alive&) {
        const bool there = LocalPath::exists(file);
        // The nearest folder is needed only to start the dialog when the file is missing, so it is
        // looked up only then.
        const QByteArray folder = there ? QByteArray() : LocalPath::nearestFolder(file);
        return [self, file, there, folder] {
            if (!self)
                return;
            // What was just seen is given to the probe with learn(), whatever the outcome.
            self->m_marks.probe().learn(file, there);
            // found again meanwhile: a link that works is left as it is
            if (!there)
                self->replaceFrom(folder);
        };
    });
}

void RecordMenu::replaceFrom(const QByteArray& folder)
{
    if (!backToRecord())
        return;
    // the record's path as it stands: the move is made on what the records hold, byte for byte
    const QByteArray old = m_cursor.currentUtf8(Field::File);
    const std::optional<QString> chosen =
        m_desktop.folderName(m_grid->window(), QString::fromUtf8(folder));
    if (!chosen)
        return;
    const std::optional<Catalogue::FolderMove> move =
        Catalogue::proposeMove(old, *chosen, m_exeDir);
    // With no move proposed, the user is shown MoveFromRoot with the record's full path.
    if (!move) {
        m_desktop.message(m_text(Messages::Id::MoveFromRoot)
                              .arg(QDir::toNativeSeparators(QString::fromUtf8(currentFile()))));
        return;
    }
    // Choosing the folder the records already name would move nothing, so the chain stops without
    // a word.
    if (move->from == move->to.toUtf8())
        return;
    // The new folder came from a dialog, so it has to pass whenKept like a located file.
    whenKept(move->to, [this, move = *move] { countMove(move); });
}

void RecordMenu::countMove(const Catalogue::FolderMove& move)
{
    // the records' paths are taken here; the files are looked for on the new folder's drive
    auto files =
        std::make_shared<const Catalogue::MovedFiles>(m_catalogue.movedFiles(move, m_exeDir));
    // A relative destination is taken from the catalogue's folder; absoluteFilePath leaves an
    // absolute one as it is.
    const QByteArray target = QDir(m_exeDir).absoluteFilePath(move.to).toUtf8();
    m_wait.ask(target, [self = QPointer(this), files](const DriveWait::Alive& alive) {
        // The count is made off this thread with the Alive handle DriveWait gives, and is shared
        // so the returned function can pass it on.
        auto count = std::make_shared<Catalogue::MoveCount>(Catalogue::countFound(*files, alive));
        return [self, move = files->move, count] {
            if (self)
                self->confirmMove(move, *count);
        };
    });
}

void RecordMenu::confirmMove(const Catalogue::FolderMove& move, const Catalogue::MoveCount& count)
{
    const QString summary = moveSummary(move, count);
    // When none of the folder's files were found in the new place, the summary is shown with
    // NothingChanged and nothing is asked.
    if (count.found == 0) {
        m_desktop.message(summary + u'\n' + m_text(Messages::Id::NothingChanged));
        return;
    }
    const QString from = QString::fromUtf8(move.from);
    if (!m_desktop.confirm(summary + u'\n' +
                           m_text(Messages::Id::MoveFolderAsk).arg(from, move.to)))
        return;
    // The count carries what was found, and the catalogue moves the records from it.
    m_catalogue.moveFolder(count);
    emit filesChanged();
}

QString RecordMenu::moveSummary(const Catalogue::FolderMove& move,
                                const Catalogue::MoveCount& count) const
{
    using M = Messages::Id;
    // Pairs each message with its number through Messages::counted, in the menu's current text.
    const auto counted = [this](M id, int n) { return Messages::counted(m_text(id), n); };
    return m_text(M::MoveFolder)
        .arg(QString::fromUtf8(move.from), counted(M::MoveRecords, count.records),
             counted(M::MoveMissing, count.missing), counted(M::MoveFound, count.found));
}
