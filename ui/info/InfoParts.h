#pragma once

#include <QLatin1String>
#include <QRect>
#include <QSize>
#include <QString>

class QDialog;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The pieces the four information windows share: who the author is, the window setup, the
// OK button that closes a window and the read-only text box.
namespace InfoParts {

// The author as the windows name them. The address is a placeholder, to be replaced by the
// maintainers' own before a release.
inline constexpr QLatin1String AuthorName("Fascicolario team");
inline constexpr QLatin1String AuthorMail("fascicolario@example.org");

// "© <year> <author>"-style line in the chosen language; `withAuthor` also names the author.
QString rightsLine(bool english, bool withAuthor);

// Names and titles a window, gives it the shared font and background and its client size.
void setUpWindow(QDialog* window, const char* name, const QString& title, QSize clientSize);

// The window's default button: "OK" with the check-mark icon; pressing it accepts the window.
QPushButton* addOkButton(QDialog* window, QRect bounds);

// A read-only text box with both scroll bars always shown and no wrapping.
QPlainTextEdit* addTextBox(QWidget* parent, QRect bounds, const QString& text);

} // namespace InfoParts
