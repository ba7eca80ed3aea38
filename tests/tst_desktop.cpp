#include "platform/desktop/QtDesktop.h"
#include "tests/TestSupport.h"
#include "tests/UrlCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>

namespace {

// What the user saw in a message box.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QList<QMessageBox::StandardButton> buttons;
};

QMessageBox* shownBox()
{
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        return box;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Waits for the box `show` opens, notes what it shows and presses its OK button.
std::optional<SeenBox> answerBox(const std::function<void()>& show)
{
    std::optional<SeenBox> seen;
    const auto answer = [&](QWidget* window) {
        auto* box = static_cast<QMessageBox*>(window); // as shownBox() found it
        seen.emplace();
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->format = box->textFormat();
        for (QAbstractButton* b : box->buttons())
            seen->buttons << box->standardButton(b);
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            QTest::mouseClick(ok, Qt::LeftButton);
        if (box->isVisible()) // no OK button: close it anyway so the test can go on
            box->done(QMessageBox::Cancel);
    };
    const bool answered = TestSupport::answerWindow(show, answer, shownBox);
    if (!answered)
        return std::nullopt;
    return seen;
}

enum class Box { Message, Error, ApplicationError };

} // namespace

Q_DECLARE_METATYPE(Box)

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void messageBoxes_data()
    {
        QTest::addColumn<Box>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::newRow("message") << Box::Message << "Scheda salvata."
                                 << "Fascicolario" << QMessageBox::NoIcon;
        QTest::newRow("error message") << Box::Error << "The file doesn't exist"
                                       << "Error" << QMessageBox::Critical;
        QTest::newRow("application error")
            << Box::ApplicationError << "Cannot open file \"/tmp/ctg\". Not found"
            << "Fascicolario" << QMessageBox::Critical;
        // A file name that looks like markup must be shown as written.
        QTest::newRow("text that looks like markup")
            << Box::ApplicationError << "<b>Cannot</b> open file \"/tmp/<i>x</i> & y\"."
            << "Fascicolario" << QMessageBox::Critical;
    }
    void messageBoxes()
    {
        QFETCH(Box, kind);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QMessageBox::Icon, icon);
        QtDesktop desktop;
        const std::optional<SeenBox> seen = answerBox([&] {
            if (kind == Box::Message)
                desktop.message(text);
            else if (kind == Box::Error)
                desktop.errorMessage(text);
            else
                desktop.applicationError(text);
        });
        QVERIFY2(seen, "no message box was shown");
        QCOMPARE(seen->title, title);
        QCOMPARE(seen->icon, icon);
        QCOMPARE(seen->text, text);
        QCOMPARE(seen->format, Qt::PlainText);
        QCOMPARE(seen->buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QVERIFY(!shownBox());
    }

    void openPathHandsTheFileToTheOpener()
    {
        QTemporaryDir dir;
        const QString path = QDir::toNativeSeparators(dir.filePath("lettera #1 100%.txt"));
        TestSupport::writeBytes(path, "x");
        TestSupport::UrlCatcher opener;
        QDesktopServices::setUrlHandler("file", &opener, "open");
        QtDesktop desktop;
        const bool opened = desktop.openPath(path.toUtf8());
        QDesktopServices::unsetUrlHandler("file");
        QVERIFY(opened);
        QCOMPARE(opener.urls.size(), 1);
        QCOMPARE(QDir::toNativeSeparators(opener.urls.at(0).toLocalFile()), path);
    }

    void theFileDialogNamesAFileAndLeavesTheCurrentDirectory()
    {
        QTemporaryDir here;
        QTemporaryDir docs;
        QVERIFY(QDir::setCurrent(here.path()));
        TestSupport::writeBytes(docs.filePath("lettera.txt"), "x");
        QtDesktop desktop;
        // the user types a name, existing or not, and confirms
        QString startedIn;
        const auto choose = [&](const QString& start,
                                const QString& typed) -> std::optional<QString> {
            const auto answer = [&](QWidget* window) {
                auto* dialog = qobject_cast<QFileDialog*>(window);
                QVERIFY(dialog);
                startedIn = dialog->directory().absolutePath();
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                QVERIFY(name);
                // typed where the cursor is, once the dialog has the keyboard: only then does it
                // drop the file it had selected for the typed name
                QTRY_VERIFY_WITH_TIMEOUT(name->hasFocus(), 20000);
                if (typed.isEmpty()) {
                    dialog->reject();
                    return;
                }
                name->setText(typed);
                QTest::keyClick(name, Qt::Key_Return);
            };
            std::optional<QString> chosen;
            if (!TestSupport::answerWindow([&] { chosen = desktop.openFileName(nullptr, start); },
                                           answer))
                return QStringLiteral("(not answered)");
            return chosen;
        };
        QCOMPARE(choose(QString(), docs.filePath("lettera.txt")),
                 QDir::toNativeSeparators(docs.filePath("lettera.txt")));
        QCOMPARE(choose(docs.filePath("lettera.txt"), docs.filePath("not yet written.odt")),
                 QDir::toNativeSeparators(docs.filePath("not yet written.odt")));
        QCOMPARE(startedIn, QDir(docs.path()).absolutePath()); // in the last chosen file's folder
        QCOMPARE(QDir::currentPath(), QDir(here.path()).canonicalPath());
        // cancelled: nothing
        QCOMPARE(choose(QString(), QString()), std::nullopt);
    }

    void theClipboardTakesTheText()
    {
        QtDesktop desktop;
        const QString path = QDir::toNativeSeparators("/dati/una cartella/lettera è #1.txt");
        desktop.setClipboardText(path);
        QCOMPARE(QGuiApplication::clipboard()->text(), path);
    }

    // Qt's progress dialog, as the program's windows are: named, in the application's name,
    // modal, up once the work has lasted its delay. Once it is up, telling it the progress runs
    // no event loop (work inside a transaction does); the events run, a click on Cancel among
    // them, only where the work asks for them.
    void theProgressWindowRunsEventsOnlyWhenAsked()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QtDesktop desktop;
        constexpr int DelayMs = 100;
        auto progress =
            desktop.progress(&window, {"WorkProgress", "Working...", "Annulla", 1000, DelayMs});
        auto* dialog = window.findChild<QProgressDialog*>("WorkProgress");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), "Fascicolario");
        QCOMPARE(dialog->labelText(), "Working...");
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        QCOMPARE(dialog->minimumDuration(), DelayMs);
        QCOMPARE(dialog->maximum(), 1000);
        QPushButton* cancel = dialog->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), "Annulla");
        progress->setValue(1);
        QVERIFY(!dialog->isVisible()); // too soon
        QTest::qSleep(DelayMs + 20);   // work going on, no event handled
        progress->setValue(2);
        QVERIFY(dialog->isVisible());

        bool handled = false;
        bool canceled = false;
        progress->onCanceled([&] { canceled = true; });
        QMetaObject::invokeMethod(
            &window, [&] { handled = true; }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); }, Qt::QueuedConnection);
        progress->setValue(500);
        progress->setMaximum(2000);
        QVERIFY(!handled);
        QVERIFY(!progress->wasCanceled());
        QCOMPARE(dialog->value(), 500);
        QCOMPARE(dialog->maximum(), 2000);
        progress->processEvents();
        QVERIFY(handled);
        QVERIFY(canceled);
        QVERIFY(progress->wasCanceled());
        progress.reset();
        QVERIFY(!window.findChild<QProgressDialog*>());
    }

    // Work that cannot tell how far it got, the event loop running meanwhile (a search on a thread
    // of its own): the window comes up once the delay is over all the same.
    void aProgressWindowWithoutValuesComesUpAfterItsDelay()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QtDesktop desktop;
        constexpr int DelayMs = 200;
        QElapsedTimer waited;
        waited.start();
        auto progress =
            desktop.progress(&window, {"SearchProgress", "Looking...", "Cancel", 0, DelayMs});
        auto* dialog = window.findChild<QProgressDialog*>("SearchProgress");
        QVERIFY(dialog);
        QVERIFY(!dialog->isVisible());
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY2(waited.elapsed() >= DelayMs, qPrintable(QString::number(waited.elapsed())));
    }

    // A window for work that cannot be stopped has no Cancel button; one put up at once is up and
    // on the screen before the work starts.
    void aProgressWindowPutUpAtOnce()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QtDesktop desktop;
        auto progress = desktop.progress(&window, {"StoreProgress", "Storing...", {}, 1000, 500});
        auto* dialog = window.findChild<QProgressDialog*>("StoreProgress");
        QVERIFY(dialog);
        QVERIFY(dialog->findChildren<QPushButton*>().isEmpty());
        progress->showNow();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->windowHandle() && dialog->windowHandle()->isExposed());
        bool handled = false;
        QMetaObject::invokeMethod(
            &window, [&] { handled = true; }, Qt::QueuedConnection);
        progress->setValue(10);
        QCOMPARE(dialog->value(), 10);
        QVERIFY(!handled);
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
