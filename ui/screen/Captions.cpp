/*
 * Puts each caption row's text, in the chosen language, on the object the row names. The object is
 * looked up by its object name among the given places and their children, and put chooses how the
 * text goes on from the object's kind. A row that no object takes is passed over with a warning.
 */
#include "ui/screen/Captions.h"

#include "data/store/StoreField.h"
#include "ui/common/Widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>

namespace Captions {

namespace {

// Places are searched in the order given, and null places are skipped. Each place is checked
// itself before its children, and the first match wins. The const is cast away because the object
// found is then changed.
QObject* find(const QString& name, std::initializer_list<const QObject*> places)
{
    for (const QObject* place : places) {
        if (!place)
            continue;
        if (place->objectName() == name)
            return const_cast<QObject*>(place);
        if (auto* found = place->findChild<QObject*>(name))
            return found;
    }
    return nullptr;
}

bool putOnWidget(QWidget* widget, CaptionTable::Property property, const QString& text)
{
    // A hint goes to the tooltip of any widget. Any other property goes to the first matching kind
    // in this order, so a CaptionLabel is handled before the widget kinds after it.
    if (property == CaptionTable::Property::Hint)
        widget->setToolTip(text);
    else if (auto* label = qobject_cast<CaptionLabel*>(widget))
        label->setCaption(text);
    else if (auto* box = qobject_cast<QGroupBox*>(widget))
        box->setTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else
        return false;
    return true;
}

// Whether the object took the text.
bool put(QObject* object, CaptionTable::Property property, const QString& text)
{
    // Only a StoreField takes a display label. Any other object refuses it, even an action or a
    // widget.
    if (property == CaptionTable::Property::DisplayLabel) {
        auto* field = qobject_cast<StoreField*>(object);
        if (field)
            field->setDisplayLabel(text);
        return field;
    }
    // An action or a menu takes any other property, a hint included, as its text or title.
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(text);
        return true;
    }
    if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->setTitle(text);
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && putOnWidget(widget, property, text);
}

} // namespace

void apply(CaptionTable::Group group, bool english, std::initializer_list<const QObject*> places)
{
    for (const CaptionTable::Row* row : CaptionTable::group(group)) {
        // Row texts are UTF-8, while object names are read as Latin-1.
        const QString text = QString::fromUtf8(english ? row->english : row->italian);
        QObject* object = find(QString::fromLatin1(row->object), places);
        if (!object || !put(object, row->property, text))
            qWarning("No control takes the caption row of \"%s\" where it is applied", row->object);
    }
}

} // namespace Captions
