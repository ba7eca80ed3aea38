#pragma once

#include <QObject>
#include <QString>

// The remembered language: one flag, true for English, kept in its own small store file that
// is read at start-up and written at exit.
class LanguageStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LanguageStore)

public:
    explicit LanguageStore(QObject* parent = nullptr) : QObject(parent) {}

    // Reads the file when it exists and is not empty; otherwise the flag is Italian.
    // Throws AppError when the file is not a readable language store.
    void open(const QString& path);
    void setFileName(const QString& path) { m_fileName = path; }
    QString fileName() const { return m_fileName; }
    // Writes the flag when it was set during the run (even back to its first value) or when the
    // file is missing. Throws AppError on failure; the old file is then intact.
    void close();

    bool english() const { return m_english; }
    void setEnglish(bool english);

signals:
    void changed(bool english);

private:
    QString m_fileName;
    bool m_english = false;
    bool m_set = false;
};
