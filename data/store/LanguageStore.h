#pragma once

#include <QObject>
#include <QString>
#include <memory>

class StoreFile;

// The remembered language: one flag, true for English, kept in its own small store file. A
// switch is in the file when it returns.
class LanguageStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LanguageStore)

public:
    explicit LanguageStore(QObject* parent = nullptr);
    ~LanguageStore() override;

    // Reads the file when it exists and is not empty; otherwise the flag is Italian.
    // Throws AppError when the file is not a readable language store.
    void open(const QString& path);
    void setFileName(const QString& path) { m_fileName = path; }
    // Lets go of the file; makes it, with the flag, when no file exists. Throws AppError when
    // it cannot be made.
    void close();

    bool english() const { return m_english; }
    // Switches the language and writes the new flag. When the file refuses it (a read-only
    // medium), the switch still holds for this run and AppError then says why it cannot be
    // remembered; the file is not tried again, not even at close().
    void setEnglish(bool english);

signals:
    void changed(bool english);

private:
    void write(bool english);

    QString m_fileName;
    std::unique_ptr<StoreFile> m_file;
    bool m_english = false;
    bool m_refused = false; // the file refused a switch in this run
};
