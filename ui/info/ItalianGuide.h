#pragma once

#include "ui/info/InfoWindow.h"

class QPlainTextEdit;
class QPushButton;

// The guide in Italian, the same content as the English one.
class TForm5 final : public InfoWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm5)

public:
    TForm5();

    QPlainTextEdit* Memo1;
    QPushButton* OKButton;
};
