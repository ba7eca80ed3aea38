#pragma once

#include "data/AppError.h"
#include "platform/desktop/Desktop.h"

#include <QObject>
#include <exception>
#include <functional>

class Language;

// The text of the application's error box: a full stop is added after a message that ends in
// a letter, a digit or anything else after "." in character order.
QString errorBoxText(QString text);

// How a session's window runs its event handlers: a failure ends only the handler it happened
// in and reaches the user in the application's error box, in the language spoken at that moment;
// no exception ever gets into the event loop. Each session has its own, which outlives the
// window, and the window hands it to whoever runs handlers for it.
class Guard final {
    Q_DISABLE_COPY_MOVE(Guard)

public:
    Guard(Desktop& desktop, const Language& language);

    Desktop& desktop() const { return m_desktop; }
    const Language& language() const { return m_language; }
    // The language texts are worded in: true for English.
    bool english() const;

    // A change refused because another program changed the catalogue since it was read is
    // answered by `answer` (one that tells the user and offers to read the catalogue again),
    // for as long as one is set; without one it is shown as any failure is.
    void setChangedElsewhereAnswer(std::function<void()> answer);

    // Runs an event handler guarded.
    template <typename Handler> void run(Handler&& handler) const
    {
        try {
            handler();
        } catch (const AppError& e) {
            if (!answeredAsChangedElsewhere(e))
                m_desktop.applicationError(errorBoxText(e.text(english())));
        } catch (const std::exception& e) {
            m_desktop.applicationError(errorBoxText(QString::fromLocal8Bit(e.what())));
        }
    }

private:
    // Whether `e` was such a refusal, and answered (guarded, too).
    bool answeredAsChangedElsewhere(const AppError& e) const;

    Desktop& m_desktop;
    const Language& m_language;
    std::function<void()> m_changedElsewhere;
};

// Connects a signal to an event handler that runs guarded, for as long as `context` lives.
template <typename Sender, typename Signal, typename Handler>
void connectGuarded(Sender* sender, Signal signal, QObject* context, const Guard& guard,
                    Handler handler)
{
    QObject::connect(sender, signal, context, [&guard, handler] { guard.run(handler); });
}
