#include "ui/screen/Screen.h"

Screen::Screen(const char* name, QRect bounds, QRect shownBounds, const QString& title,
               Desktop& desktop, Language english, QWidget* parent)
    : QGroupBox(title, parent), m_shownBounds(shownBounds), m_desktop(desktop),
      m_english(std::move(english))
{
    setObjectName(QString::fromLatin1(name));
    setGeometry(bounds);
}

void Screen::showInPlace()
{
    show();
    setGeometry(m_shownBounds);
}
