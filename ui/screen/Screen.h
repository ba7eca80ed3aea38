#pragma once

#include "i18n/Messages.h"
#include "ui/screen/Guard.h"

#include <QGroupBox>
#include <functional>

// A screen of the main window: a group box at its design place, whose event handlers run
// guarded and whose messages are in the language the window shows when they appear. A screen
// that is left through a main-menu button says so; the window decides what is shown next.
//
// The window only switches: it shows a screen with showInPlace(), then calls enter(); it calls
// leave() before it hides it. What a screen does to the records and its own controls when it is
// shown or left lives in those two.
class Screen : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Screen)

public:
    // Tells the current language: true for English.
    using Language = std::function<bool()>;

    // Shown where a shown screen goes (its design place is only where it is built).
    void showInPlace();
    // The screen has just been shown in place of the main panel.
    virtual void enter() {}
    // The screen is about to be hidden, the main panel taking its place.
    virtual void leave() {}

signals:
    void mainMenuPressed();

protected:
    Screen(const char* name, QRect bounds, QRect shownBounds, const QString& title,
           Desktop& desktop, Language english, QWidget* parent);

    // Connects a signal to one of this screen's handlers, run guarded.
    template <typename Sender, typename Signal, typename Handler>
    void on(Sender* sender, Signal signal, Handler handler)
    {
        connectGuarded(sender, signal, this, m_desktop, std::move(handler));
    }
    Desktop& desktop() const { return m_desktop; }
    QString text(Messages::Id message) const { return Messages::text(message, m_english()); }

private:
    QRect m_shownBounds;
    Desktop& m_desktop;
    Language m_english;
};
