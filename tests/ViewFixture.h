#pragma once

// What the view screen's tests share: a small catalogue and ways to look at the screen.
#include "tests/Session.h"
#include "ui/view/FileMarks.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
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

// Right-clicks a row of the grid and returns the menu that opens.
inline QMenu* rightClick(const Session& s, int row)
{
    auto* grid = s.get<QTableView>("DBGrid1");
    const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Clicks an item of an open menu, as the user does.
inline void choose(QMenu* menu, const char* item)
{
    QVERIFY(menu);
    auto* action = menu->findChild<QAction*>(QString::fromLatin1(item));
    QVERIFY2(action && action->isEnabled(), item);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// The grid's marks of missing files, and the probe behind them.
inline FileMarks& marksOf(const Session& s)
{
    return *qobject_cast<FileMarks*>(s.get<QTableView>("DBGrid1")->model());
}

// What is known of the file of a row of the grid, without asking (Unknown for a row that names
// none).
inline FileProbe::State fileStateOf(const Session& s, int row)
{
    FileMarks& marks = marksOf(s);
    const QByteArray path = marks.absolutePath(s.store().view().utf8Value(row, Field::File));
    return path.isEmpty() ? FileProbe::State::Unknown : marks.probe().state(path);
}

// Waits until the view screen has the file system's answer it asked for (it shows the busy
// cursor meanwhile), and has acted on it.
inline void waitForAnswer(const Session& s)
{
    QTRY_VERIFY(s.get<QWidget>("GroupBox1")->cursor().shape() != Qt::BusyCursor);
}

// Drops what `data` holds on a widget, as a file manager does.
inline void drop(QWidget* target, QMimeData* data)
{
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &dropped);
}

} // namespace ViewFixture
