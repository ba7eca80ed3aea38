#pragma once

#include "data/records/RecordStore.h"
#include "data/store/LanguageStore.h"
#include "tests/FakeDesktop.h"
#include "tests/TestSupport.h"
#include "ui/info/InfoWindows.h"
#include "ui/window/MainWindow.h"
#include "ui/window/StoreSession.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <source_location>

// A main window over a fresh executable folder, started in a fresh current directory; the
// current directory it found is restored when it ends. It starts and stops as the program does:
// the lock and the stores first, the window over them, and the stores closed once it is gone.
struct Session {
    // First, so that it is put back last, once the window and the folders are gone.
    struct CurrentDir {
        QString path = QDir::currentPath();
        ~CurrentDir() { QDir::setCurrent(path); }
    } previousDir;
    QTemporaryDir exeDir;
    QTemporaryDir workDir;
    // Where the catalogue's folder is instead of exeDir (a small disk of the test's own), when
    // set before start().
    QString elsewhere;
    FakeDesktop desktop;
    std::unique_ptr<StoreSession> stores;
    std::unique_ptr<TForm1> form;
    InfoWindows info;

    Session(const QByteArray& ctg = "Lavoro\r\nMusica\r\n", const QByteArray& dst = "Rossi\r\n")
    {
        QDir::setCurrent(workDir.path());
        if (!ctg.isNull())
            TestSupport::writeBytes("ctg", ctg);
        if (!dst.isNull())
            TestSupport::writeBytes("dst", dst);
    }
    TForm1& start()
    {
        stop();
        stores = std::make_unique<StoreSession>(folder(), desktop);
        if (!stores->lock())
            qFatal("the catalogue is locked");
        stores->open();
        RecordStore& records = stores->records();
        form = std::make_unique<TForm1>(records.catalogue(), records.view(), records.cursor(),
                                        stores->language(), stores->guard(), folder());
        form->start();
        info = createInfoWindows(desktop);
        form->setInfoWindows(&info);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("window not exposed");
        return *form;
    }
    // Returns whether both stores were written.
    bool stop()
    {
        form.reset();
        info = {};
        const bool written = !stores || stores->close();
        stores.reset();
        return written;
    }
    // The folder that counts as the executable's.
    QString folder() const { return elsewhere.isEmpty() ? exeDir.path() : elsewhere; }
    QString db() const { return QDir(folder()).filePath("Fascicolario.db"); }
    QString lng() const { return QDir(folder()).filePath("lng.cds"); }

    // An object of the window, or one of the stores or their field objects.
    template <typename T> T* get(const char* name) const
    {
        const QString wanted = QString::fromLatin1(name);
        T* found = form->findChild<T*>(wanted);
        for (QObject* store : {static_cast<QObject*>(&stores->records()),
                               static_cast<QObject*>(&stores->language())}) {
            if (!found && store->objectName() == wanted)
                found = qobject_cast<T*>(store);
            if (!found)
                found = store->findChild<T*>(wanted);
        }
        if (!found)
            qFatal("no object %s", name);
        return found;
    }
    RecordStore& store() const { return stores->records(); }
    void click(const char* name) const
    {
        QWidget* w = get<QWidget>(name);
        QVERIFY2(w->isVisible() && w->isEnabled(), name);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, 3));
    }
    void trigger(const char* action) const
    {
        QAction* a = get<QAction>(action);
        QVERIFY2(a->isEnabled(), action);
        a->trigger();
    }

    // What the user does, in the user's words. The tests about one control in particular
    // (its place, its caption, its tab stop) name it with click() and get() instead.

    // The links of the main panel.
    void openCategoryScreen() const { click("Label6"); }
    void openAddresseeScreen() const { click("Label8"); }
    void openInsertScreen() const { click("Label9"); }
    void openViewScreen() const { click("Label11"); }
    // The Main menu button of whichever screen is open.
    void backToMainPanel() const
    {
        for (const char* back : {"Button9", "Button11", "Button14", "Button10"}) {
            if (get<QWidget>(back)->isVisible()) {
                click(back);
                return;
            }
        }
        QFAIL("no screen is open");
    }

    void switchToEnglish() const { trigger("Inglese1"); }
    void switchToItalian() const { trigger("Italiano1"); }

    // The category and addressee screens: a name typed into the box and added, or the name
    // selected in the list deleted.
    void addCategory(const QString& name) const { addName("Edit7", name, "Button3"); }
    void addAddressee(const QString& name) const { addName("Edit2", name, "Button5"); }
    void deleteSelectedCategory() const { click("Button4"); }
    void deleteSelectedAddressee() const { click("Button6"); }

    // The insert screen.
    void save() const { click("Button7"); }
    // Clicks the file link, the file dialog answering with `answer`; nothing: the user
    // cancels the dialog.
    void chooseFile(const std::optional<QString>& answer)
    {
        desktop.fileAnswers.enqueue(answer);
        click("Label15");
    }

    // The view screen.
    void openFile() const { click("Button13"); }
    void showAllRecords() const { click("Button1"); }

    // Picks an item from a selector's list as the user does. The handler of a pick may change
    // the box again, so `shown` says what it shows afterwards (the item, by default).
    void pick(const char* selector, const QString& item,
              std::optional<QString> shown = std::nullopt) const
    {
        auto* box = get<QComboBox>(selector);
        box->setFocus();
        const int at = box->findText(item);
        QVERIFY2(at >= 0, qPrintable(item));
        // as the user does: open the list and click the item
        box->showPopup();
        QAbstractItemView* view = box->view();
        view->scrollTo(box->model()->index(at, 0));
        const QRect place = view->visualRect(box->model()->index(at, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(box->currentText(), shown.value_or(item));
    }

private:
    void addName(const char* edit, const QString& name, const char* add) const
    {
        QTest::keyClicks(get<QLineEdit>(edit), name);
        click(add);
    }
};

// A name list box (ListBox1, ListBox2) as the user sees it.
namespace ListBox {
inline QStringList items(const QListView* box)
{
    QStringList list;
    for (int row = 0; row < box->model()->rowCount(); ++row)
        list << box->model()->index(row, 0).data().toString();
    return list;
}
inline int count(const QListView* box)
{
    return box->model()->rowCount();
}
// The current row, -1 when there is none.
inline int currentRow(const QListView* box)
{
    return box->currentIndex().row();
}
inline qsizetype selectedCount(const QListView* box)
{
    return box->selectionModel()->selectedIndexes().size();
}
// Makes `row` current, and selected, as a click does.
inline void select(QListView* box, int row)
{
    box->setCurrentIndex(box->model()->index(row, 0));
}
} // namespace ListBox

enum class TextIs { Whole, Start };

// Checks that the boxes shown since the last check are one application error under the
// program's caption, whose text is `text` (or begins with it); the boxes are then forgotten.
// A failure is reported at the line that called. Returns the box, for what a test checks more.
inline FakeDesktop::Box expectAppError(Session& s, const QString& text,
                                       TextIs match = TextIs::Whole,
                                       std::source_location where = std::source_location::current())
{
    const QList<FakeDesktop::Box> boxes = s.desktop.takeBoxes();
    const auto compare = [&](const auto& actual, const auto& expected, const char* what) {
        return QTest::qCompare(actual, expected, what, "expected", where.file_name(),
                               int(where.line()));
    };
    if (!compare(boxes.size(), qsizetype(1), "boxes shown"))
        return {};
    const FakeDesktop::Box& box = boxes.first();
    if (!compare(box.kind, FakeDesktop::Kind::AppError, "kind of box") ||
        !compare(box.caption, QStringLiteral("Fascicolario"), "caption"))
        return {};
    const bool matches = match == TextIs::Whole ? box.text == text : box.text.startsWith(text);
    if (!matches) {
        QTest::qFail(
            qPrintable(
                QStringLiteral("the box says \"%1\", expected %2\"%3\"")
                    .arg(box.text, match == TextIs::Whole ? QString() : "a beginning of ", text)),
            where.file_name(), int(where.line()));
        return {};
    }
    return box;
}
