#pragma once

#include <QWidget>

class QEventLoop;
class QPushButton;

// A top-level window that the window system places like any new window and that keeps its
// place between showings. It is application-modal; exec() shows it and waits until it is
// closed. The program never positions it: QDialog would centre it over the active window on
// every showing, which is why the information windows do not use it.
class InfoWindow : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InfoWindow)

public:
    enum Result { Rejected = 0, Accepted = 1 };

    ~InfoWindow() override;

    // Shows the window and returns once it is closed: Accepted if closed by accept() (the OK
    // button), Rejected otherwise (reject(), Escape, the title bar's close button, hide()).
    int exec();

    // Close the window with that result.
    void accept();
    void reject();

protected:
    InfoWindow();

    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    // Return and Enter click the default button wherever the focus is; Escape rejects.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* defaultButton() const;
    void finish(Result result);

    QEventLoop* m_loop = nullptr;
    Result m_result = Rejected;
};
