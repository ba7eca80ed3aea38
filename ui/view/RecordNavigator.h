#pragma once

#include <QWidget>
#include <functional>

class RecordCursor;
class QToolButton;

// The view screen's navigator: first, prior, next, last and delete on the cursor.
// Delete asks nothing. With the focus on it, Home, Left, Right and End do what the first four
// buttons do; no key deletes.
class RecordNavigator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordNavigator)

public:
    // Each button's step runs through `run`, so that the window can guard it.
    using Runner = std::function<void(const std::function<void()>&)>;
    RecordNavigator(RecordCursor& cursor, Runner run, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateButtons();

    RecordCursor& m_cursor;
    Runner m_run;
    QToolButton* m_first;
    QToolButton* m_prior;
    QToolButton* m_next;
    QToolButton* m_last;
    QToolButton* m_delete;
};
