#pragma once

#include <QRect>
#include <initializer_list>

class CaptionLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The kinds of control the screens of the main window are made of, each with its object name
// and place.
namespace Controls {

QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect bounds);
CaptionLabel* label(QWidget* parent, const char* name, const char* caption, QPoint at);
QLineEdit* readOnlyEdit(QWidget* parent, const char* name, QRect bounds);
// A memo with its vertical scroll bar; Tab moves the focus on instead of typing a tab.
QPlainTextEdit* memo(QWidget* parent, const char* name, QRect bounds, bool readOnly);
// Makes the Tab key visit `widgets` in the order given.
void chainTabOrder(std::initializer_list<QWidget*> widgets);

} // namespace Controls
