#pragma once

#include "data/AppError.h"
#include "platform/desktop/Desktop.h"

#include <QObject>
#include <exception>
#include <functional>

// The text of the application's error box: a full stop is added after a message that ends in
// a letter, a digit or anything else after "." in character order.
QString errorBoxText(QString text);

// A change refused because another program changed the catalogue since it was read is answered
// by `answer` (the main window's: it tells the user and offers to read the catalogue again), for
// as long as one is set; without one it is shown as any failure is.
void setChangedElsewhereAnswer(std::function<void()> answer);
// Whether `e` was such a refusal, and answered (guarded, too).
bool answeredAsChangedElsewhere(Desktop& desktop, const AppError& e);

// The language failures are shown in: `english` tells the current one (the main window's, which
// follows the language switch), for as long as one is set; without one they are in English.
void setErrorLanguage(std::function<bool()> english);
bool errorsInEnglish();

// Runs an event handler so that a failure ends only that handler and reaches the user in the
// application's error box; no exception ever gets into the event loop.
template <typename Handler> void runGuarded(Desktop& desktop, Handler&& handler)
{
    try {
        handler();
    } catch (const AppError& e) {
        if (!answeredAsChangedElsewhere(desktop, e))
            desktop.applicationError(errorBoxText(e.text(errorsInEnglish())));
    } catch (const std::exception& e) {
        desktop.applicationError(errorBoxText(QString::fromLocal8Bit(e.what())));
    }
}

// Connects a signal to an event handler that runs guarded, for as long as `context` lives.
template <typename Sender, typename Signal, typename Handler>
void connectGuarded(Sender* sender, Signal signal, QObject* context, Desktop& desktop,
                    Handler handler)
{
    QObject::connect(sender, signal, context,
                     [&desktop, handler] { runGuarded(desktop, handler); });
}
