/*
 * Builds the English guide window. A text box shows a guide written as a raw literal in this file,
 * and an OK button sits below it at the same coordinates the other information windows use.
 */
#include "ui/info/Unit4.h"

#include "ui/info/InfoParts.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The guide describes cataloguing files with a category, an addressee, a subject and a note. It
// also lists the steps through the main panel.
const char* const GuideText = R"(Fascicolario Portable 1.0 - Guide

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

} // namespace

// The object name, title and 785 by 423 size are passed to the shared window setup.
TForm4::TForm4()
{
    InfoParts::setUpWindow(this, "Form4", QStringLiteral("Guide"), {785, 423});
    // The text box spans x 8 to 777 and y 8 to 366. The OK button below it starts at 391.
    Memo1 = InfoParts::addTextBox(this, {8, 8, 769, 358}, QString::fromUtf8(GuideText));
    OKButton = InfoParts::addOkButton(this, {335, 391, 77, 27});
}
