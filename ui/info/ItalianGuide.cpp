/*
 * Builds the Italian guide window: a text box showing Guides::guide(false), and an OK button.
 */
#include "ui/info/ItalianGuide.h"

#include "i18n/Guides.h"
#include "ui/info/InfoParts.h"

#include <QPlainTextEdit>
#include <QPushButton>

TForm5::TForm5()
{
    InfoParts::setUpWindow(this, "Form5", QStringLiteral("Guida"), {785, 423});
    Memo1 = InfoParts::addTextBox(this, {8, 8, 769, 358}, QString::fromUtf8(Guides::guide(false)));
    OKButton = InfoParts::addOkButton(this, {335, 391, 77, 27});
}
