#pragma once

#include "platform/system/FileProbe.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QList>
#include <functional>

class DriveQueue;
class RecordView;

// The grid's records with the File cell of a record whose file is missing in grey italics and
// a tooltip saying so. Only the rows the grid shows are checked, as it asks for their look; a
// check under way leaves the cell as it is until it returns.
class FileMarks final : public QIdentityProxyModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileMarks)

public:
    // A relative path is taken from `exeDir`, the catalogue's folder; `missingText` gives the
    // tooltip in the language shown when it is asked for. The files are looked for on `drives`.
    FileMarks(RecordView& view, const QString& exeDir, std::function<QString()> missingText,
              DriveQueue& drives, QObject* parent);

    QVariant data(const QModelIndex& index, int role) const override;

    // The file a record's File names, as it is opened; empty when it names none. Paths are the
    // bytes the catalogue keeps (see LocalPath): a file's name need not be text.
    QByteArray absolutePath(QByteArrayView file) const;
    // Forgets what was found (the files may have come and gone while the grid was not in view,
    // or records were pointed elsewhere).
    void recheck();

    FileProbe& probe() { return *m_probe; }

private:
    bool isMissing(int row) const;
    void checked(const QByteArray& absolutePath);
    void fileColumnChanged();

    RecordView& m_view;
    QString m_exeDir;
    std::function<QString()> m_missingText;
    FileProbe* m_probe;
    // The rows that asked for a path still being checked, to repaint when it is known.
    mutable QHash<QByteArray, QList<int>> m_waiting;
};
