/*
 * Holds the long texts of the program's information windows as raw string literals with internal
 * linkage and hands them out as pointers to static storage. A caller may keep these pointers for
 * the whole run and must not free them. guide picks the guide in one language. terms gives a
 * single text holding both languages, whose %1 and %2 stay unfilled here for the caller to fill
 * with the rights lines.
 */
#include "i18n/Guides.h"

namespace Guides {

namespace {

// A raw literal: line breaks, the indentation of the numbered steps and the quotes around menu
// names are kept exactly as typed, with no escapes, and reach the window unchanged.
const char* const EnglishGuide = R"(Fascicolario Portable 1.0 - Guide

Fascicolario is a free program for archiving, indexing and tracing your files.
It does not archive files by compressing them: it archives them by cataloguing them.
Every file you submit to it is recorded in its database together with the place
where the file is kept, so you always know where to find it.
Each file is given a category and an addressee, while a subject and a note
summarise what the file contains.
When you have many files, the search fields find the one you need among them all.

How to use it

1. Open the program.

2. Enter your categories and addressees with "Insert Category" and
   "Insert Address" on the main panel.

3. Open "Insert Records", fill in the fields, save the record and
   return to the main panel.

4. Open "View all records" to view your records, search among them
   and open the file of the record you have chosen.

Fascicolario serves for entering, searching and deleting records.
It is "portable": it starts from a USB stick and needs no installation,
so your catalogue can travel with you from one computer to another.

Suggestions are always welcome: please write to the author from the
"Author info" window of the "?" menu.
Thank you for using Fascicolario!)";

// The Italian counterpart, laid out line for line like EnglishGuide; guide hands its bytes back
// untouched, accented letters included.
const char* const ItalianGuide = R"(Fascicolario Portable 1.0 - Guida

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

// One text for both languages, shown whatever language is chosen. Each placeholder sits at the end
// of its own language's section, so whatever fills %1 lands under the Italian legal notes and
// whatever fills %2 under the English ones.
const char* const Terms = R"(ITALIAN AND ENGLISH INFO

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

// Any true value picks English and false picks Italian; there is no third language and no
// fallback.
const char* guide(bool english)
{
    return english ? EnglishGuide : ItalianGuide;
}

// Takes no language, since Terms already holds both; the placeholders come back unfilled.
const char* terms()
{
    return Terms;
}

} // namespace Guides
