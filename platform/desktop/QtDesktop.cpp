#include "platform/desktop/QtDesktop.h"

#include "platform/system/LocalPath.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <QWindow>

namespace {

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
    dialog.setDirectory(QFileInfo(start).absolutePath());
    dialog.selectFile(start);
}

// Shows the dialog; the path chosen, in the system's own form, or nothing when cancelled.
std::optional<QString> chosenPath(QFileDialog& dialog)
{
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(
        QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath());
}

// Qt's progress dialog, running the event loop only where the work asks for it:
// QProgressDialog::setValue() runs it once a modal dialog has been up, so once this one has been,
// the bar is set directly.
class QtProgressWindow final : public ProgressWindow {
public:
    QtProgressWindow(QWidget* parent, const ProgressDetails& details)
        : m_dialog(details.label, details.cancel.isEmpty() ? QString() : details.cancel, 0,
                   details.maximum, parent),
          m_bar(m_dialog.findChild<QProgressBar*>())
    {
        m_dialog.setObjectName(details.name);
        m_dialog.setWindowTitle(QCoreApplication::applicationName());
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(details.delayMs);
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setValue(0); // its clock starts here
    }

    void setMaximum(int maximum) override { m_dialog.setMaximum(maximum); }

    void setValue(int value) override
    {
        m_beenUp = m_beenUp || m_dialog.isVisible();
        if (m_beenUp) {
            m_bar->setValue(value); // painted at once
            return;
        }
        m_dialog.setValue(value); // may put it up, as the work lasts
        m_beenUp = m_dialog.isVisible();
    }

    void showNow() override
    {
        m_dialog.show();
        m_beenUp = true;
        // drawn once the window system has shown it, which takes a few of its events
        const QDeadlineTimer deadline(1000);
        while (!exposed() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        QCoreApplication::processEvents();
    }

    void processEvents() override
    {
        // before it is up, nothing takes the user's clicks
        if (m_dialog.isVisible())
            QCoreApplication::processEvents();
    }

    bool wasCanceled() const override { return m_dialog.wasCanceled(); }

    void onCanceled(std::function<void()> canceled) override
    {
        QObject::connect(&m_dialog, &QProgressDialog::canceled, &m_dialog, std::move(canceled));
    }

private:
    bool exposed() const { return m_dialog.windowHandle() && m_dialog.windowHandle()->isExposed(); }

    QProgressDialog m_dialog;
    QProgressBar* m_bar; // owned by the dialog
    bool m_beenUp = false;
};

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
    return QDesktopServices::openUrl(LocalPath::fileUrl(path));
}

bool QtDesktop::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void QtDesktop::setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

std::unique_ptr<ProgressWindow> QtDesktop::progress(QWidget* parent, const ProgressDetails& details)
{
    return std::make_unique<QtProgressWindow>(parent, details);
}
