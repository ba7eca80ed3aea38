#pragma once

// What the view screen's tests share: a small catalogue and ways to look at the screen.
#include "tests/Session.h"

#include <QApplication>
#include <QMessageBox>
#include <QTableView>

namespace ViewFixture {

using TestSupport::record;

inline const QList<Record> catalogue{
    record("Musica", "Rossi", "concerto", "note on\ntwo lines", "/music/a.mp3"),
    record("Lavoro", "Bianchi", "contratto", "", "/work/b.pdf"),
    record("Mare", "Verdi", "spiaggia", "", "/sea/c.jpg"),
};

inline QStringList shownCategories(const Session& s)
{
    auto* grid = s.get<QTableView>("DBGrid1");
    QStringList list;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        list << grid->model()->index(row, 0).data().toString();
    return list;
}

inline QStringList boxTexts(const Session& s)
{
    QStringList texts;
    for (const FakeDesktop::Box& b : s.desktop.boxes)
        texts << b.text;
    return texts;
}

// A window of its own taking the activation from the main window and handing it back, as a
// message box does.
inline void takeActivation(QWidget* main)
{
    QMessageBox other(QMessageBox::NoIcon, "Fascicolario", "another window", QMessageBox::Ok);
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    other.close();
    main->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), main);
}

// A session over the three records above, on the view screen.
inline void openView(Session& s, bool english = true, const QList<Record>& records = catalogue)
{
    TestSupport::writeCatalogue(s.db(), records);
    s.start();
    if (english)
        s.switchToEnglish();
    s.openViewScreen();
}

} // namespace ViewFixture
