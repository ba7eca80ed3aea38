#pragma once

#include "ui/info/InfoWindow.h"

class CaptionLabel;
class QPlainTextEdit;
class QPushButton;

// The program information window: the version and the terms of use, in Italian and English.
class TFrmInfoSw final : public InfoWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrmInfoSw)

public:
    TFrmInfoSw();

    CaptionLabel* Label1;
    QPlainTextEdit* Memo1;
    QPushButton* OKButton;
};
