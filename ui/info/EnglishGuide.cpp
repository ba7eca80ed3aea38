/*
 * Builds the English guide window: the shared setup, the guide text in a read-only box, and an OK
 * button.
 */
#include "ui/info/EnglishGuide.h"

#include "i18n/Guides.h"
#include "ui/info/InfoParts.h"

#include <QPlainTextEdit>
#include <QPushButton>

TForm4::TForm4()
{
    InfoParts::setUpWindow(this, "Form4", QStringLiteral("Guide"), {785, 423});
    Memo1 = InfoParts::addTextBox(this, {8, 8, 769, 358}, QString::fromUtf8(Guides::guide(true)));
    OKButton = InfoParts::addOkButton(this, {335, 391, 77, 27});
}
