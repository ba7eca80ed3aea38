#pragma once

#include "i18n/Messages.h"

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// Puts a complete file in another's place in one step, so that the target is always either
// the old or the new file, and makes the change itself durable. Returns the reason on failure
// (the system's, or that a folder is in the way), an empty text on success.
Messages::Bilingual replaceFile(const QString& from, const QString& to);

// A file written whole or not at all. The bytes go to a temporary file beside it; each write,
// and then the sync to disk, is checked before the temporary file takes the file's place, since
// a full disk can fail any of them (and Qt's QSaveFile alone can report a commit whose last
// flush failed as a success). On any failure the file stays as it was, nothing is left beside
// it, and errorString() gives the system's reason.
class WholeFile final {
public:
    explicit WholeFile(const QString& path);
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    bool open();
    bool write(QByteArrayView bytes);
    // Makes the new file the file; false when any step failed.
    bool commit();
    // Drops what was written; the file stays as it was.
    void cancel();
    QString errorString() const { return m_error; }

private:
    bool fail();

    QSaveFile m_file;
    QString m_error;
};
