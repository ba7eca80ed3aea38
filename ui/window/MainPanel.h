#pragma once

#include <QGroupBox>

class CaptionLabel;

// The main panel (GroupBox2): the five links that lead to the screens and out of the program.
// Which screen a link opens is the window's business; the panel only says which was clicked.
class MainPanel final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainPanel)

public:
    explicit MainPanel(QWidget* parent);

    // Shows or hides the four links to the screens (Label11, Label6, Label8, Label9).
    void setLinksVisible(bool visible);

signals:
    void categoriesChosen(); // Label6
    void insertChosen();     // Label9
    void addresseesChosen(); // Label8
    void viewChosen();       // Label11
    void closeChosen();      // Label16

private:
    CaptionLabel* link(const char* name, const char* caption, QPoint at, bool handCursor,
                       void (MainPanel::*chosen)());

    CaptionLabel* Label6;
    CaptionLabel* Label9;
    CaptionLabel* Label8;
    CaptionLabel* Label11;
};
