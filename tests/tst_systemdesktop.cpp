// How the program meets the system it runs on: Qt's own texts (a question's buttons, a progress
// window's Cancel) follow the system's language, and the main window opens where the user can
// reach it on a small or scaled screen. The locale and the screens are read once, when an
// application starts, so each case runs this program again as a child with the system's settings
// of the case, and the child reports what it showed.
#include "platform/desktop/PlatformTexts.h"
#include "platform/desktop/QtDesktop.h"
#include "tests/Session.h"
#include "tests/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

void print(const QStringList& fields)
{
    std::printf("%s\n", qPrintable(fields.join(QLatin1Char('|'))));
}

// In the child: Qt's texts loaded as the program loads them, for the program in `exeDir`; prints
// the texts of a real question's Yes and No buttons and of a progress window's Cancel button.
int showTexts(const QString& exeDir)
{
    loadPlatformTexts(exeDir);
    QtDesktop desktop;
    QStringList seen;
    TestSupport::answerWindow([&] { desktop.confirm(QStringLiteral("Delete the record?")); },
                              [&](QWidget* window) {
                                  auto* box = qobject_cast<QMessageBox*>(window);
                                  seen << box->button(QMessageBox::Yes)->text()
                                       << box->button(QMessageBox::No)->text();
                                  box->button(QMessageBox::No)->click();
                              });
    QProgressDialog progress;
    const QList<QPushButton*> buttons = progress.findChildren<QPushButton*>();
    seen << (buttons.size() == 1 ? buttons[0]->text() : QStringLiteral("(no single button)"));
    print(seen);
    return 0;
}

QString rect(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// In the child: the main window shown as the program shows it; prints the screen's available
// area and the window's frame.
int showWindow()
{
    Session session;
    TForm1& form = session.start();
    QCoreApplication::processEvents();
    print({rect(form.screen()->availableGeometry()), rect(form.frameGeometry())});
    return 0;
}

QRect toRect(const QString& text)
{
    const QStringList v = text.split(QLatin1Char(','));
    return v.size() == 4 ? QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt()) : QRect();
}

// Runs this test program as a child doing `what`, with the environment changed by `set` (a
// value of null removes the variable); returns the fields of the line it printed.
QStringList inChild(const QStringList& what, const QMap<QString, QString>& set)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = set.begin(); it != set.end(); ++it) {
        if (it.value().isNull())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), what);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return {QStringLiteral("child failed: %1").arg(child.errorString())};
    return QString::fromUtf8(child.readAllStandardOutput().trimmed()).split(QLatin1Char('|'));
}

// The system's language settings, all of them, as one case has them.
QMap<QString, QString> locale(const QString& lcAll, const QString& lang)
{
    return {{QStringLiteral("LANGUAGE"), QString()},
            {QStringLiteral("LC_ALL"), lcAll},
            {QStringLiteral("LC_MESSAGES"), QString()},
            {QStringLiteral("LANG"), lang}};
}

} // namespace

class TestSystemDesktop : public QObject {
    Q_OBJECT

private slots:
    void qtTextsFollowTheSystemLanguage_data();
    void qtTextsFollowTheSystemLanguage();
    void theMainWindowOpensWithinReach_data();
    void theMainWindowOpensWithinReach();
};

void TestSystemDesktop::qtTextsFollowTheSystemLanguage_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("beside"); // the translation put beside the program, if any
    QTest::addColumn<QStringList>("texts");
    const QStringList italian{"&S\u00ec", "&No", "Annulla"};
    const QStringList english{"&Yes", "&No", "Cancel"};
    // The locales need not be installed on the system: Qt reads the settings themselves.
    QTest::newRow("Italian") << "it_IT.UTF-8" << QString() << QString() << italian;
    QTest::newRow("Italian, LANG only") << QString() << "it_IT.UTF-8" << QString() << italian;
    QTest::newRow("Italian, no region") << "it" << QString() << QString() << italian;
    QTest::newRow("US English") << "en_US.UTF-8" << QString() << QString() << english;
    QTest::newRow("C") << "C" << QString() << QString() << english;
    QTest::newRow("no setting") << QString() << QString() << QString() << english;
    // the portable folder's own translations come before the system's: a German file there
    // under the Italian name shows that it is the one read
    QTest::newRow("the folder's own first")
        << "it_IT.UTF-8" << QString() << "qtbase_de.qm" << QStringList{"&Ja", "&Nein", "Abbrechen"};
}

void TestSystemDesktop::qtTextsFollowTheSystemLanguage()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lang);
    QFETCH(QString, beside);
    QFETCH(QStringList, texts);
    const QDir qtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    for (const QString& needed : {QStringLiteral("qtbase_it.qm"), beside}) {
        if (!needed.isEmpty() && !qtTranslations.exists(needed))
            QFAIL(qPrintable(QStringLiteral("%1 is not in %2: install qt6-translations-l10n")
                                 .arg(needed, qtTranslations.path())));
    }
    QTemporaryDir exeDir;
    if (!beside.isEmpty()) {
        QDir(exeDir.path()).mkdir(QStringLiteral("translations"));
        QVERIFY(QFile::copy(qtTranslations.filePath(beside),
                            exeDir.filePath(QStringLiteral("translations/qtbase_it.qm"))));
    }
    QCOMPARE(inChild({QStringLiteral("--texts"), exeDir.path()}, locale(lcAll, lang)), texts);
}

void TestSystemDesktop::theMainWindowOpensWithinReach_data()
{
    QTest::addColumn<QRect>("screen"); // in the screen's own pixels
    QTest::addColumn<QString>("scale");
    QTest::addColumn<bool>("fits");
    QTest::newRow("1280x1024") << QRect(0, 0, 1280, 1024) << "1" << true;
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << "1" << true;
    QTest::newRow("1280x1024 at twice the size") << QRect(0, 0, 1280, 1024) << "2" << false;
    QTest::newRow("3840x2160 at twice the size") << QRect(0, 0, 3840, 2160) << "2" << true;
    QTest::newRow("800x600") << QRect(0, 0, 800, 600) << "1" << false;
    QTest::newRow("right of another, at twice the size")
        << QRect(1920, 200, 1280, 1024) << "2" << false;
    QTest::newRow("right of another") << QRect(1920, 200, 1280, 1024) << "1" << true;
}

void TestSystemDesktop::theMainWindowOpensWithinReach()
{
    QFETCH(QRect, screen);
    QFETCH(QString, scale);
    QFETCH(bool, fits);
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    TestSupport::writeBytes(config, QStringLiteral(R"({"screens": [{"name": "one", "x": %1, "y": %2,
                                                       "width": %3, "height": %4}]})")
                                        .arg(screen.x())
                                        .arg(screen.y())
                                        .arg(screen.width())
                                        .arg(screen.height())
                                        .toUtf8());
    const QStringList shown = inChild(
        {QStringLiteral("--window")},
        {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config},
         {QStringLiteral("QT_SCALE_FACTOR"), scale}});
    QCOMPARE(shown.size(), 2);
    const QRect available = toRect(shown[0]);
    const QRect frame = toRect(shown[1]);
    QVERIFY2(available.isValid() && frame.isValid(), qPrintable(shown.join(QLatin1Char(' '))));
    const QString seen = QStringLiteral("frame %1 in %2").arg(shown[1], shown[0]);
    QCOMPARE(available.width() >= frame.width() && available.height() >= frame.height(), fits);
    // the title bar's corner, and with it the menu, can be reached
    QVERIFY2(available.contains(frame.topLeft()), qPrintable(seen));
    if (fits) {
        QVERIFY2(available.contains(frame), qPrintable(seen));
        QVERIFY2(qAbs((frame.left() - available.left()) - (available.right() - frame.right())) <= 1,
                 qPrintable(seen));
        QVERIFY2(qAbs((frame.top() - available.top()) - (available.bottom() - frame.bottom())) <= 1,
                 qPrintable(seen));
    } else {
        QCOMPARE(frame.topLeft(), available.topLeft());
    }
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--texts"))
        return showTexts(args.value(2));
    if (args.value(1) == QLatin1String("--window"))
        return showWindow();
    TestSystemDesktop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_systemdesktop.moc"
