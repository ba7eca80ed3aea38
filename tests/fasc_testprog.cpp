// A second process for tests that need one:
//   fasc_testprog hold DIR        runs the program on the catalogue in DIR until killed; prints
//                                 "ready" once its window is up
//   fasc_testprog act DIR WHAT    opens the main window on DIR (lists in DIR too), its lock
//                                 taken as the program takes it, and does WHAT
//                                 as a user would: "store" saves one record from the insert
//                                 screen, "delete" deletes the first record from the view
//                                 screen, "english" and "italian" switch the language,
//                                 "export" exports the records to DIR/records.csv. Then prints
//                                 each box shown ("box: TEXT"), what the insert screen shows
//                                 ("shown: CATEGORY|ADDRESSEE|SUBJECT|FILE") and "done", and
//                                 waits to be killed.
#include "data/records/RecordStore.h"
#include "data/store/LanguageStore.h"
#include "tests/FakeDesktop.h"
#include "ui/exchange/CsvExchange.h"
#include "ui/window/MainWindow.h"
#include "ui/window/Startup.h"
#include "ui/window/StoreSession.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString& line)
{
    std::puts(line.toUtf8().constData());
    std::fflush(stdout);
}

int act(const QString& dir, const QString& what)
{
    QDir::setCurrent(dir);
    FakeDesktop desktop;
    desktop.fileAnswers.enqueue(QDir(dir).filePath(QStringLiteral("letter.txt")));
    StoreSession session(dir, desktop);
    if (!session.lock())
        return 1;
    session.open();
    TForm1 form(session.records().catalogue(), session.records().view(), session.records().cursor(),
                session.language(), session.guard(), dir);
    form.start();
    form.show();
    const auto widget = [&](const char* name) {
        auto* w = form.findChild<QWidget*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    };
    const auto click = [&](const char* name) {
        QTest::mouseClick(widget(name), Qt::LeftButton, {}, QPoint(3, 3));
    };
    if (what == QLatin1String("store")) {
        click("Label9");
        for (const char* name : {"DBComboBox1", "DBComboBox2"}) {
            widget(name)->setFocus();
            QTest::keyClick(widget(name), Qt::Key_Down); // the first name
        }
        QTest::keyClicks(widget("DBEdit3"), QStringLiteral("Lettera"));
        click("Label15");
        click("Button7");
    } else if (what == QLatin1String("delete")) {
        click("Label11");
        QTest::mouseClick(widget("DBNavigator2")->findChild<QWidget*>(QStringLiteral("Delete")),
                          Qt::LeftButton);
    } else if (what == QLatin1String("export")) {
        desktop.saveAnswers.enqueue(QDir(dir).filePath(QStringLiteral("records.csv")));
        auto* exchange = form.findChild<CsvExchange*>(QStringLiteral("CsvExchange"));
        exchange->exportRecords();
        QCoreApplication::sendPostedEvents(exchange, QEvent::MetaCall); // runs what it asked for
    } else if (what == QLatin1String("english")) {
        form.findChild<QAction*>(QStringLiteral("Inglese1"))->trigger();
    } else if (what == QLatin1String("italian")) {
        form.findChild<QAction*>(QStringLiteral("Italiano1"))->trigger();
    } else {
        return 2;
    }
    for (const FakeDesktop::Box& box : desktop.boxes)
        say(QStringLiteral("box: ") + box.text);
    QStringList shown;
    for (const char* name : {"DBComboBox1", "DBComboBox2"})
        shown << form.findChild<QComboBox*>(QString::fromLatin1(name))->currentText();
    for (const char* name : {"DBEdit3", "DBEdit5"})
        shown << form.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    say(QStringLiteral("shown: ") + shown.join(u'|'));
    say(session.language().english() ? QStringLiteral("language: English")
                                     : QStringLiteral("language: Italian"));
    say(QStringLiteral("done"));
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fascicolario"));
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString dir = args[2];
    if (args[1] == "hold") {
        QDir::setCurrent(dir);
        FakeDesktop desktop;
        QTimer::singleShot(0, [] { say(QStringLiteral("ready")); });
        return runFascicolario(desktop, dir);
    }
    if (args[1] == "act" && args.size() == 4)
        return act(dir, args[3]);
    return 2;
}
