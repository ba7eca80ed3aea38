#include "FakeDesktop.h"
#include "InfoParts.h"
#include "InfoWindows.h"
#include "Widgets.h"

#include <QApplication>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

// The four information windows: how they are built, how OK closes them, and the author
// window's language and mail link.
class TestInfoWindows : public QObject {
    Q_OBJECT

    FakeDesktop m_desktop;
    InfoWindows m_windows;

    QDialog* window(const QString& name) const
    {
        for (QDialog* w :
             std::initializer_list<QDialog*>{m_windows.autore.get(), m_windows.infoSw.get(),
                                             m_windows.form4.get(), m_windows.form5.get()})
            if (w->objectName() == name)
                return w;
        qFatal("no window %s", qPrintable(name));
    }
    template <typename T> static T* child(QWidget* parent, const char* name)
    {
        T* w = parent->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s in %s", name, qPrintable(parent->objectName()));
        return w;
    }
    static QStringList lines(QDialog* w)
    {
        return child<QPlainTextEdit>(w, "Memo1")->toPlainText().split(QLatin1Char('\n'));
    }

private slots:
    void initTestCase() { m_windows = createInfoWindows(m_desktop); }

    void windowsAreBuiltAsDescribed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("ok");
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
        QDialog* w = window(name);
        QVERIFY(w->isWindow());
        QVERIFY(!w->parentWidget());
        QVERIFY(!w->isVisible());
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->size(), size);
        QVERIFY(w->windowFlags().testFlags(Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                           Qt::WindowCloseButtonHint));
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
        w->resize(size);
    }

    void textBoxesAreReadOnlyWithBothScrollBars_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("guide") << "Form4" << QRect(8, 8, 769, 358);
        QTest::newRow("guida") << "Form5" << QRect(8, 8, 769, 358);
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
            return line.size() > 1 && line[0].isDigit() && line[1] == '.' ? line.left(2) : "";
        };
        for (int i = 0; i < 30; ++i) {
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
        QCOMPARE(terms.count(InfoParts::AuthorName), 2);
        QVERIFY(terms.contains("Tutti i diritti riservati"));
        QVERIFY(terms.contains("All rights reserved"));
        QVERIFY(!terms.contains(QLatin1Char('%')));
    }

    void okClosesTheRunningWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("byKey");
        for (const char* name : {"Form4", "Form5", "FrmAutore", "FrmInfoSw"}) {
            QTest::addRow("%s click", name) << name << false;
            QTest::addRow("%s Enter", name) << name << true;
        }
    }
    void okClosesTheRunningWindow()
    {
        QFETCH(QString, name);
        QFETCH(bool, byKey);
        QDialog* w = window(name);
        QTimer::singleShot(0, w, [w, byKey] {
            if (byKey)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                                Qt::Key_Return);
            else
                QTest::mouseClick(child<QPushButton>(w, "OKButton"), Qt::LeftButton);
        });
        QTimer wayOut; // should OK do nothing, the test fails instead of hanging
        wayOut.setSingleShot(true);
        connect(&wayOut, &QTimer::timeout, w, &QDialog::reject);
        wayOut.start(5000);
        QCOMPARE(w->exec(), int(QDialog::Accepted));
        QVERIFY(!w->isVisible());
    }

    void authorWindowFollowsTheLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("rights");
        QTest::newRow("italian") << false << "Inviami un'e-mail"
                                 << "Tutti i diritti riservati";
        QTest::newRow("english") << true << "Send me an e-mail"
                                 << "All rights reserved";
    }
    void authorWindowFollowsTheLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, link);
        QFETCH(QString, rights);
        TFrmAutore& w = *m_windows.autore;
        w.setLanguage(!english);
        w.setLanguage(english);
        QCOMPARE(w.Label3->text(), link);
        QVERIFY(w.Label2->text().contains(rights));
        QCOMPARE(w.Label1->text(), QString(InfoParts::AuthorName));
        QCOMPARE(w.Panel1->geometry(), QRect(72, 19, 233, 150));
        const QList<std::pair<CaptionLabel*, QPoint>> labels{
            {w.Label1, {16, 24}}, {w.Label2, {16, 55}}, {w.Label3, {16, 88}}};
        for (const auto& [label, pos] : labels) {
            QCOMPARE(label->parentWidget(), w.Panel1);
            QCOMPARE(label->pos(), pos);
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
        m_desktop.opened.clear();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.Label3, Qt::LeftButton);
        w.hide();
        QCOMPARE(m_desktop.opened, QStringList{QString("mailto:") + InfoParts::AuthorMail});
    }
};

QTEST_MAIN(TestInfoWindows)
#include "tst_infowindows.moc"
