/*
 * Builds the program-information window. A caption label sits at the top, a text box holds the
 * bilingual terms of use, and an OK button sits below. The terms are a raw UTF-8 literal whose two
 * placeholders are filled with rights lines from InfoParts.
 */
#include "ui/info/Infosw.h"

#include "ui/common/Widgets.h"
#include "ui/info/InfoParts.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// %1 and %2 are the Italian and the English rights lines.
const char* const TermsText = R"(ITALIAN AND ENGLISH INFO

--- ITALIANO ---

Fascicolario - programma gratuito (freeware)

CONDIZIONI D'USO DA ACCETTARE

Il programma è stato provato su diversi computer con configurazioni differenti
e con i seguenti sistemi operativi: Windows 98 SE, ME, NT, 2000, XP, Vista e
Server 2003, senza mai causare danni o perdite di dati.
L'autore non si assume alcuna responsabilità per malfunzionamenti, bug o per
un uso improprio del programma.

NOTE LEGALI

Fascicolario è gratuito: può restare installato ed essere usato senza limiti
di tempo, può essere dato a chiunque e incluso in qualsiasi distribuzione
senza il consenso dell'autore.
Completando l'installazione si accettano queste condizioni d'uso.

%1

--- ENGLISH ---

Fascicolario - free program (freeware)

TERMS OF USE TO BE ACCEPTED

The program has been tried on several computers with different configurations
and on the following operating systems: Windows 98 SE, ME, NT, 2000, XP, Vista
and Server 2003, without ever causing damage or loss of data.
The author accepts no liability for malfunctions, bugs or improper use of the
program.

LEGAL NOTES

Fascicolario is free of charge: it may be kept installed and used without time
limit, given to anyone and included in any distribution without the author's
consent.
Completing the installation means accepting these terms of use.

%2)";

} // namespace

TFrmInfoSw::TFrmInfoSw()
{
    // The window gets its object name, its title and a size of 785 by 423.
    InfoParts::setUpWindow(this, "FrmInfoSw", QStringLiteral("Fascicolario info"), {785, 423});
    Label1 =
        new CaptionLabel(QStringLiteral("Label1"), QStringLiteral("Fascicolario Vers 1.1"), this);
    Label1->move(8, 8);
    // fromUtf8 decodes the accented Italian letters. The two-argument arg() fills %1 from
    // rightsLine(false) and %2 from rightsLine(true) in one pass, so a percent sign inside a
    // rights line is not substituted again.
    const QString terms =
        QString::fromUtf8(TermsText).arg(InfoParts::rightsLine(false), InfoParts::rightsLine(true));
    // The box is 769 wide starting at x 8, which leaves 8 on each side of 785. It starts at 27,
    // below the label at 8, and ends at 385.
    Memo1 = InfoParts::addTextBox(this, {8, 27, 769, 358}, terms);
    // The OK button starts at 391, 6 below the text box's bottom edge.
    OKButton = InfoParts::addOkButton(this, {335, 391, 77, 27});
}
