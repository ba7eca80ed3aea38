/*
 * Builds the main panel's five clickable captions and turns each click into one of the panel's own
 * signals, leaving what follows to whoever connects them. setLinksVisible hides or shows the four
 * screen links together.
 */
#include "ui/window/MainPanel.h"

#include "ui/common/Widgets.h"

MainPanel::MainPanel(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("GroupBox2"));
    setGeometry(157, 126, 669, 266);
    Label6 = link("Label6", "Insert Category", {14, 21}, true, &MainPanel::categoriesChosen);
    Label9 = link("Label9", "Insert Records", {14, 81}, true, &MainPanel::insertChosen);
    Label8 = link("Label8", "Insert Addresses", {358, 21}, true, &MainPanel::addresseesChosen);
    Label11 = link("Label11", "View all records", {354, 78}, false, &MainPanel::viewChosen);
    // Close is not kept in a member, so setLinksVisible never hides it.
    link("Label16", "&Close", {14, 129}, false, &MainPanel::closeChosen);
}

CaptionLabel* MainPanel::link(const char* name, const char* caption, QPoint at, bool handCursor,
                              void (MainPanel::*chosen)())
{
    auto* label = new CaptionLabel(QString::fromLatin1(name), QString::fromUtf8(caption), this);
    makeLink(label, 20, true, handCursor);
    label->move(at);
    // A signal-to-signal connection: each click re-emits `chosen` from the panel itself.
    connect(label, &CaptionLabel::clicked, this, chosen);
    return label;
}

void MainPanel::setLinksVisible(bool visible)
{
    for (QWidget* link : {Label11, Label6, Label8, Label9})
        link->setVisible(visible);
}
