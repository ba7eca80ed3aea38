#pragma once

#include "platform/desktop/Desktop.h"

#include <QByteArrayList>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A desktop for tests: records every box it is asked to show, every progress window and what the
// clipboard was given, answers the file dialog and the opener from a script, and presses a
// progress window's Cancel where a test says.
class FakeDesktop final : public Desktop {
public:
    enum class Kind { Message, Error, AppError, Question };
    struct Box {
        Kind kind;
        QString caption;
        QString text;
        int windowsShown;       // top-level windows visible when the box appeared
        int progressesOpen = 0; // progress windows not yet closed then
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
    void setClipboardText(const QString& text) override;
    std::unique_ptr<ProgressWindow> progress(QWidget* parent,
                                             const ProgressDetails& details) override;

    // A progress window the program made, and what it was told.
    struct ProgressShown {
        ProgressDetails details;
        QList<int> values; // told, in order
        QList<int> maxima; // set after it was made, in order
        bool shownAtOnce = false;
        int eventRuns = 0; // times it ran the event loop to take the user's clicks
        bool canceled = false;
        bool closed = false;
        std::vector<std::function<void()>> whenCanceled;
        // The user presses Cancel, as the event loop delivers the click: nothing once it is closed
        // or where it has no Cancel button.
        void cancel();
    };
    // Every progress window made so far, oldest first.
    QList<std::shared_ptr<ProgressShown>> progresses;
    int progressesOpen() const
    {
        return int(std::count_if(progresses.begin(), progresses.end(),
                                 [](const auto& p) { return !p->closed; }));
    }
    // The user's click on Cancel in the window showing `label`, made once it has been told `step`
    // values (0: as soon as it is made) and delivered when the event loop next runs, as a real
    // click is. Used up by the first window that matches.
    struct CancelPlan {
        QString label;
        int step = 0;
    };
    std::optional<CancelPlan> cancelOn;
    // Runs whenever a progress window is made or told a value, once that is recorded.
    std::function<void(const ProgressShown&)> whileWorking;

    // The texts put on the clipboard, oldest first.
    QStringList clipboard;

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

    // Called by the fake progress windows when they are made or told a value.
    void progressStepped(const std::shared_ptr<ProgressShown>& shown);

private:
    void boxShown();
};
