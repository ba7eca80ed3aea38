#pragma once

#include <QObject>

class Guard;
class QLineEdit;
class QWidget;
class RecordView;

// The view screen's find box: the records in view become those that hold the words as they are
// typed; Escape empties it, Ctrl+F anywhere on the screen goes to it. No message box: the box
// itself says when nothing holds what was typed (red text, a tooltip), in the language spoken
// when it says so.
class FindBox final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindBox)

public:
    // Made on `screen`, in the free space between its search panel and its buttons, last in its
    // tab order, after `previous`.
    FindBox(QWidget* screen, QWidget* previous, RecordView& view, const Guard& guard);

    // Ends a find and empties the box.
    void end();
    // Shows again what the box says about its result, in the language spoken now.
    void showState();

private:
    void find();

    QWidget* m_screen;
    RecordView& m_view;
    const Guard& m_guard;
    QLineEdit* m_box;
};
