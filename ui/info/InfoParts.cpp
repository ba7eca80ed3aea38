/*
 * Gives the information windows their shared helpers: author strings read as UTF-8 from the build
 * settings, and trimming of a rights line so it fits a label. It also builds each window's setup,
 * OK button and text box, with fixed fonts, palettes and geometry. fitRightsLine combines
 * withoutName, asCaption and eliding, and its tooltip keeps the untouched line.
 */
#include "ui/info/InfoParts.h"

#include "ui/common/Widgets.h"
#include "ui/info/InfoSettings.h"
#include "ui/info/InfoWindow.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace InfoParts {

QString authorName()
{
    return QString::fromUtf8(InfoSettings::AuthorName);
}

QString authorMail()
{
    return QString::fromUtf8(InfoSettings::AuthorMail);
}

QString rightsLine(bool english)
{
    return QString::fromUtf8(english ? InfoSettings::RightsEnglish : InfoSettings::RightsItalian);
}

QString withoutName(const QString& line, const QString& name)
{
    // An empty name is never searched for, so the line comes back unchanged.
    const qsizetype at = name.isEmpty() ? -1 : line.indexOf(name);
    if (at < 0)
        return line;
    qsizetype end = at + name.size();
    // Punctuation right after the name goes with it: "By X, Ltd" without "X" gives at 3 and end 5,
    // so before is "By", after is "Ltd", and the result is "By Ltd".
    while (end < line.size() && QStringView(u".,;:").contains(line[end]))
        ++end;
    const QString before = line.left(at).trimmed();
    const QString after = line.mid(end).trimmed();
    // A space is put back only when text remains on both sides, so a name at either end leaves no
    // stray space.
    return before.isEmpty() || after.isEmpty() ? before + after : before + QLatin1Char(' ') + after;
}

QString asCaption(const QString& text)
{
    // Doubling each "&" makes the mnemonic drawing show a literal "&" instead of underlining the
    // next letter.
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

FittedLine fitRightsLine(const QString& line, const QString& name, const QFontMetrics& metrics,
                         int width)
{
    const QString caption = asCaption(withoutName(line, name));
    // The text is measured with TextShowMnemonic so that "&&" counts as the single "&" that is
    // drawn.
    const QString shown = metrics.elidedText(caption, Qt::ElideRight, width, Qt::TextShowMnemonic);
    // The tooltip is set only when the caption was cut, and it holds the original line, name
    // included.
    return {shown, shown == caption ? QString() : line};
}

void setUpWindow(InfoWindow* window, const char* name, const QString& title, QSize clientSize)
{
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(title);
    window->setWindowIcon(appIcon());
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    window->setFont(font);
    QPalette palette = window->palette();
    // The window background takes the button colour.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window->setPalette(palette);
    window->resize(clientSize);
}

QPushButton* addOkButton(InfoWindow* window, QRect bounds)
{
    auto* button = makeChild<QPushButton>(window, "OKButton", bounds,
                                          window->style()->standardIcon(QStyle::SP_DialogOkButton),
                                          QStringLiteral("OK"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::black);
    button->setPalette(palette);
    // As the default button it is pressed by Enter; either way, a click accepts the window.
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, window, &InfoWindow::accept);
    return button;
}

QPlainTextEdit* addTextBox(QWidget* parent, QRect bounds, const QString& text)
{
    auto* memo = makeChild<QPlainTextEdit>(parent, "Memo1", bounds, text);
    memo->setReadOnly(true);
    // With no wrapping, long lines are reached through the horizontal scroll bar, which is always
    // shown.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

} // namespace InfoParts
