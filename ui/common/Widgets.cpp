/*
 * CaptionLabel draws its text through the style with mnemonic underlining, sizes itself to that
 * text, and turns a left press and release inside it into clicked(). makeLink restyles any label
 * as a link, and appIcon gathers the icon's sizes from resource files.
 */
#include "ui/common/Widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

CaptionLabel::CaptionLabel(const QString& name, const QString& caption, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(name);
    setCaption(caption);
}

void CaptionLabel::setCaption(const QString& caption)
{
    setText(caption);
    // The label is resized on every caption change, so it always just fits its text.
    resize(sizeHint());
}

QSize CaptionLabel::sizeHint() const
{
    // One pixel is added each way around the measured text.
    return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(1, 1);
}

void CaptionLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawing with TextShowMnemonic underlines the letter after "&" without QLabel's
    // buddy-shortcut handling.
    style()->drawItemText(&painter, contentsRect(),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), foregroundRole());
}

void CaptionLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void CaptionLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press and a left release inside the label; releasing after dragging
    // outside emits nothing.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void makeLink(QLabel* label, int pixelSize, bool underline, bool handCursor)
{
    QFont font = label->font();
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setUnderline(underline);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Active, QPalette::Highlight));
    label->setPalette(palette);
    if (handCursor)
        label->setCursor(Qt::PointingHandCursor);
    // The bold, possibly resized font changes the text's width, so a CaptionLabel is resized again
    // through setCaption.
    if (auto* caption = qobject_cast<CaptionLabel*>(label))
        caption->setCaption(caption->text());
}

QIcon appIcon()
{
    QIcon icon;
    // Each size is loaded from its own resource file, named with that size.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/fascicolario-%1.png").arg(size), QSize(size, size));
    return icon;
}
