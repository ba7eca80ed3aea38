/*
 * Builds a screen at its design place; each time it is shown it moves to its shown place and takes
 * its captions again.
 */
#include "ui/screen/Screen.h"

#include "ui/screen/Captions.h"

Screen::Screen(const char* name, QRect bounds, QRect shownBounds, const QString& title,
               CaptionTable::Group captions, const Guard& guard, QWidget* parent)
    : QGroupBox(title, parent), m_shownBounds(shownBounds), m_guard(guard), m_captions(captions)
{
    setObjectName(QString::fromLatin1(name));
    setGeometry(bounds);
}

void Screen::showInPlace()
{
    show();
    setGeometry(m_shownBounds);
    applyCaptions();
}

void Screen::applyCaptions()
{
    // The extra place may be null, and the lookup skips it.
    Captions::apply(m_captions, m_guard.english(), {this, m_captionsAlsoOn});
}
