/*
 * Makes the four information windows, each owned by its unique_ptr; only the author window
 * receives the desktop.
 */
#include "ui/info/InfoWindows.h"

InfoWindows createInfoWindows(Desktop& desktop)
{
    InfoWindows windows;
    windows.autore = std::make_unique<TFrmAutore>(desktop);
    windows.infoSw = std::make_unique<TFrmInfoSw>();
    windows.form4 = std::make_unique<TForm4>();
    windows.form5 = std::make_unique<TForm5>();
    return windows;
}
