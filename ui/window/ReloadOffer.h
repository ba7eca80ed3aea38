#pragma once

#include <QObject>
#include <functional>

class Desktop;
class Catalogue;

// While it lives, a change refused because another program changed the catalogue since it was
// read is answered with a question, in the language the window shows: read the catalogue again?
// On Yes the records in view become what the file holds.
class ReloadOffer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReloadOffer)

public:
    ReloadOffer(Catalogue& catalogue, Desktop& desktop, std::function<bool()> english,
                QObject* parent);
    ~ReloadOffer() override;

private:
    void offer();

    Catalogue& m_catalogue;
    Desktop& m_desktop;
    std::function<bool()> m_english;
};
