#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// What a progress window shows (see Desktop::progress()).
struct ProgressDetails {
    QString name;      // its object name
    QString label;     // what the work is
    QString cancel;    // the Cancel button's text; none: no button, the work cannot be stopped
    int maximum = 0;   // the work's size, in its own units; 0 while it cannot tell
    int delayMs = 500; // how long the work goes on before the window appears
};

// A long piece of work's progress window: modal, in the application's name, up once the work
// has lasted its delay, closed when the object goes.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    virtual void setMaximum(int maximum) = 0;
    // How far the work has got, from 0 to the maximum; the window may come up. Never runs the
    // event loop: work inside a transaction tells its progress here and nothing else runs.
    virtual void setValue(int value) = 0;
    // Puts the window up at once, drawn, for work that then runs no event loop at all (it could
    // not come up or be drawn meanwhile).
    virtual void showNow() = 0;
    // Once the window is up, runs the events waiting: the user's click on Cancel among them, and
    // whatever else is due. Never inside a transaction.
    virtual void processEvents() = 0;
    virtual bool wasCanceled() const = 0;
    // `canceled` runs when the user cancels, from the event loop.
    virtual void onCanceled(std::function<void()> canceled) = 0;
};

// The program's only ways to speak to the user and the system: message boxes, the open-file
// dialog, progress windows, the clipboard, and opening a file or address with its associated
// application. Tests put a fake in its place.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Plain message: the application's title as caption, an OK button, no icon.
    virtual void message(const QString& text) = 0;
    // Error message: caption "Error", error icon, an OK button.
    virtual void errorMessage(const QString& text) = 0;
    // The application's error box: the application's title as caption, error icon.
    virtual void applicationError(const QString& text) = 0;
    // A question: the application's title as caption, Yes and No buttons; true for Yes.
    virtual bool confirm(const QString& text) = 0;

    // Asks for a file name, starting on `start` (and its folder); nothing when cancelled.
    // The named file need not exist. Never changes the current directory. `filters`, when
    // given, are the kinds of file offered, as QFileDialog takes them ("CSV (*.csv);;…").
    virtual std::optional<QString> openFileName(QWidget* parent, const QString& start,
                                                const QString& filters = {}) = 0;
    // Asks for the name of a file to write, starting on `start` (and its folder); nothing when
    // cancelled. An existing file is named only once the user agreed to replace it.
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& start,
                                                const QString& filters = {}) = 0;

    // Asks for a folder, starting in `start`; nothing when cancelled.
    virtual std::optional<QString> folderName(QWidget* parent, const QString& start) = 0;

    // Opens a file or folder with its associated application; false when that fails. The path
    // is bytes, as the catalogue keeps it (see platform/system/LocalPath.h): a name need not be
    // text. The system's opener reports success even for a file that is not there, so the caller
    // looks first, away from the window's thread (a lookup on a lost network share may not
    // return): this call touches no file.
    virtual bool openPath(const QByteArray& path) = 0;
    // Opens an address (such as mailto:) with its associated application.
    virtual bool openUrl(const QUrl& url) = 0;

    // Puts a text on the clipboard.
    virtual void setClipboardText(const QString& text) = 0;

    // A progress window parented on `parent`, for work about to start: its clock starts now.
    virtual std::unique_ptr<ProgressWindow> progress(QWidget* parent,
                                                     const ProgressDetails& details) = 0;
};
