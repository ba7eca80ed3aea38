#include "ui/screen/Screen.h"

Screen::Screen(const char* name, QRect bounds, const QString& title, const Guard& guard,
               QWidget* parent)
    : QGroupBox(title, parent), m_guard(guard)
{
    setObjectName(QString::fromLatin1(name));
    setGeometry(bounds);
}
