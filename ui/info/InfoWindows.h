#pragma once

#include "ui/info/AuthorWindow.h"
#include "ui/info/EnglishGuide.h"
#include "ui/info/ItalianGuide.h"
#include "ui/info/ProgramInfo.h"

#include <memory>

class Desktop;

// The four information windows, created hidden and kept for the program's whole run.
struct InfoWindows {
    std::unique_ptr<TFrmAutore> autore;
    std::unique_ptr<TFrmInfoSw> infoSw;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TForm5> form5;
};

// Creates the windows in the order FrmAutore, FrmInfoSw, Form4, Form5, all hidden.
InfoWindows createInfoWindows(Desktop& desktop);
