#pragma once

#include "data/LanguageStore.h"
#include "data/RecordStore.h"
#include "tests/FakeDesktop.h"
#include "tests/TestSupport.h"
#include "ui/info/InfoWindows.h"
#include "ui/main/StoreSession.h"
#include "ui/main/Unit1.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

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
        stores = std::make_unique<StoreSession>(exeDir.path(), desktop);
        if (!stores->lock())
            qFatal("the catalogue is locked");
        stores->open();
        form =
            std::make_unique<TForm1>(stores->records(), stores->language(), exeDir.path(), desktop);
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
    QString db() const { return exeDir.filePath("Fascicolario.db"); }
    QString lng() const { return exeDir.filePath("lng.cds"); }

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
};
