/*
 * Implements the scripted test desktop: boxes and dialogs append what they were asked to public
 * lists and take their answers from queues. Each progress window is a fake that writes into a
 * ProgressShown record it shares with the desktop's list, so tests can read the record after the
 * window closes. progressStepped runs the test's hook and, where cancelOn matches, queues a Cancel
 * click.
 */
#include "tests/FakeDesktop.h"

#include <QApplication>
#include <QWidget>

namespace {

// A progress window that records what it is told in the desktop's list. Its event runs are real:
// work that runs the event loop where it must not is caught by what the events do.
class FakeProgressWindow final : public ProgressWindow {
public:
    FakeProgressWindow(FakeDesktop& desktop, std::shared_ptr<FakeDesktop::ProgressShown> shown)
        : m_desktop(desktop), m_shown(std::move(shown))
    {
    }
    ~FakeProgressWindow() override
    {
        // Set here so a queued cancel() arriving after the window is destroyed does nothing, and
        // progressesOpen() stops counting it.
        m_shown->closed = true;
        m_shown->whenCanceled.clear(); // what they refer to may be gone
    }
    void setMaximum(int maximum) override { m_shown->maxima << maximum; }
    void setValue(int value) override
    {
        m_shown->values << value;
        // Each value goes through progressStepped, so a cancel planned for step n fires once
        // values holds n entries.
        m_desktop.progressStepped(m_shown);
    }
    void showNow() override { m_shown->shownAtOnce = true; }
    void processEvents() override
    {
        ++m_shown->eventRuns;
        QCoreApplication::processEvents();
    }
    bool wasCanceled() const override { return m_shown->canceled; }
    void onCanceled(std::function<void()> canceled) override
    {
        m_shown->whenCanceled.push_back(std::move(canceled));
    }

private:
    FakeDesktop& m_desktop;
    std::shared_ptr<FakeDesktop::ProgressShown> m_shown;
};

} // namespace

// Only visible top-level widgets count; the number is kept in each Box so a test can see what was
// up behind it.
static int windowsShown()
{
    int n = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() ? 1 : 0;
    return n;
}

void FakeDesktop::boxShown()
{
    if (whileShown)
        whileShown();
}

void FakeDesktop::message(const QString& text)
{
    boxes.append({Kind::Message, QGuiApplication::applicationDisplayName(), text, windowsShown(),
                  progressesOpen()});
    boxShown();
}

void FakeDesktop::errorMessage(const QString& text)
{
    boxes.append({Kind::Error, QStringLiteral("Error"), text, windowsShown(), progressesOpen()});
    boxShown();
}

void FakeDesktop::applicationError(const QString& text)
{
    boxes.append({Kind::AppError, QGuiApplication::applicationDisplayName(), text, windowsShown(),
                  progressesOpen()});
    boxShown();
}

bool FakeDesktop::confirm(const QString& text)
{
    boxes.append({Kind::Question, QGuiApplication::applicationDisplayName(), text, windowsShown(),
                  progressesOpen()});
    boxShown();
    // An empty queue answers No, so a test that scripts no answers sees every question declined.
    return !confirmAnswers.isEmpty() && confirmAnswers.dequeue();
}

std::optional<QString> FakeDesktop::openFileName(QWidget*, const QString& start,
                                                 const QString& filters)
{
    dialogStarts << start;
    dialogFilters << filters;
    return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.dequeue();
}

std::optional<QString> FakeDesktop::folderName(QWidget*, const QString& start)
{
    folderStarts << start;
    return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.dequeue();
}

std::optional<QString> FakeDesktop::saveFileName(QWidget*, const QString& start,
                                                 const QString& filters)
{
    dialogStarts << start;
    dialogFilters << filters;
    return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
}

bool FakeDesktop::openPath(const QByteArray& path)
{
    opened << QString::fromUtf8(path);
    openedPaths << path;
    return openResult;
}

bool FakeDesktop::openUrl(const QUrl& url)
{
    opened << url.toString();
    return openResult;
}

void FakeDesktop::setClipboardText(const QString& text)
{
    clipboard << text;
}

std::unique_ptr<ProgressWindow> FakeDesktop::progress(QWidget*, const ProgressDetails& details)
{
    auto shown = std::make_shared<ProgressShown>();
    shown->details = details;
    progresses << shown;
    // Runs before any value is told, so a CancelPlan with step 0 matches here, with values still
    // empty.
    progressStepped(shown);
    return std::make_unique<FakeProgressWindow>(*this, shown);
}

void FakeDesktop::progressStepped(const std::shared_ptr<ProgressShown>& shown)
{
    if (whileWorking)
        whileWorking(*shown);
    // With cancelOn {"Copying", 2}, the window labelled Copying matches on its second setValue;
    // the reset keeps later windows and steps from matching again.
    if (!cancelOn || cancelOn->label != shown->details.label ||
        cancelOn->step != shown->values.size())
        return;
    cancelOn.reset();
    // Queued rather than called, so the click lands when the work next runs the event loop, as a
    // real one does; the weak pointer skips a record no longer held anywhere.
    QMetaObject::invokeMethod(
        qApp,
        [weak = std::weak_ptr<ProgressShown>(shown)] {
            if (const auto window = weak.lock())
                window->cancel();
        },
        Qt::QueuedConnection);
}

void FakeDesktop::ProgressShown::cancel()
{
    if (closed || details.cancel.isEmpty() || canceled)
        return;
    // Set before the callbacks run, so wasCanceled() already answers true inside them and a nested
    // cancel() returns at once.
    canceled = true;
    // a copy: a callback may close the window
    const std::vector<std::function<void()>> callbacks = whenCanceled;
    for (const std::function<void()>& f : callbacks)
        f();
}
