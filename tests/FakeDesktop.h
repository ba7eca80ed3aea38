#pragma once

#include "platform/Desktop.h"

#include <QByteArrayList>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

// A desktop for tests: records every box it is asked to show and answers the file dialog
// and the opener from a script.
class FakeDesktop final : public Desktop {
public:
    enum class Kind { Message, Error, AppError, Question };
    struct Box {
        Kind kind;
        QString caption;
        QString text;
        int windowsShown; // top-level windows visible when the box appeared
    };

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

    // Boxes shown so far, oldest first; takeBoxes() also forgets them.
    QList<Box> boxes;
    QList<Box> takeBoxes() { return std::exchange(boxes, {}); }
    // Runs while each box is up, before it is answered: a test may show a real window there to
    // do what a real box does to the window behind it (take its activation, for one).
    std::function<void()> whileShown;

    // The next answers to questions (No when none is left).
    QQueue<bool> confirmAnswers;
    // The next answers of the file dialog: a name, or nothing for Cancel.
    QQueue<std::optional<QString>> fileAnswers;
    QStringList dialogStarts;  // where each dialog started
    QStringList dialogFilters; // the kinds of file each offered
    // The next answers of the folder dialog, and where each started.
    QQueue<std::optional<QString>> folderAnswers;
    QStringList folderStarts;
    // The next answers of the save dialog, as fileAnswers; they start in dialogStarts too.
    QQueue<std::optional<QString>> saveAnswers;
    bool openResult = true;
    QStringList opened;         // paths and addresses handed to the opener
    QByteArrayList openedPaths; // the paths, as the bytes they were handed over as

private:
    void boxShown();
};
