#pragma once

#include "i18n/CaptionTable.h"
#include "i18n/Messages.h"
#include "ui/screen/Guard.h"

#include <QGroupBox>

// A screen of the main window: a group box at its design place, whose event handlers run
// guarded by the window's guard and whose messages are in the language the window speaks when
// they appear. It puts its own rows of the caption table on its controls whenever the window
// shows it and when the window tells it the language changed. A screen that is left through a
// main-menu button says so; the window decides what is shown next.
//
// The window only switches: it shows a screen with showInPlace(), then calls enter(); it calls
// leave() before it hides it. What a screen does to the records and its own controls when it is
// shown or left lives in those two.
class Screen : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Screen)

public:
    // Where the insert screen and the name list screens show, in the main panel's place.
    static constexpr QRect PanelPlace{24, 77, 879, 480};

    // Puts the texts of this screen's rows of the caption table on its controls, in the language
    // spoken now.
    void applyCaptions();

    // Shown where a shown screen goes (its design place is only where it is built), with its
    // captions in the language spoken now.
    void showInPlace();
    // The screen has just been shown in place of the main panel.
    virtual void enter() {}
    // The screen is about to be hidden, the main panel taking its place.
    virtual void leave() {}

signals:
    void mainMenuPressed();

protected:
    // `shownBounds`: where it goes when shown; `captions`: the rows of the caption table that
    // name this screen's controls.
    Screen(const char* name, QRect bounds, QRect shownBounds, const QString& title,
           CaptionTable::Group captions, const Guard& guard, QWidget* parent);

    // Where this screen's rows name objects that are not its own controls (the catalogue's
    // field objects, whose display labels title the grid's columns).
    void captionsAlsoOn(const QObject* place) { m_captionsAlsoOn = place; }

    // Connects a signal to one of this screen's handlers, run guarded.
    template <typename Sender, typename Signal, typename Handler>
    void on(Sender* sender, Signal signal, Handler handler)
    {
        connectGuarded(sender, signal, this, m_guard, std::move(handler));
    }
    const Guard& guard() const { return m_guard; }
    Desktop& desktop() const { return m_guard.desktop(); }
    QString text(Messages::Id message) const { return Messages::text(message, m_guard.english()); }

private:
    QRect m_shownBounds;
    const Guard& m_guard;
    CaptionTable::Group m_captions;
    const QObject* m_captionsAlsoOn = nullptr;
};
