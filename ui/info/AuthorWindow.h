#pragma once

#include "ui/info/InfoWindow.h"

class CaptionLabel;
class Desktop;
class QFrame;
class QPushButton;

// The author window: who wrote the program, the rights line and a link that starts a mail
// to the author.
class TFrmAutore final : public InfoWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrmAutore)

public:
    explicit TFrmAutore(Desktop& desktop);

    // Puts the rights line and the mail link in English or in Italian.
    void setLanguage(bool english);

    // Event handlers.
    void Label3Click();

    QFrame* Panel1;
    CaptionLabel* Label1;
    CaptionLabel* Label2;
    CaptionLabel* Label3;
    QPushButton* OKButton;

private:
    Desktop& m_desktop;
};
