#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class InfoWindow;
class QFontMetrics;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The pieces the four information windows share: who the author is, the window setup, the
// OK button that closes a window and the read-only text box.
namespace InfoParts {

// The author and the rights lines as the build settings give them (FASC_AUTHOR_NAME,
// FASC_AUTHOR_MAIL, FASC_RIGHTS_EN, FASC_RIGHTS_IT).
QString authorName();
QString authorMail();
QString rightsLine(bool english);

// `line` without `name` and the punctuation that follows it ("© 2026 Team. All rights
// reserved" without "Team" is "© 2026 All rights reserved"); `line` itself if it does not
// name it.
QString withoutName(const QString& line, const QString& name);

// `text` for a caption label, which would otherwise take an "&" for an underline.
QString asCaption(const QString& text);

// What a caption label `width` pixels wide shows of a rights line: `line` without `name` (see
// withoutName), cut short with "…" should it still not fit; then the tooltip holds the whole
// line, and is empty otherwise.
struct FittedLine {
    QString caption;
    QString toolTip;
};
FittedLine fitRightsLine(const QString& line, const QString& name, const QFontMetrics& metrics,
                         int width);

// Names and titles a window, gives it the shared font and background and its client size.
void setUpWindow(InfoWindow* window, const char* name, const QString& title, QSize clientSize);

// The window's default button: "OK" with the check-mark icon; pressing it accepts the window.
QPushButton* addOkButton(InfoWindow* window, QRect bounds);

// A read-only text box with both scroll bars always shown and no wrapping.
QPlainTextEdit* addTextBox(QWidget* parent, QRect bounds, const QString& text);

} // namespace InfoParts
