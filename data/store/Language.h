#pragma once

#include <QObject>

// The language the program speaks now, true for English: whoever words a text reads it here. It
// follows the language store's flag once that is open, and every switch of it.
class Language final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Language)

public:
    explicit Language(QObject* parent = nullptr) : QObject(parent) {}

    bool english() const { return m_english; }
    // Says so when it changes.
    void setEnglish(bool english);

signals:
    void changed(bool english);

private:
    bool m_english = false;
};
