#pragma once

#include <QIcon>
#include <QLabel>
#include <QRect>

// A label as the program's screens use it: an "&" underlines the next letter without making a
// shortcut, it keeps the size of its text, and it can be clicked like a link.
class CaptionLabel final : public QLabel {
    Q_OBJECT

public:
    CaptionLabel(const QString& name, const QString& caption, QWidget* parent);
    void setCaption(const QString& caption);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

// Creates a child widget with its object name and place.
template <typename W, typename... Args>
W* makeChild(QWidget* parent, const char* name, QRect bounds, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(bounds);
    return w;
}

// Turns a label into a link: bold (and underlined, for the main panel's), in the active
// caption colour, optionally with the hand cursor.
void makeLink(QLabel* label, int pixelSize, bool underline, bool handCursor);

// The program's icon, in every size it is drawn at.
QIcon appIcon();
