/*
 * Declares the Desktop implementation the program runs with; callers hold it through Desktop, so
 * each override keeps the contract written on the base's declarations.
 */
#pragma once

#include "platform/desktop/Desktop.h"

// The real desktop: Qt's message boxes, file dialog, progress window and clipboard, and the
// system's opener.
class QtDesktop final : public Desktop {
public:
    void message(const QString& text) override;
    void errorMessage(const QString& text) override;
    void applicationError(const QString& text) override;
    bool confirm(const QString& text) override;
    std::optional<QString> openFileName(QWidget* parent, const QString& start,
                                        const QString& filters = {}) override;
    std::optional<QString> folderName(QWidget* parent, const QString& start) override;
    std::optional<QString> saveFileName(QWidget* parent, const QString& start,
                                        const QString& filters = {}) override;
    bool openPath(const QByteArray& path) override;
    bool openUrl(const QUrl& url) override;
    void setClipboardText(const QString& text) override;
    std::unique_ptr<ProgressWindow> progress(QWidget* parent,
                                             const ProgressDetails& details) override;
};
