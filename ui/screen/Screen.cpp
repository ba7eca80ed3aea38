#include "ui/screen/Screen.h"

Screen::Screen(const char* name, QRect bounds, const QString& title, Desktop& desktop,
               Language english, QWidget* parent)
    : QGroupBox(title, parent), m_desktop(desktop), m_english(std::move(english))
{
    setObjectName(QString::fromLatin1(name));
    setGeometry(bounds);
}
