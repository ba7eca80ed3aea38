#include "bench/ContentCorpus.h"
#include "data/content/ContentText.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace TestSupport;
using ContentText::Kind;
namespace Corpus = ContentCorpus;

using Writer = std::function<bool(const QString&, const QStringList&)>;
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Kind)

namespace {

// Known words in every document of the table: accents, a character of Windows-1252 outside
// Latin-1 (€) and one outside Windows-1252 (ő); a tab and a line break inside a paragraph. Twelve
// paragraphs, so that slide 10 sorts after slide 9.
const QStringList Paragraphs = {
    QStringLiteral("Relazione annuale sul mutuo ipotecario"),
    QStringLiteral("città perché più"),
    QStringLiteral("Erdős pagò 30 €"),
    QStringLiteral("seconda\triga\ncon capoverso"),
    QStringLiteral("capitolo quattro"),
    QStringLiteral("capitolo cinque"),
    QStringLiteral("capitolo sei"),
    QStringLiteral("capitolo sette"),
    QStringLiteral("capitolo otto"),
    QStringLiteral("capitolo nove"),
    QStringLiteral("capitolo dieci"),
    QStringLiteral("capitolo undici"),
};

QStringList wordsOf(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// Whether `words` holds `wanted` in that order (others may come between).
bool inOrder(const QStringList& words, const QStringList& wanted)
{
    qsizetype at = 0;
    for (const QString& word : words)
        if (at < wanted.size() && word == wanted[at])
            ++at;
    return at == wanted.size();
}

// Counts what Qt's message handler is given while it lives (poppler reports through qDebug).
class MessageCounter {
public:
    MessageCounter()
    {
        s_count = 0;
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) {
                ++s_count;
                fprintf(stderr, "message: %s\n", qPrintable(message));
            });
    }
    ~MessageCounter() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    static inline std::atomic<int> s_count = 0;
    QtMessageHandler m_previous;
};

QString textOf(const QString& path)
{
    return ContentText::extract(readBytes(path), ContentText::kindOf(path));
}

} // namespace

class TestContentText : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void kindOf_data();
    void kindOf();
    void formats_data();
    void formats();
    void strictOfficeXml();
    void imageOnlyPdfHasNoWords();
    void damaged_data();
    void damaged();
    void zipBombStopsAtTheCap();
    void decodeText_data();
    void decodeText();
    void htmlLoadsNothingItRefersTo();
    void pdfsOnSeveralThreads();
};

void TestContentText::kindOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("pdf, case ignored") << "/doc/Scan.PDF" << Kind::Pdf;
    QTest::newRow("odp") << "slides.odp" << Kind::OpenDocument;
    QTest::newRow("docx") << "C:\\Lettere\\lettera.Docx" << Kind::OfficeXml;
    QTest::newRow("markdown") << "README.md" << Kind::PlainText;
    QTest::newRow("source code") << "main.cpp" << Kind::PlainText;
    QTest::newRow("htm") << "pagina.htm" << Kind::Html;
    QTest::newRow("rtf") << "nota.rtf" << Kind::Rtf;
    QTest::newRow("old Word") << "vecchio.doc" << Kind::None;
    QTest::newRow("last suffix counts") << "archivio.txt.gz" << Kind::None;
    QTest::newRow("no suffix") << "Makefile" << Kind::None;
    QTest::newRow("hidden file") << ".bashrc" << Kind::None;
}

void TestContentText::kindOf()
{
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    QCOMPARE(ContentText::kindOf(name), kind);
}

void TestContentText::formats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Writer>("write");
    // whether the words come in the document's order
    QTest::addColumn<bool>("ordered");
    // words that the file holds outside its text
    QTest::addColumn<QStringList>("absent");

    const Writer pdf = [](const QString& p, const QStringList& paragraphs) {
        QStringList pages; // three paragraphs to a page
        for (qsizetype i = 0; i < paragraphs.size(); i += 3)
            pages << paragraphs.mid(i, 3).join(u'\n');
        return Corpus::writePdf(p, pages);
    };
    const Writer html = [](const QString& p, const QStringList& paragraphs) {
        return Corpus::writeHtml(p, QStringLiteral("Titolo è"), paragraphs);
    };
    const Writer text = [](const QString& p, const QStringList& paragraphs) {
        return Corpus::writeText(p, paragraphs.join(u'\n'), Corpus::Encoding::Utf8);
    };
    const QStringList none;
    QTest::newRow("pdf") << "a.pdf" << pdf << true << none;
    QTest::newRow("docx") << "a.docx" << Writer(Corpus::writeDocx) << true << none;
    // shared strings first, then the cells' own strings; the cells' numbers are no text
    QTest::newRow("xlsx") << "a.xlsx" << Writer(Corpus::writeXlsx) << false
                          << QStringList{QStringLiteral("11")};
    QTest::newRow("pptx") << "a.pptx" << Writer(Corpus::writePptx) << true << none;
    QTest::newRow("odt") << "a.odt" << Writer(Corpus::writeOdt) << true << none;
    QTest::newRow("ods") << "a.ods" << Writer(Corpus::writeOds) << true
                         << QStringList{QStringLiteral("11")};
    QTest::newRow("odp") << "a.odp" << Writer(Corpus::writeOdp) << true << none;
    QTest::newRow("html") << "a.html" << html << true
                          << QStringList{QLatin1String(Corpus::HtmlScriptWord),
                                         QStringLiteral("styleword")};
    QTest::newRow("rtf") << "a.rtf" << Writer(Corpus::writeRtf) << true
                         << QStringList{QLatin1String(Corpus::RtfHiddenWord),
                                        QStringLiteral("Arial")};
    QTest::newRow("text") << "a.txt" << text << true << none;
}

// Every known word comes out whole, accented ones too, though the office documents split the
// first long word of each paragraph across two runs of different formatting.
void TestContentText::formats()
{
    QFETCH(QString, name);
    QFETCH(Writer, write);
    QFETCH(bool, ordered);
    QFETCH(QStringList, absent);
    QVERIFY(write(path(name), Paragraphs));

    const QStringList words = wordsOf(textOf(path(name)));
    const QStringList wanted = wordsOf(Paragraphs.join(u' '));
    for (const QString& word : wanted)
        QVERIFY2(words.contains(word),
                 qPrintable(word + QStringLiteral(" not in: ") + words.join(u' ')));
    if (ordered)
        QVERIFY2(inOrder(words, wanted), qPrintable(words.join(u' ')));
    for (const QString& word : absent)
        QVERIFY2(!words.contains(word), qPrintable(word));
}

// Word's "Strict Open XML" has namespaces of its own.
void TestContentText::strictOfficeXml()
{
    const QByteArray document =
        "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:body>"
        "<w:p><w:r><w:t>rigo</w:t></w:r><w:r><w:t>roso</w:t></w:r></w:p><w:p><w:r><w:t>due"
        "</w:t></w:r></w:p></w:body></w:document>";
    QVERIFY(Corpus::writePackage(path("strict.docx"),
                                 {{QStringLiteral("word/document.xml"), document}}));
    QCOMPARE(textOf(path("strict.docx")), QStringLiteral("rigoroso\ndue"));
}

void TestContentText::imageOnlyPdfHasNoWords()
{
    QVERIFY(Corpus::writeImagePdf(path("scan.pdf")));
    MessageCounter messages;
    QCOMPARE(textOf(path("scan.pdf")), QString());
    QCOMPARE(messages.count(), 0);
}

void TestContentText::damaged_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    // whether nothing at all may come out (a file cut short may still give its first words)
    QTest::addColumn<bool>("empty");

    QVERIFY(
        Corpus::writePdf(path("whole.pdf"), {QStringLiteral("prima"), QStringLiteral("seconda")}));
    QVERIFY(Corpus::writeDocx(path("whole.docx"), Paragraphs));
    QVERIFY(Corpus::writeOdt(path("whole.odt"), Paragraphs));
    const QByteArray pdf = readBytes(path("whole.pdf"));
    const QByteArray docx = readBytes(path("whole.docx"));
    const QByteArray odt = readBytes(path("whole.odt"));
    QByteArray garbage(64 * 1024, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + i / 13) & 0xFF);
    // a PDF whose page content stream is cut into by garbage
    QByteArray spoiled = pdf;
    spoiled.replace(spoiled.size() / 3, 2000, garbage.left(2000));

    const QList<std::pair<Kind, const char*>> kinds = {
        {Kind::Pdf, "pdf"},   {Kind::OpenDocument, "odf"}, {Kind::OfficeXml, "office"},
        {Kind::Html, "html"}, {Kind::Rtf, "rtf"},          {Kind::PlainText, "text"}};
    for (const auto& [kind, name] : kinds) {
        QTest::addRow("%s, empty", name) << kind << QByteArray() << true;
        // (for text and HTML, garbage is some 8-bit text)
        if (kind != Kind::PlainText && kind != Kind::Html)
            QTest::addRow("%s, garbage", name) << kind << garbage << true;
    }
    QTest::newRow("pdf header, then garbage") << Kind::Pdf << "%PDF-1.4\n" + garbage << true;
    QTest::newRow("pdf cut in half") << Kind::Pdf << pdf.left(pdf.size() / 2) << false;
    QTest::newRow("pdf with garbage inside") << Kind::Pdf << spoiled << false;
    QTest::newRow("docx cut in half") << Kind::OfficeXml << docx.left(docx.size() / 2) << true;
    QTest::newRow("odt cut in half") << Kind::OpenDocument << odt.left(odt.size() / 2) << true;
    QTest::newRow("docx read as odt") << Kind::OpenDocument << docx << true;
    QTest::newRow("pdf read as docx") << Kind::OfficeXml << pdf << true;
    QTest::newRow("rtf, unclosed groups and escapes")
        << Kind::Rtf << QByteArray("{\\rtf1{{{{\\'") << true;
    // a sign where a hex digit belongs (found by the fuzzer: read before the code page's table)
    QTest::newRow("rtf, \\'-e") << Kind::Rtf << QByteArray("{\\rtf1{\\info x}\\'-e6") << false;
    QTest::newRow("html, unclosed tags") << Kind::Html << QByteArray("<p><b><i><script>x") << true;
}

// Damaged or mistaken files give empty text (or what could be read), say nothing, and do not
// crash (the sanitizer build watches the reading too).
void TestContentText::damaged()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, empty);
    MessageCounter messages;
    const QString text = ContentText::extract(bytes, kind);
    if (empty)
        QCOMPARE(text, QString());
    QCOMPARE(messages.count(), 0);
}

// A small file whose content.xml inflates past the cap: the words before it come out, the ones
// past it are never reached.
void TestContentText::zipBombStopsAtTheCap()
{
    QByteArray content =
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:"
        "xmlns:office:1.0\" xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:"
        "text:1.0\"><office:body><office:text><text:p>primaparola</text:p><text:p>";
    content += QByteArray(ContentText::MaxPartBytes, ' ');
    content += "ultimaparola</text:p></office:text></office:body></office:document-content>";
    QVERIFY(Corpus::writePackage(
        path("bomb.odt"),
        {{QStringLiteral("mimetype"), QByteArrayLiteral("application/vnd.oasis.opendocument.text")},
         {QStringLiteral("content.xml"), content}}));
    content.clear();
    QVERIFY(QFileInfo(path("bomb.odt")).size() < ContentText::MaxPartBytes / 100);

    const QStringList words = wordsOf(textOf(path("bomb.odt")));
    QCOMPARE(words, QStringList{QStringLiteral("primaparola")});
}

void TestContentText::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString italian = QStringLiteral("Perché la città è più bella");
    const auto written = [&](Corpus::Encoding encoding) {
        const QString file = path("encoded.txt");
        if (!Corpus::writeText(file, italian, encoding))
            qFatal("cannot write %s", qPrintable(file));
        return readBytes(file);
    };
    QTest::newRow("UTF-8") << written(Corpus::Encoding::Utf8) << italian;
    QTest::newRow("UTF-8, byte order mark") << written(Corpus::Encoding::Utf8Bom) << italian;
    QTest::newRow("UTF-16 LE, byte order mark") << written(Corpus::Encoding::Utf16LeBom) << italian;
    QTest::newRow("UTF-16 BE, byte order mark") << written(Corpus::Encoding::Utf16BeBom) << italian;
    QTest::newRow("Latin-1") << written(Corpus::Encoding::Latin1) << italian;
    // not UTF-8: Windows-1252, whose 0x80-0x9F are printable (€, quotes)
    QTest::newRow("Windows-1252") << QByteArray("\x80 \x93virgolette\x94 caff\xe8")
                                  << QStringLiteral("€ “virgolette” caffè");
    QTest::newRow("ASCII") << QByteArray("plain words") << QStringLiteral("plain words");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestContentText::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(ContentText::decodeText(bytes), text);
}

// A page's style sheet or picture on a drive that does not answer (here a FIFO nobody writes)
// must not keep the reading waiting: nothing a page refers to is loaded.
void TestContentText::htmlLoadsNothingItRefersTo()
{
    const QString fifo = path("hung.css");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray url = QUrl::fromLocalFile(fifo).toEncoded();
    const QByteArray page = "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" + url +
                            "\"></head><body><p>testo <img src=\"" + url +
                            "\"> visibile</p></body></html>";
    std::atomic<bool> done = false;
    QString text;
    std::thread reading([&] {
        text = ContentText::extract(page, Kind::Html);
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 10000);
    if (!finished) { // let the reading go: open the FIFO's other end, then close it
        QFile writer(fifo);
        writer.open(QIODevice::WriteOnly);
    }
    reading.join();
    QVERIFY2(finished, "the page's reading waited for a file it refers to");
    QCOMPARE(wordsOf(text), (QStringList{QStringLiteral("testo"), QStringLiteral("visibile")}));
}

// Poppler may read different documents on different threads at once (the index reads files on
// worker threads while the preview shows one): each gives the same text as when read alone.
void TestContentText::pdfsOnSeveralThreads()
{
    QList<QByteArray> documents;
    QStringList alone;
    for (int i = 0; i < 6; ++i) {
        const QString file = path(QStringLiteral("thread%1.pdf").arg(i));
        QVERIFY(Corpus::writePdf(file, {QStringLiteral("documento %1 pagina uno").arg(i),
                                        QStringLiteral("pagina due\nriga %1").arg(i)}));
        documents << readBytes(file);
        alone << ContentText::extract(documents.back(), Kind::Pdf);
        QVERIFY(alone.back().contains(QStringLiteral("documento %1").arg(i)));
    }
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const int i = (t + round) % documents.size();
                if (ContentText::extract(documents[i], Kind::Pdf) != alone[i])
                    ++mismatches;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(mismatches.load(), 0);
}

QTEST_MAIN(TestContentText)
#include "tst_contenttext.moc"
