/*
 * Builds the controls of the main window's screens, each with an object name and a fixed place.
 * The object name is how the caption table later finds the control, so a name given here must
 * match its row.
 */
#include "ui/screen/Controls.h"

#include "ui/common/Widgets.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Controls {

QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect bounds)
{
    return makeChild<QPushButton>(parent, name, bounds, QString::fromUtf8(caption));
}

CaptionLabel* label(QWidget* parent, const char* name, const char* caption, QPoint at)
{
    // The label gets its name and caption through its constructor, and its size is left to the
    // label, not set here.
    auto* l = new CaptionLabel(QString::fromLatin1(name), QString::fromUtf8(caption), parent);
    l->move(at);
    return l;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, QRect bounds)
{
    auto* edit = makeChild<QLineEdit>(parent, name, bounds);
    edit->setReadOnly(true);
    return edit;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, QRect bounds, bool readOnly)
{
    auto* m = makeChild<QPlainTextEdit>(parent, name, bounds);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setReadOnly(readOnly);
    m->setTabChangesFocus(true);
    return m;
}

void chainTabOrder(std::initializer_list<QWidget*> widgets)
{
    // Each widget is put after the one before it. A list of zero or one widgets changes no tab
    // order.
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace Controls
