// Putting the caption table's texts on the main window's controls. Each row names its object,
// which is found in the window (or among the catalogue's field objects) whichever screen holds it.
#include "data/find/RecordView.h"
#include "data/store/StoreField.h"
#include "i18n/CaptionTable.h"
#include "ui/common/Widgets.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>

namespace {

// Finds the row's object in a fixed order: a DisplayLabel row looks only among the view's field
// objects; any other row tries an action, then a menu, then any widget, taking the first child of
// that type with the row's name. A name that matches nothing is skipped.
void applyCaption(QObject& window, const RecordView& view, const CaptionTable::Row& row,
                  bool english)
{
    using CaptionTable::Property;
    // Row texts are UTF-8; object names are Latin-1.
    const QString text = QString::fromUtf8(english ? row.english : row.italian);
    const QString name = QString::fromLatin1(row.object);

    if (row.property == Property::DisplayLabel) {
        if (auto* field = view.findChild<StoreField*>(name))
            field->setDisplayLabel(text);
    } else if (auto* action = window.findChild<QAction*>(name)) {
        action->setText(text);
    } else if (auto* menu = window.findChild<QMenu*>(name)) {
        menu->setTitle(text);
    } else if (auto* widget = window.findChild<QWidget*>(name)) {
        // A Hint row sets the tooltip whatever the widget's kind; otherwise the first matching
        // kind wins, and a widget of none of these kinds is left as it is.
        if (row.property == Property::Hint)
            widget->setToolTip(text);
        else if (auto* label = qobject_cast<CaptionLabel*>(widget))
            label->setCaption(text);
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            box->setTitle(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setText(text);
    }
}

} // namespace

void TForm1::applyCaptions(CaptionTable::Group group)
{
    // english() is read for each row, so every row of the group comes out in the language spoken
    // at the call.
    for (const CaptionTable::Row* row : CaptionTable::group(group))
        applyCaption(*this, m_view, *row, english());
}
