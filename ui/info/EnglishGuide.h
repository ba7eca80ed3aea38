#pragma once

#include "ui/info/InfoWindow.h"

class QPlainTextEdit;
class QPushButton;

// The guide in English: how the program catalogues files and how to use it, in four steps.
class TForm4 final : public InfoWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm4)

public:
    TForm4();

    QPlainTextEdit* Memo1;
    QPushButton* OKButton;
};
