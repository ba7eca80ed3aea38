/*
 * Builds the Italian guide window. A text box shows the guide as a raw UTF-8 literal in this file,
 * and an OK button follows, laid out like the English guide.
 */
#include "ui/info/Unit5.h"

#include "ui/info/InfoParts.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// This is the same guide as the English one, in Italian, with the Italian button names quoted in
// its steps.
const char* const GuideText = R"(Fascicolario Portable 1.0 - Guida

Fascicolario è un programma gratuito per archiviare, indicizzare e rintracciare i tuoi file.
Non archivia i file comprimendoli: li archivia catalogandoli.
Ogni file che gli sottoponi viene registrato nel suo database insieme al percorso
in cui si trova, così sai sempre dove ritrovarlo.
A ogni file vengono assegnati una categoria e un destinatario, mentre un oggetto
e una nota ne riassumono il contenuto.
Quando i file sono tanti, i campi di ricerca trovano fra tutti quello che ti serve.

Come si usa

1. Apri il programma.

2. Inserisci le categorie e i destinatari con "Inserisci una categoria" e
   "Inserisci destinatario" dal pannello principale.

3. Apri "Inserisci records", compila i campi, salva il record e
   torna al pannello principale.

4. Apri "Visualizza tutti i records" per vedere i record, cercare fra questi
   e aprire il file del record che hai scelto.

Fascicolario serve per l'inserimento, la ricerca e la cancellazione dei record.
È "portable": si avvia da una chiavetta USB e non richiede installazione,
così il tuo catalogo può viaggiare con te da un computer all'altro.

I suggerimenti sono sempre graditi: scrivi all'autore dalla finestra
"info autore" del menu "?".
Grazie per aver scelto Fascicolario!)";

} // namespace

// The window takes the object name Form5 and the title "Guida" through the shared setup.
TForm5::TForm5()
{
    InfoParts::setUpWindow(this, "Form5", QStringLiteral("Guida"), {785, 423});
    // fromUtf8 is needed because the literal contains accented letters.
    Memo1 = InfoParts::addTextBox(this, {8, 8, 769, 358}, QString::fromUtf8(GuideText));
    OKButton = InfoParts::addOkButton(this, {335, 391, 77, 27});
}
