/*
 * Qt Test suite for the four information windows that createInfoWindows builds against a
 * FakeDesktop, which records the addresses the program asks to open. initTestCase builds one
 * shared set that most tests read. The placement tests build their own fresh sets, so no earlier
 * showing can have touched a window's position. A window is shown by running it modally through
 * TestSupport::answerWindow, with a callback that acts on the shown window and must close it. The
 * rights-line helpers of InfoParts are also tested directly, with a Tahoma 11-pixel font like the
 * windows'.
 */
#include "tests/FakeDesktop.h"
#include "tests/TestSupport.h"
#include "ui/common/Widgets.h"
#include "ui/info/InfoParts.h"
#include "ui/info/InfoWindows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QWindow>

#include <functional>

// The four information windows: how they are built, how they close and with what result, that
// the window system alone places them, and the author window's language and mail link.
class TestInfoWindows : public QObject {
    Q_OBJECT

    FakeDesktop m_desktop;
    // Shared by every test that does not build its own set. The tests that show one of these
    // windows leave it hidden again, because windowsAreBuiltAsDescribed expects none visible.
    InfoWindows m_windows;

    // The pointers are borrowed from `windows` and stay valid only while that set is alive.
    static QList<InfoWindow*> all(const InfoWindows& windows)
    {
        return {windows.autore.get(), windows.infoSw.get(), windows.form4.get(),
                windows.form5.get()};
    }
    static InfoWindow* window(const InfoWindows& windows, const QString& name)
    {
        for (InfoWindow* w : all(windows))
            if (w->objectName() == name)
                return w;
        // qFatal stops the whole run, so a misspelt object name ends every test rather than
        // failing one row; it does not return, so no value follows.
        qFatal("no window %s", qPrintable(name));
    }
    InfoWindow* window(const QString& name) const { return window(m_windows, name); }

    // Runs the window modally; `whileShown` runs once it is up and must close it. Returns how
    // it was closed, or -1 when it did not come up or was not closed in time.
    static int run(InfoWindow* w, const std::function<void()>& whileShown)
    {
        // Stays -1 if exec never returns inside answerWindow, so a window that never closed cannot
        // pass as closed with some result.
        int result = -1;
        const bool answered =
            TestSupport::answerWindow([&] { result = w->exec(); }, [&](QWidget*) { whileShown(); });
        return answered ? result : -1;
    }
    template <typename T> static T* child(QWidget* parent, const char* name)
    {
        // findChild searches all descendants by object name, not just direct children.
        T* w = parent->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s in %s", name, qPrintable(parent->objectName()));
        return w;
    }
    static QStringList lines(QWidget* w)
    {
        // Splitting on '\n' keeps empty lines, and a trailing newline adds one more empty entry;
        // both count towards the thirty lines checked below.
        return child<QPlainTextEdit>(w, "Memo1")->toPlainText().split(QLatin1Char('\n'));
    }

private slots:
    // Runs once, before the first test slot, so the shared windows exist for all of them.
    void initTestCase() { m_windows = createInfoWindows(m_desktop); }

    void windowsAreBuiltAsDescribed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("ok");
        // Each row gives an object name, the expected title, the client size and the OK button's
        // geometry within the window.
        QTest::newRow("guide") << "Form4"
                               << "Guide" << QSize(785, 423) << QRect(335, 391, 77, 27);
        QTest::newRow("guida") << "Form5"
                               << "Guida" << QSize(785, 423) << QRect(335, 391, 77, 27);
        QTest::newRow("author") << "FrmAutore"
                                << "Autor Info" << QSize(370, 206) << QRect(141, 175, 77, 27);
        QTest::newRow("info") << "FrmInfoSw"
                              << "Fascicolario info" << QSize(785, 423) << QRect(335, 391, 77, 27);
    }
    void windowsAreBuiltAsDescribed()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(QRect, ok);
        InfoWindow* w = window(name);
        QVERIFY(w->isWindow());
        QVERIFY(!w->parentWidget());
        QVERIFY(!w->isVisible());
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->size(), size);
        QCOMPARE(w->windowType(), Qt::Dialog);
        // testFlags is true only when all three hints are set, not just one of them.
        QVERIFY(w->windowFlags().testFlags(Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                           Qt::WindowCloseButtonHint));
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        QCOMPARE(w->font().family(), QString("Tahoma"));
        QCOMPARE(w->font().pixelSize(), 11);

        auto* button = child<QPushButton>(w, "OKButton");
        QCOMPARE(button->text(), QString("OK"));
        QVERIFY(button->isDefault());
        QVERIFY(!button->icon().isNull());
        QVERIFY(button->font().bold());
        QCOMPARE(button->font().pixelSize(), 11);
        QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(Qt::black));
        QCOMPARE(button->geometry(), ok);
        // controls keep their places when the window is resized
        w->resize(size + QSize(200, 150));
        QCOMPARE(button->geometry(), ok);
        // Restores the size so later tests that read geometry see the built size.
        w->resize(size);
    }

    void textBoxesAreReadOnlyWithBothScrollBars_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("guide") << "Form4" << QRect(8, 8, 769, 358);
        QTest::newRow("guida") << "Form5" << QRect(8, 8, 769, 358);
        // The info window's text box starts lower, at y 27, leaving room for Label1 at (8, 8).
        QTest::newRow("info") << "FrmInfoSw" << QRect(8, 27, 769, 358);
    }
    void textBoxesAreReadOnlyWithBothScrollBars()
    {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        auto* memo = child<QPlainTextEdit>(window(name), "Memo1");
        QCOMPARE(memo->geometry(), bounds);
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Trimmed, so a text made only of blanks and newlines fails as empty.
        QVERIFY(!memo->toPlainText().trimmed().isEmpty());
    }

    void guidesHaveThirtyLinesLaidOutAlike()
    {
        const QStringList english = lines(window("Form4"));
        const QStringList italian = lines(window("Form5"));
        QCOMPARE(english.size(), 30);
        QCOMPARE(italian.size(), 30);
        QVERIFY(english.first().contains("Portable 1.0"));
        QVERIFY(italian.first().contains("Portable 1.0"));
        // blank lines and the four numbered steps fall on the same lines in both
        const auto step = [](const QString& line) {
            // Returns the step marker when a line starts with a digit and a dot: "3. Open..."
            // gives "3.", while "Note" or "10. ..." gives an empty string, since the second
            // character there is not a dot.
            return line.size() > 1 && line[0].isDigit() && line[1] == '.' ? line.left(2) : "";
        };
        for (int i = 0; i < 30; ++i) {
            // The message is the English line, printed when exactly one of the two lines is blank.
            QVERIFY2(english[i].isEmpty() == italian[i].isEmpty(), qPrintable(english[i]));
            QCOMPARE(step(english[i]), step(italian[i]));
        }
    }

    void termsOfUseNameTheAuthorInBothParts()
    {
        auto* info = window("FrmInfoSw");
        QCOMPARE(child<CaptionLabel>(info, "Label1")->text(), QString("Fascicolario Vers 1.1"));
        QCOMPARE(child<CaptionLabel>(info, "Label1")->pos(), QPoint(8, 8));
        const QString terms = child<QPlainTextEdit>(info, "Memo1")->toPlainText();
        QVERIFY(terms.startsWith("ITALIAN AND ENGLISH INFO"));
        const QString italian = InfoParts::rightsLine(false);
        const QString english = InfoParts::rightsLine(true);
        QVERIFY(!italian.isEmpty() && !english.isEmpty());
        // each rights line closes its own language's part
        const qsizetype englishPart = terms.indexOf("--- ENGLISH ---");
        // Greater than zero: the marker is present and is not at the very start, so there is an
        // Italian part before it.
        QVERIFY(englishPart > 0);
        // section('\n', -1) takes the last line, so the Italian part, with the marker and what
        // follows removed, must end with the Italian rights line.
        QCOMPARE(terms.left(englishPart).trimmed().section('\n', -1), italian);
        QCOMPARE(terms.trimmed().section('\n', -1), english);
    }

    void closingGivesItsResult_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        // Each way of closing, with the result exec must return: OK and the Enter keys accept,
        // everything else rejects.
        const QList<std::pair<const char*, int>> ways{
            {"click OK", InfoWindow::Accepted},
            {"Return", InfoWindow::Accepted},
            {"Return in memo", InfoWindow::Accepted},
            {"keypad Enter in memo", InfoWindow::Accepted},
            {"Escape", InfoWindow::Rejected},
            {"title bar", InfoWindow::Rejected},
            {"hidden", InfoWindow::Rejected}};
        // Builds 26 rows: four windows times seven ways, less the two memo ways for FrmAutore,
        // which has no Memo1.
        for (const char* name : {"Form4", "Form5", "FrmAutore", "FrmInfoSw"})
            for (const auto& [how, result] : ways)
                if (!QByteArray(how).contains("memo") || QByteArray(name) != "FrmAutore")
                    QTest::addRow("%s %s", name, how) << name << how << result;
    }
    void closingGivesItsResult()
    {
        QFETCH(QString, name);
        QFETCH(QString, how);
        QFETCH(int, result);
        InfoWindow* w = window(name);
        QWidget* modal = nullptr;
        const int got = run(w, [&] {
            // Read inside the callback, while exec is running, to check that this window is the
            // one being run modally.
            modal = QApplication::activeModalWidget();
            // The memo takes focus where there is one, so Return and Escape go through the text
            // box, as they would after the user clicked in it.
            auto* memo = w->findChild<QPlainTextEdit*>("Memo1");
            if (memo)
                memo->setFocus();
            // In the author window nothing may have focus; the keys then go to the window itself.
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : w;
            if (how == "click OK")
                QTest::mouseClick(child<QPushButton>(w, "OKButton"), Qt::LeftButton);
            else if (how == "Return")
                QTest::keyClick(focus, Qt::Key_Return);
            else if (how == "Return in memo")
                QTest::keyClick(memo, Qt::Key_Return);
            else if (how == "keypad Enter in memo")
                QTest::keyClick(memo, Qt::Key_Enter, Qt::KeypadModifier);
            else if (how == "Escape")
                QTest::keyClick(focus, Qt::Key_Escape);
            else if (how == "title bar")
                w->close();
            else if (how == "hidden")
                w->hide();
        });
        QCOMPARE(modal, w);
        QCOMPARE(got, result);
        // However it closed, the window is hidden and no modal window is left to block the next
        // row.
        QVERIFY(!w->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The window system places a new window; the program must not, not even by centring it.
    // On the offscreen platform nothing moves a window unless told to, so a window the test
    // did not move must never have been given a position.
    void programNeverPlacesTheWindows()
    {
        // A fresh set, so nothing the shared windows went through can have set their moved flag.
        const InfoWindows fresh = createInfoWindows(m_desktop);
        for (InfoWindow* w : all(fresh)) {
            const QSize size = w->size();
            // Qt sets WA_Moved on a widget once it is given a position through move or
            // setGeometry; it must be clear before the first showing.
            QVERIFY2(!w->testAttribute(Qt::WA_Moved), qPrintable(w->objectName()));
            // Starts true, so the check below fails if the callback never ran.
            bool movedWhileShown = true;
            QSize sizeShown;
            QCOMPARE(run(w,
                         [&] {
                             movedWhileShown = w->testAttribute(Qt::WA_Moved);
                             sizeShown = w->size();
                             w->accept();
                         }),
                     int(InfoWindow::Accepted));
            QVERIFY2(!movedWhileShown, qPrintable(w->objectName()));
            QVERIFY2(!w->testAttribute(Qt::WA_Moved), qPrintable(w->objectName()));
            // Showing must not resize the window either, from its built size.
            QCOMPARE(sizeShown, size);
            QCOMPARE(w->size(), size);
        }
    }

    // Moved by the window system (as by the user dragging it), a window comes back where it was
    // left the next time it is shown.
    void windowsKeepTheirPlaceBetweenShowings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("guide") << "Form4" << QPoint(37, 151);
        QTest::newRow("guida") << "Form5" << QPoint(5, 9);
        QTest::newRow("author") << "FrmAutore" << QPoint(412, 288);
        QTest::newRow("info") << "FrmInfoSw" << QPoint(123, 45);
    }
    void windowsKeepTheirPlaceBetweenShowings()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, place);
        // A fresh set, so the positions set by other rows cannot leak into this one.
        const InfoWindows fresh = createInfoWindows(m_desktop);
        InfoWindow* w = window(fresh, name);
        const QSize size = w->size();
        QPoint left;
        run(w, [&] {
            // Moving the platform window stands in for the window system, as when a user drags it.
            w->windowHandle()->setPosition(place);
            // Lets the move event arrive, so pos() reports the new place.
            QCoreApplication::processEvents();
            left = w->pos();
            w->accept();
        });
        // Closing leaves the window where it was moved, at its original size.
        QCOMPARE(w->geometry(), QRect(place, size));
        // Two more showings, counted 2 and 3, each of which must open where the first one was
        // left.
        for (int showing = 2; showing <= 3; ++showing) {
            QPoint shownAt;
            QRect geometry;
            run(w, [&] {
                QCoreApplication::processEvents();
                shownAt = w->pos();
                geometry = w->geometry();
                w->accept();
            });
            QCOMPARE(shownAt, left);
            QCOMPARE(geometry, QRect(place, size));
        }
        // Every position came from the window system, so the program itself never set the widget's
        // moved flag.
        QVERIFY(!w->testAttribute(Qt::WA_Moved));
    }

    void authorWindowFollowsTheLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("link");
        QTest::newRow("italian") << false << "Inviami un'e-mail";
        QTest::newRow("english") << true << "Send me an e-mail";
    }
    void authorWindowFollowsTheLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, link);
        TFrmAutore& w = *m_windows.autore;
        // Switching to the other language first makes the wanted one a real change, whatever
        // language earlier rows left the shared window in.
        w.setLanguage(!english);
        w.setLanguage(english);
        QCOMPARE(w.Label3->text(), link);
        // the language's rights line, fitted to the panel from the label's place to its edge
        const InfoParts::FittedLine rights = InfoParts::fitRightsLine(
            InfoParts::rightsLine(english), InfoParts::authorName(), w.Label2->fontMetrics(),
            w.Panel1->contentsRect().right() - w.Label2->x());
        QCOMPARE(w.Label2->text(), rights.caption);
        QCOMPARE(w.Label2->toolTip(), rights.toolTip);
        QCOMPARE(w.Label1->text(), InfoParts::asCaption(InfoParts::authorName()));
        QCOMPARE(w.Panel1->geometry(), QRect(72, 19, 233, 150));
        const QList<std::pair<CaptionLabel*, QPoint>> labels{
            {w.Label1, {16, 24}}, {w.Label2, {16, 55}}, {w.Label3, {16, 88}}};
        for (const auto& [label, pos] : labels) {
            QCOMPARE(label->parentWidget(), w.Panel1);
            QCOMPARE(label->pos(), pos);
            // Each label must lie wholly inside the panel's contents, so no caption is clipped at
            // the panel's border.
            QVERIFY2(w.Panel1->contentsRect().contains(label->geometry()),
                     qPrintable(label->text()));
        }
    }

    void mailLinkOpensAMailToTheAuthor()
    {
        TFrmAutore& w = *m_windows.autore;
        QCOMPARE(w.Label3->font().pixelSize(), 16);
        QVERIFY(w.Label3->font().bold());
        QVERIFY(w.Label3->font().underline());
        QCOMPARE(w.Label3->cursor().shape(), Qt::PointingHandCursor);
        // Clears what earlier tests opened, so the comparison below sees only this click.
        m_desktop.opened.clear();
        w.show();
        // The window must be exposed before the click, or the mouse event may never reach the
        // label.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.Label3, Qt::LeftButton);
        w.hide();
        // Exactly one address is opened: the author's mail address after "mailto:".
        QCOMPARE(m_desktop.opened, QStringList{QString("mailto:") + InfoParts::authorMail()});
    }

    void rightsLineLeavesOutTheName_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("left");
        // The name goes together with the punctuation that follows it: ". " after it here, ", " in
        // the next row, and the space before it when it comes last.
        QTest::newRow("between year and rights") << "© 2026 Studio Esempio. All rights reserved"
                                                 << "Studio Esempio"
                                                 << "© 2026 All rights reserved";
        QTest::newRow("first, with a comma") << "Studio Esempio, tutti i diritti riservati"
                                             << "Studio Esempio"
                                             << "tutti i diritti riservati";
        QTest::newRow("last") << "© 2026 Studio Esempio"
                              << "Studio Esempio"
                              << "© 2026";
        // A line that does not contain the name, or an empty name, is returned unchanged.
        QTest::newRow("not named") << "© 2026 All rights reserved"
                                   << "Studio Esempio"
                                   << "© 2026 All rights reserved";
        QTest::newRow("no name") << "© 2026 All rights reserved"
                                 << ""
                                 << "© 2026 All rights reserved";
    }
    void rightsLineLeavesOutTheName()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, left);
        QCOMPARE(InfoParts::withoutName(line, name), left);
    }

    // The author window's rights line: shown whole when it fits, else cut short with the whole
    // line as a tooltip. `shown` is the whole caption, or where a shortened one starts.
    void rightsLineIsCutShortOnlyWhenItDoesNotFit_data()
    {
        QTest::addColumn<QString>("line");
        // A width of 0 is replaced below by the pixel width of `shown`, testing the exact limit
        // where the caption just fits.
        QTest::addColumn<int>("width"); // 0: exactly as wide as the caption
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("fits without the name") << "© 2026 Studio Esempio. All rights reserved"
                                               << 400 << "© 2026 All rights reserved" << false;
        QTest::newRow("exactly as wide") << "© 2026 Studio Esempio. All rights reserved" << 0
                                         << "© 2026 All rights reserved" << false;
        QTest::newRow("an ampersand is not an underline")
            << "© 2026 Rossi & Bianchi" << 400 << "© 2026 Rossi && Bianchi" << false;
        QTest::newRow("too long")
            << "© 2026 Studio Esempio. Tutti i diritti riservati in tutti i paesi del mondo" << 150
            << "© 2026 Tutti" << true;
        QTest::newRow("too long, not naming the author")
            << "© 2026 Rossi & Bianchi & Verdi & Neri & Gialli & Bruni & Ferri" << 120
            << "© 2026 Rossi" << true;
    }
    void rightsLineIsCutShortOnlyWhenItDoesNotFit()
    {
        QFETCH(QString, line);
        QFETCH(int, width);
        QFETCH(QString, shown);
        QFETCH(bool, shortened);
        QFont font(QStringLiteral("Tahoma")); // as the window's
        font.setPixelSize(11);
        const QFontMetrics metrics(font);
        const auto pixels = [&](const QString& caption) {
            // TextShowMnemonic measures "&&" as the single "&" that is drawn, so widths match what
            // the label shows.
            return metrics.size(Qt::TextShowMnemonic, caption).width();
        };
        if (width == 0)
            width = pixels(shown);
        const InfoParts::FittedLine fitted =
            InfoParts::fitRightsLine(line, QStringLiteral("Studio Esempio"), metrics, width);
        // Whether cut or not, the caption never needs more pixels than the width it was given.
        QVERIFY2(pixels(fitted.caption) <= width, qPrintable(fitted.caption));
        if (!shortened) {
            QCOMPARE(fitted.caption, shown);
            QCOMPARE(fitted.toolTip, QString());
            return;
        }
        // A shortened caption keeps the start given in the row and ends with the ellipsis
        // character U+2026.
        QVERIFY2(fitted.caption.startsWith(shown) && fitted.caption.endsWith(QChar(0x2026)),
                 qPrintable(fitted.caption));
        // no "&" left alone by the cut, to underline the next letter
        QVERIFY2(!QString(fitted.caption).remove(QStringLiteral("&&")).contains(u'&'),
                 qPrintable(fitted.caption));
        // The tooltip is the whole line as given, with its name and its single ampersands.
        QCOMPARE(fitted.toolTip, line);
    }
};

QTEST_MAIN(TestInfoWindows)
#include "tst_infowindows.moc"
