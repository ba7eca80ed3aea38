/*
 * Builds the program-information window: a caption label, a text box with the bilingual terms of
 * use, and an OK button.
 */
#include "ui/info/ProgramInfo.h"

#include "i18n/Guides.h"
#include "ui/common/Widgets.h"
#include "ui/info/InfoParts.h"

#include <QPlainTextEdit>
#include <QPushButton>

TFrmInfoSw::TFrmInfoSw()
{
    InfoParts::setUpWindow(this, "FrmInfoSw", QStringLiteral("Fascicolario info"), {785, 423});
    Label1 =
        new CaptionLabel(QStringLiteral("Label1"), QStringLiteral("Fascicolario Vers 1.1"), this);
    Label1->move(8, 8);
    // The terms text comes from Guides::terms(). Its %1 and %2 are filled with the two rights
    // lines, false first, in one arg() call.
    const QString terms = QString::fromUtf8(Guides::terms())
                              .arg(InfoParts::rightsLine(false), InfoParts::rightsLine(true));
    Memo1 = InfoParts::addTextBox(this, {8, 27, 769, 358}, terms);
    OKButton = InfoParts::addOkButton(this, {335, 391, 77, 27});
}
