/*
 * Implements the message boxes, the yes/no question and the file and folder dialogs with Qt
 * widgets, and hands paths and addresses to the system's opener. Every message box runs modal on
 * the active window and shows its text as plain text. The file dialogs share two helpers. The
 * first places a dialog on its start name. The second runs the dialog and returns the chosen path,
 * absolute and in native form, or nothing.
 */
#include "platform/QtDesktop.h"

#include "platform/LocalPath.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// exec() blocks in the box's own event loop until OK is pressed; with no active window the box has
// no parent and stands alone.
void showBox(QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    // Texts carry file names and user input: a name such as "<b>x" must not turn into markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Where a file dialog opens: the folder of `start`, that name chosen.
void startAt(QFileDialog& dialog, const QString& start)
{
    if (start.isEmpty())
        return;
    // absolutePath() gives the folder of the start name, resolved against the current directory
    // when the name is relative: "a/b.txt" opens in the current directory's "a".
    dialog.setDirectory(QFileInfo(start).absolutePath());
    dialog.selectFile(start);
}

// Shows the dialog; the path chosen, in the system's own form, or nothing when cancelled.
std::optional<QString> chosenPath(QFileDialog& dialog)
{
    dialog.setSizeGripEnabled(true);
    // A cancelled dialog and an accepted one with no selection both give nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // On Windows "C:/x/y.txt" comes back as "C:\x\y.txt".
    return QDir::toNativeSeparators(
        QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath());
}

} // namespace

void QtDesktop::message(const QString& text)
{
    showBox(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text);
}

void QtDesktop::errorMessage(const QString& text)
{
    showBox(QMessageBox::Critical, QStringLiteral("Error"), text);
}

void QtDesktop::applicationError(const QString& text)
{
    showBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text);
}

bool QtDesktop::confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    // No is the default, so pressing Enter without a choice answers no.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDesktop::openFileName(QWidget* parent, const QString& start,
                                               const QString& filters)
{
    QFileDialog dialog(parent);
    if (!filters.isEmpty())
        dialog.setNameFilter(filters);
    dialog.setObjectName(QStringLiteral("OpenTextFileDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // a name that does not exist is accepted too
    startAt(dialog, start);
    return chosenPath(dialog);
}

std::optional<QString> QtDesktop::folderName(QWidget* parent, const QString& start)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Unlike the file dialogs, `start` here is the folder itself, not a name within one.
    if (!start.isEmpty())
        dialog.setDirectory(start);
    return chosenPath(dialog);
}

std::optional<QString> QtDesktop::saveFileName(QWidget* parent, const QString& start,
                                               const QString& filters)
{
    QFileDialog dialog(parent);
    if (!filters.isEmpty())
        dialog.setNameFilter(filters);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave); // asks before an existing file is replaced
    dialog.setFileMode(QFileDialog::AnyFile);
    startAt(dialog, start);
    return chosenPath(dialog);
}

bool QtDesktop::openPath(const QByteArray& path)
{
    // On Unix the bytes become a percent-encoded file address, so a name that is not valid text
    // still reaches the opener unchanged.
    return QDesktopServices::openUrl(LocalPath::fileUrl(path));
}

bool QtDesktop::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
