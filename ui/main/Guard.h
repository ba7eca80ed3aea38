#pragma once

#include "data/AppError.h"
#include "platform/Desktop.h"

#include <QObject>
#include <exception>

// The text of the application's error box: a full stop is added after a message that ends in
// a letter, a digit or anything else after "." in character order.
QString errorBoxText(QString text);

// Runs an event handler so that a failure ends only that handler and reaches the user in the
// application's error box; no exception ever gets into the event loop.
template <typename Handler> void runGuarded(Desktop& desktop, Handler&& handler)
{
    try {
        handler();
    } catch (const AppError& e) {
        desktop.applicationError(errorBoxText(e.text()));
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
