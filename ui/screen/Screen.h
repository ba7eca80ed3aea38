#pragma once

#include "i18n/Messages.h"
#include "ui/screen/Guard.h"

#include <QGroupBox>

// A screen of the main window: a group box at its design place, whose event handlers run
// guarded by the window's guard and whose messages are in the language the window speaks when
// they appear. A screen that is left through a main-menu button says so; the window decides what
// is shown next.
class Screen : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Screen)

signals:
    void mainMenuPressed();

protected:
    Screen(const char* name, QRect bounds, const QString& title, const Guard& guard,
           QWidget* parent);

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
    const Guard& m_guard;
};
