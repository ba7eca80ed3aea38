#pragma once

#include <QObject>

class Catalogue;
class Guard;

// While it lives, a change refused in a handler run by `guard` because another program changed
// the catalogue since it was read is answered with a question, in the language the window
// speaks: read the catalogue again?
// On Yes the records in view become what the file holds.
class ReloadOffer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReloadOffer)

public:
    ReloadOffer(Catalogue& catalogue, Guard& guard, QObject* parent);
    ~ReloadOffer() override;

private:
    void offer();

    Catalogue& m_catalogue;
    Guard& m_guard;
};
