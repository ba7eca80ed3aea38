#pragma once

#include "data/content/ContentIndex.h"
#include "i18n/Messages.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

// The one writer of the index during a run: a thread of its own that opens the index (setting
// aside a damaged one), removes the paths no longer catalogued, then writes the texts it is given
// in batches, each file's stamp and text in the same transaction. Its reports are made on its
// thread; it never waits for the one that made it, which may go before it ends.
class ContentWriter final {
public:
    struct Item {
        QString key;
        ContentIndex::Stamp stamp;
        QString text;
    };
    struct Reports {
        // The index is open: the stamps of the paths it holds, and how many it no longer does.
        std::function<void(QHash<QString, ContentIndex::Stamp> stamps, int removed)> opened;
        std::function<void(int count)> written;
        // What went wrong, naming the file; the thread then ends.
        std::function<void(const Messages::Bilingual& reason)> failed;
        // The last report, once the index is closed.
        std::function<void()> ended;
    };

    // Starts the thread; only the paths among `keys` stay in the index.
    ContentWriter(const QString& indexFile, QSet<QString> keys, Reports reports);
    // Stops the thread (see stop()) and leaves it to end on its own.
    ~ContentWriter();
    ContentWriter(const ContentWriter&) = delete;
    ContentWriter& operator=(const ContentWriter&) = delete;

    // From any thread.
    void add(Item item);
    // No more items: the thread writes those it has, then ends.
    void close();
    // The thread ends once the batch it is writing is committed; what it has not begun is dropped.
    void stop();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
