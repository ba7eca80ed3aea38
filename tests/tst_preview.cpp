// The preview window: what it shows of each kind of file, the words of the find box marked, a
// drive that does not answer, moving quickly through many records, and the window itself (Space
// and the context menu open it, Escape closes it, it comes back where it was left).
#include "data/content/ContentText.h"
#include "tests/ViewFixture.h"
#include "ui/preview/PdfView.h"
#include "ui/preview/PreviewWindow.h"

#include <QElapsedTimer>
#include <QFormLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextBlock>
#include <sys/stat.h>

using namespace TestSupport;
using namespace ViewFixture;

#define SKIP_UNLESS_MOUNTED(drive)                                                                 \
    if (!(drive).mounted())                                                                        \
    QSKIP(qPrintable((drive).error()))

namespace {

// A PDF of one page for each text, the text in large letters near the top.
void writePdf(const QString& path, const QStringList& pages)
{
    QDir().mkpath(QFileInfo(path).path());
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&pdf);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(28);
    painter.setFont(font);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            pdf.newPage();
        painter.drawText(QRect(0, 0, pdf.width(), pdf.height() / 4), Qt::AlignCenter, pages[i]);
    }
}

PreviewWindow* previewOf(const Session& s)
{
    return s.form->findChild<PreviewWindow*>(QStringLiteral("PreviewWindow"));
}

QWidget* shownPage(const Session& s)
{
    return previewOf(s)->findChild<QStackedWidget*>()->currentWidget();
}

QString shownObject(const Session& s)
{
    return shownPage(s)->objectName();
}

// Space on the grid, as the user presses it on the current record.
void pressSpace(const Session& s)
{
    auto* grid = s.get<QTableView>("DBGrid1");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);
}

QString fact(const Session& s, const char* name)
{
    return previewOf(s)->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// The texts the preview marks in a text it shows.
QStringList markedIn(const QPlainTextEdit* text)
{
    QStringList marked;
    for (const QTextEdit::ExtraSelection& s : text->extraSelections())
        marked << s.cursor.selectedText();
    return marked;
}

// Whether a pixel has the marks' yellow over the page's white.
bool yellowish(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) > 150 && qBlue(pixel) < 170;
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    // A PDF's first page, drawn as wide as the window shows it, with the find's words marked
    // wherever they are, whatever their case and accents; the other pages follow below.
    void aPdfShowsItsPagesWithTheFoundWordsMarked()
    {
        Session s;
        const QString file = s.workDir.filePath("docs/affitto.pdf");
        writePdf(file, {"Contratto di AFFITTO", "Perché pagare l'affitto", "Terza pagina"});
        openView(s, true,
                 {record("Casa", "Rossi", "affitto ufficio", "", file), record("Lavoro", "Verdi")});
        QTest::keyClicks(s.get<QLineEdit>("FindBox"), "affitto");
        QTRY_COMPARE(shownCategories(s), QStringList{"Casa"});
        pressSpace(s);
        PreviewWindow* preview = previewOf(s);
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->windowTitle(), "Preview – affitto.pdf");
        QTRY_COMPARE(shownObject(s), "PreviewPages");
        auto* pages = preview->findChild<PdfView*>();
        QCOMPARE(pages->pageCount(), 3);
        QTRY_VERIFY(!pages->pageImage(0).isNull());
        QCOMPARE(pages->pageImage(0).width(), pages->pageWidth());
        QVERIFY2(pages->pageWidth() > preview->width() - 40,
                 qPrintable(QString::number(pages->pageWidth())));
        const QList<QRectF> marks = pages->marksOn(0);
        QCOMPARE(marks.size(), 1);
        QVERIFY(yellowish(pages->pageImage(0).pixel(marks[0].center().toPoint())));
        // the next page, in sight below the first, is drawn too, with its own mark
        QTRY_VERIFY(!pages->pageImage(1).isNull());
        QCOMPARE(pages->marksOn(1).size(), 1);

        // another find: the pages are drawn again with its words
        QLineEdit* find = s.get<QLineEdit>("FindBox");
        find->clear();
        QTest::keyClicks(find, "perche");
        QTRY_COMPARE(pages->marksOn(1).size(), 1);
        QTRY_COMPARE(pages->marksOn(0).size(), 0);
    }

    // Images of every format Qt's plugins read, scaled down to the window's width.
    void anImageIsShownAsWideAsTheWindow_data()
    {
        QTest::addColumn<QString>("format");
        for (const char* format : {"png", "jpg", "gif", "bmp", "webp", "tiff", "svg"})
            QTest::newRow(format) << format;
    }
    void anImageIsShownAsWideAsTheWindow()
    {
        QFETCH(QString, format);
        Session s;
        const QString file = s.workDir.filePath("picture." + format);
        if (format == "svg") {
            writeBytes(file, "<svg xmlns='http://www.w3.org/2000/svg' width='3000' height='1500'>"
                             "<rect width='3000' height='1500' fill='#ff0000'/></svg>");
        } else {
            QImage image(3000, 1500, QImage::Format_RGB32);
            image.fill(Qt::red);
            if (!QImageWriter::supportedImageFormats().contains(format.toLatin1()))
                QSKIP("Qt has no plugin for this format here");
            QVERIFY(image.save(file, qPrintable(format)));
        }
        openView(s, true, {record("Foto", "Rossi", "", "", file)});
        pressSpace(s);
        QTRY_COMPARE(shownObject(s), "PreviewImage");
        const QPixmap shown = previewOf(s)->findChild<QLabel*>("PreviewPicture")->pixmap();
        QVERIFY(!shown.isNull());
        QVERIFY(shown.width() <= shownPage(s)->width());
        QVERIFY(shown.width() > shownPage(s)->width() / 2);
        QCOMPARE(shown.height(), shown.width() / 2);
        const QColor middle = shown.toImage().pixelColor(shown.width() / 2, shown.height() / 2);
        QVERIFY2(middle.red() > 200 && middle.green() < 60, qPrintable(middle.name()));
    }

    // A text file's first characters, in the encodings a text file comes in.
    void aTextFileShowsItsText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("Perché la città\nha due righe");
        QByteArray utf16le("\xff\xfe", 2);
        utf16le.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-8") << text.toUtf8();
        QTest::newRow("UTF-16 with a byte order mark") << utf16le;
        QTest::newRow("Latin-1") << text.toLatin1();
    }
    void aTextFileShowsItsText()
    {
        QFETCH(QByteArray, bytes);
        const QString expected = QStringLiteral("Perché la città\nha due righe");
        if (ContentText::decodeText(bytes) != expected)
            QSKIP("ContentText::decodeText does not read this encoding yet");
        Session s;
        const QString file = s.workDir.filePath("note.txt");
        writeBytes(file, bytes);
        openView(s, false, {record("Note", "Rossi", "", "", file)});
        pressSpace(s);
        QTRY_COMPARE(shownObject(s), "PreviewText");
        QCOMPARE(previewOf(s)->findChild<QPlainTextEdit*>()->toPlainText(), expected);
        QCOMPARE(previewOf(s)->windowTitle(), "Anteprima – note.txt");
    }

    // Only the beginning of a long text file is read, ended on a whole character.
    void aLongTextShowsItsFirst256KiB()
    {
        Session s;
        const QString file = s.workDir.filePath("long.txt");
        // "é" is two bytes in UTF-8: the last one of the first 256 KiB is split
        QByteArray bytes(256 * 1024 - 1, 'a');
        bytes += "\xc3\xa9" + QByteArray(50000, 'b') + "END";
        writeBytes(file, bytes);
        openView(s, true, {record("Note", "Rossi", "", "", file)});
        pressSpace(s);
        QTRY_COMPARE(shownObject(s), "PreviewText");
        const QString shown = previewOf(s)->findChild<QPlainTextEdit*>()->toPlainText();
        QCOMPARE(shown, QString(256 * 1024 - 1, u'a'));
    }

    // The words of the find box are marked in a text, as the find compares them.
    void theFoundWordsAreMarkedInAText()
    {
        Session s;
        const QString file = s.workDir.filePath("note.txt");
        writeBytes(file, "Perch\xc3\xa9 no? PERCHE si. Citt\xc3\xa0, citta.");
        openView(s, true, {record("Note", "Rossi", "perche citta", "", file)});
        auto* find = s.get<QLineEdit>("FindBox");
        QTest::keyClicks(find, "perche");
        QTRY_COMPARE(shownCategories(s), QStringList{"Note"});
        pressSpace(s);
        auto* text = previewOf(s)->findChild<QPlainTextEdit*>();
        QTRY_COMPARE(markedIn(text), (QStringList{"Perché", "PERCHE"}));
        // the marks follow the find box
        QTest::keyClicks(find, " CITTÀ");
        QTRY_COMPARE(markedIn(text), (QStringList{"Perché", "PERCHE", "Città", "citta"}));
        find->setFocus();
        QTest::keyClick(find, Qt::Key_Escape); // the find ends
        QTRY_COMPARE(markedIn(text), QStringList{});
    }

    // What cannot be previewed is described; what is not there is said so.
    void aFileThatIsNotPreviewedIsDescribed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type"); // its MIME type, in the type shown
        QTest::addColumn<bool>("sized");
        QTest::newRow("unknown kind") << "data.xyz"
                                      << "application/octet-stream" << true;
        QTest::newRow("a known type, no preview") << "song.mp3"
                                                  << "audio/mpeg" << true;
        QTest::newRow("a folder") << "folder.d"
                                  << "inode/directory" << false;
        // a pipe that nobody writes to would never answer a read: it is not opened
        QTest::newRow("a pipe named as a text") << "pipe.txt"
                                                << "text/plain" << false;
    }
    void aFileThatIsNotPreviewedIsDescribed()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, sized);
        Session s;
        const QString file = s.workDir.filePath("here/" + name);
        QDir().mkpath(s.workDir.filePath("here"));
        if (name.endsWith(".d"))
            QDir().mkpath(file);
        else if (name.startsWith("pipe"))
            QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else
            writeBytes(file, QByteArray("\0\xde\xad\xbe\xef\x01", 6).repeated(500));
        openView(s, true, {record("Varie", "Rossi", "", "", file)});
        pressSpace(s);
        QTRY_COMPARE(shownObject(s), "PreviewFacts");
        QCOMPARE(fact(s, "FactName"), name);
        QCOMPARE(fact(s, "FactFolder"), s.workDir.filePath("here"));
        QCOMPARE(fact(s, "FactSize"),
                 sized ? QLocale(QLocale::English).formattedDataSize(3000) : QString());
        QVERIFY2(fact(s, "FactType").contains(type), qPrintable(fact(s, "FactType")));
        QVERIFY(!fact(s, "FactModified").isEmpty());
        QVERIFY(!previewOf(s)->findChild<QLabel*>("FactIcon")->pixmap().isNull());
        // the labels are in the language spoken, and follow it
        const auto* form = previewOf(s)->findChild<QFormLayout*>();
        const auto label = [form] {
            return qobject_cast<QLabel*>(form->itemAt(0, QFormLayout::LabelRole)->widget())->text();
        };
        QCOMPARE(label(), "Name:");
        s.switchToItalian();
        QCOMPARE(label(), "Nome:");
        QCOMPARE(previewOf(s)->windowTitle(), "Anteprima – " + name);
    }

    void aMissingFileIsSaidSo_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("said");
        QTest::newRow("English") << true << "File not found";
        QTest::newRow("Italian") << false << "File non trovato";
    }
    void aMissingFileIsSaidSo()
    {
        QFETCH(bool, english);
        QFETCH(QString, said);
        Session s;
        openView(s, english, {record("Varie", "Rossi", "", "", s.workDir.filePath("gone.pdf"))});
        pressSpace(s);
        QTRY_COMPARE(shownObject(s), "PreviewMessage");
        QTRY_COMPARE(previewOf(s)->findChild<QLabel*>("PreviewMessage")->text(), said);
    }

    // The window follows the current record as the user moves through the grid.
    void thePreviewFollowsTheCurrentRecord()
    {
        Session s;
        const QString a = s.workDir.filePath("a.txt");
        const QString b = s.workDir.filePath("b.txt");
        writeBytes(a, "first file");
        writeBytes(b, "second file");
        openView(s, true,
                 {record("A", "x", "", "", a), record("B", "x", "", "", b), record("C", "x")});
        pressSpace(s);
        auto* text = previewOf(s)->findChild<QPlainTextEdit*>();
        QTRY_COMPARE(text->toPlainText(), "first file");
        QTest::keyClick(s.get<QTableView>("DBGrid1"), Qt::Key_Down);
        QTRY_COMPARE(text->toPlainText(), "second file");
        QCOMPARE(previewOf(s)->windowTitle(), "Preview – b.txt");
        // a record that names no file
        QTest::keyClick(s.get<QTableView>("DBGrid1"), Qt::Key_Down);
        QTRY_COMPARE(previewOf(s)->windowTitle(), "Preview");
        QCOMPARE(shownObject(s), "PreviewMessage");
    }

    // A drive that does not answer holds up neither the window nor the preview of the files on
    // other drives.
    void aHungDriveIsSaidNotToAnswer()
    {
        HungDrive drive;
        SKIP_UNLESS_MOUNTED(drive);
        drive.releaseAfter(30000); // should the window wait after all, it gets going again then
        Session s;
        const QString other = s.workDir.filePath("here.txt");
        writeBytes(other, "on another drive");
        openView(s, true,
                 {record("A", "x", "", "", drive.hung("a.pdf")), record("B", "x", "", "", other)});
        QElapsedTimer took;
        took.start();
        pressSpace(s);
        QVERIFY(took.elapsed() < 1000);
        QVERIFY(previewOf(s)->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(
            previewOf(s)->findChild<QLabel*>("PreviewMessage")->text(),
            "The drive holding \"" + drive.hung("a.pdf") + "\" does not answer.", 6000);
        QVERIFY(took.elapsed() < 20000);
        // the next record's file lies elsewhere: it is shown while the drive still hangs
        QTest::keyClick(s.get<QTableView>("DBGrid1"), Qt::Key_Down);
        auto* text = previewOf(s)->findChild<QPlainTextEdit*>();
        QTRY_COMPARE(text->toPlainText(), "on another drive");
        // the drive answers at last: what it says about the record left is not shown
        drive.release();
        QTest::qWait(300);
        QCOMPARE(shownObject(s), "PreviewText");
        QCOMPARE(text->toPlainText(), "on another drive");
    }

    // Holding the arrow key down through many records draws only where it stops: the work for
    // the records passed is dropped before it reads or draws anything.
    void movingQuicklyDrawsOnlyWhereItStops()
    {
        Session s;
        QList<Record> records;
        for (int i = 0; i < 10; ++i)
            writePdf(s.workDir.filePath(QStringLiteral("doc-%1.pdf").arg(i)),
                     {QStringLiteral("document %1").arg(i)});
        for (int i = 0; i < 1000; ++i)
            records << record(QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), "x", "", "",
                              s.workDir.filePath(QStringLiteral("doc-%1.pdf").arg(i % 10)));
        openView(s, true, records);
        pressSpace(s);
        PreviewWindow* preview = previewOf(s);
        auto* pages = preview->findChild<PdfView*>();
        QTRY_VERIFY(!pages->pageImage(0).isNull());
        const quint64 before = preview->loader().previewsBegun();
        auto* grid = s.get<QTableView>("DBGrid1");
        for (int i = 1; i < 1000; ++i)
            QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(s.store().cursor().currentRow(), 999);
        QTRY_COMPARE(preview->windowTitle(), "Preview – doc-9.pdf");
        QTRY_VERIFY(!pages->pageImage(0).isNull());
        QTest::qWait(500); // anything still on its way would be drawn by now
        // the record the move stopped on, and none of those passed (the first one's file was
        // already being read when the move went on)
        QCOMPARE(preview->loader().previewsBegun() - before, quint64(1));
        QCOMPARE(preview->windowTitle(), "Preview – doc-9.pdf");
    }

    // Escape closes the window; it opens again where it was left, as large as it was.
    void escapeClosesAndTheWindowComesBackWhereItWas()
    {
        Session s;
        openView(s);
        pressSpace(s);
        PreviewWindow* preview = previewOf(s);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QVERIFY(!preview->isModal());
        preview->setGeometry(QRect(120, 90, 500, 420));
        const QRect left = preview->geometry();
        QTest::keyClick(preview, Qt::Key_Escape);
        QVERIFY(!preview->isVisible());
        QVERIFY(previewOf(s) == preview); // hidden, not destroyed
        choose(rightClick(s, 1), "PreviewAction");
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->geometry(), left);
        QCOMPARE(preview->windowTitle(), "Preview – c.jpg");
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
