#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

// The program's only ways to speak to the user and the system: message boxes, the open-file
// dialog, and opening a file or address with its associated application. Tests put a fake in
// its place.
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
    // is bytes, as the catalogue keeps it (see platform/LocalPath.h): a name need not be text.
    // The system's opener reports success even for a file that is not there, so the caller
    // looks first, away from the window's thread (a lookup on a lost network share may not
    // return): this call touches no file.
    virtual bool openPath(const QByteArray& path) = 0;
    // Opens an address (such as mailto:) with its associated application.
    virtual bool openUrl(const QUrl& url) = 0;
};
