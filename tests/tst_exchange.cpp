// Exchanging records with other programs: exporting the records in view to a CSV file and
// importing the records of one.
#include "data/exchange/CsvImport.h"
#include "tests/Session.h"
#include "ui/exchange/CsvExchange.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace TestSupport;

namespace {

// The five column names in the order an export writes them, each line ended by CR LF; imports
// below also start from it, so a file built on it has one value per column in this order.
const QByteArray Header = "Categoria,Destinatario,Oggetto,Note,File\r\n";

CsvExchange* exchange(const Session& s)
{
    return s.get<CsvExchange>("CsvExchange");
}

// Runs an exchange asked for, as the event loop does once the request's own event is over.
void runAsked(const Session& s)
{
    // Only queued calls posted to the exchange object are delivered here. The exchange runs its
    // request this way instead of inside the call that asked for it, so each helper must run this
    // step before it looks at any result.
    QCoreApplication::sendPostedEvents(exchange(s), QEvent::MetaCall);
}

// Queues the save dialog's answer before the request is made, because the fake desktop hands out
// queued answers in order as dialogs come up. The export itself only happens in runAsked.
void exportTo(Session& s, const QString& path)
{
    s.desktop.saveAnswers.enqueue(path);
    exchange(s)->exportRecords();
    runAsked(s);
}

// Three steps in a fixed order: the file dialog's answer, then the answer to the confirmation
// question (yes unless agree is false), then the request. A refused file raises no question, so
// its queued answer is simply left unused.
void importFrom(Session& s, const QString& path, bool agree = true)
{
    s.desktop.fileAnswers.enqueue(path);
    s.desktop.confirmAnswers.enqueue(agree);
    exchange(s)->importRecords();
    runAsked(s);
}

// Every value of the records in view, in order.
QList<Record> inView(const RecordStore& store)
{
    // Records are read through the view, so they come in the view's order and only rows the
    // current find or filter shows are included. For each row, every field from 0 to FieldCount -
    // 1 is read.
    QList<Record> records;
    for (int row = 0; row < store.view().count(); ++row) {
        Record r;
        for (int f = 0; f < FieldCount; ++f)
            r[f] = store.view().value(row, Field(f));
        records << r;
    }
    return records;
}

// What a user can see of the catalogue and the lists: to show that something changed nothing.
struct Snapshot {
    // The catalogue database's raw bytes. Any write to it, even one that was rolled back, can show
    // up as a difference here.
    QByteArray catalogue;
    // "ctg" and "dst" are relative paths, read from the current directory. The list test further
    // down reports "ctg" as s.workDir.filePath("ctg").
    QByteArray categories;
    QByteArray addressees;
    QList<Record> shown;
    static Snapshot of(const Session& s)
    {
        // Reads the database file, both list files and the records in view at this moment. Taking
        // a snapshot before and after an action proves the action changed none of them.
        return {readBytes(s.db()), readBytes("ctg"), readBytes("dst"), inView(s.store())};
    }
    // The defaulted comparison compares the members one by one, so the view must show the same
    // records in the same order.
    bool operator==(const Snapshot&) const = default;
};

// The labels of the progress windows made so far, in order.
QStringList progressLabels(const Session& s)
{
    QStringList labels;
    for (const auto& shown : s.desktop.progresses)
        labels << shown->details.label;
    return labels;
}

// The grid's context menu on a row, opened as a right click on it opens it.
QMenu* menuOnRow(const Session& s, int row)
{
    auto* grid = s.get<QTableView>("DBGrid1");
    // The centre of the cell in column 1 of the row is a point that lies inside that row.
    const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
    // The left click first makes the row current, as a real right click would. The menu then opens
    // on the selected record.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    // The event is built with its position relative to the viewport and also in global
    // coordinates, matching the event a real right button press would deliver.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    // Returns null if the event did not pop up a menu. chooseFromMenu checks for that first.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Clicks an item of an open menu, then lets the event loop run what the item asked for. The menu
// closes itself on the click and is deleted afterwards; deleted during its own click (by events
// processed by the work the click started), its code would go on in freed memory.
void chooseFromMenu(const Session& s, QMenu* menu, const char* item)
{
    QVERIFY(menu);
    // The action is looked up by its object name, so the test does not depend on the language of
    // its text.
    auto* action = menu->findChild<QAction*>(QString::fromLatin1(item));
    QVERIFY(action);
    // The lambda holds references to local variables. Because it is connected with watch as its
    // context, the connection is dropped when watch goes out of scope at the end of this function,
    // so a later deletion of the menu cannot write through those references.
    QObject watch;
    bool clicking = true;
    bool deletedInClick = false;
    // deletedInClick becomes true only if the menu is destroyed while clicking is still true, that
    // is, during mouseClick.
    QObject::connect(menu, &QObject::destroyed, &watch, [&] { deletedInClick = clicking; });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    // Set false before runAsked, so that the menu being deleted by the queued work itself does not
    // count as a deletion during the click.
    clicking = false;
    QVERIFY2(!deletedInClick, "the menu was deleted while its click was being handled");
    // The click only asks for the work, so it still has to be run here, after the click has
    // finished.
    runAsked(s);
}

// Uses the view screen after long work: a click on the grid, keys there, the navigator, and one
// more import through the menu.
void goOnUsing(Session& s)
{
    auto* grid = s.get<QTableView>("DBGrid1");
    // The checks below move to rows 1 and 2 and then to the last row, so at least three rows are
    // needed for every move to land on a different row.
    const int rows = s.store().view().count();
    QVERIFY(rows >= 3);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 1)).center());
    QCOMPARE(s.store().cursor().currentRow(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(s.store().cursor().currentRow(), 2);
    // Ctrl+End in a table view moves to the last row. With 100003 rows, for example, currentRow
    // must become 100002.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(s.store().cursor().currentRow(), rows - 1);
    s.click("First");
    QCOMPARE(s.store().cursor().currentRow(), 0);
    s.click("Next");
    QCOMPARE(s.store().cursor().currentRow(), 1);
    // The edit field must follow the navigator. After First and then Next it shows the File value
    // of row 1.
    QCOMPARE(s.get<QLineEdit>("DBEdit6")->text(), s.store().view().value(1, Field::File));

    const QString more = s.workDir.filePath("more.csv");
    // Two new records in a new category "Zeta". This shows that a second import still stores
    // records and grows the list after long work, or after work that was cancelled.
    writeBytes(more, Header + "Zeta,Rossi,,,/z/1\r\nZeta,Rossi,,,/z/2\r\n");
    s.desktop.fileAnswers.enqueue(more);
    s.desktop.confirmAnswers.enqueue(true);
    const int total = s.store().view().totalCount();
    chooseFromMenu(s, menuOnRow(s, 0), "ImportAction");
    // Exactly one box must appear: the confirmation question. No error box is expected.
    QCOMPARE(s.desktop.takeBoxes().size(), 1); // the question
    QCOMPARE(s.store().view().totalCount(), total + 2);
    // filesIn is sliced from the old total onwards, so the check holds only if the two records are
    // stored after every record that was already there, in the order of the file.
    QCOMPARE(filesIn(s.db()).mid(total), QStringList({"/z/1", "/z/2"}));
    // "Zeta" must have a line of its own somewhere after the first line, which means it was added
    // to a list that already held names.
    QVERIFY(readBytes("ctg").contains("\r\nZeta\r\n"));
}

// Opens a pipe for writing after a while, should the test still run then: a reader that opened
// it, waiting for a writer, then reads an empty file and fails the test instead of hanging it.
class PipeRescue final {
public:
    explicit PipeRescue(const QString& path)
        : m_thread([this, name = QFile::encodeName(path)] {
              std::unique_lock lock(m_mutex);
              // Waits up to 30 seconds. Because of the predicate, a destructor that ran before the
              // wait started, or a spurious wakeup, is handled correctly, and the thread returns
              // without touching the pipe.
              if (m_over.wait_for(lock, std::chrono::seconds(30), [this] { return m_done; }))
                  return;
              // O_NONBLOCK means the open call never waits. If a reader is blocked on the pipe,
              // the open succeeds and the immediate close gives that reader end of file. If there
              // is no reader, the open fails and nothing is done.
              if (const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                  ::close(fd);
          })
    {
    }
    // Sets m_done under the lock, then wakes the thread and joins it. A test that ends quickly
    // therefore never waits out the 30 seconds.
    ~PipeRescue()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_over.notify_one();
        m_thread.join();
    }
    PipeRescue(const PipeRescue&) = delete;
    PipeRescue& operator=(const PipeRescue&) = delete;

private:
    // The order of the members matters: m_thread is declared last, so the mutex, the condition
    // variable and m_done are constructed before the thread starts using them, and they are
    // destroyed only after the destructor has joined it.
    std::mutex m_mutex;
    std::condition_variable m_over;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

class TestExchange : public QObject {
    Q_OBJECT

private slots:
    // The dialog tests expect the default export file to be named Fascicolario.csv, beside the
    // program.
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    void anExportHoldsTheRecordsInViewAsCsv_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QByteArray>("bytes");
        // An empty Oggetto gives an empty field. A Note holding quotes is written in quotes, with
        // each inner quote doubled.
        const QByteArray lavoro = "Lavoro,Bianchi,,\"say \"\"hi\"\"\",/w/b.pdf\r\n";
        // A comma in the subject and a line break in the note both lead to quoting. The LF inside
        // the note is kept as it is and is not turned into CR LF.
        const QByteArray musica = "Musica,Rossi,\"concerto, live\",\"two\nlines\",/m/a.mp3\r\n";
        // Non-ASCII text is written as UTF-8 without a byte-order mark. A blank inside the path
        // does not lead to quoting, while the CR LF inside the note does.
        const QByteArray citta = "Città,Ñandú,perché,\"a\r\nb\",/c/d e.txt\r\n";
        // With no find active, the rows come out in category order: Città, Lavoro, Musica, not the
        // order they were written to the catalogue.
        QTest::newRow("every record, in category order") << "" << Header + citta + lavoro + musica;
        // The find matches "Rossi" regardless of case, so only the Musica record is exported.
        QTest::newRow("those a find shows") << "rossi" << Header + musica;
        // If no record is in view, the file still gets the header line.
        QTest::newRow("none") << "nowhere" << Header;
    }
    void anExportHoldsTheRecordsInViewAsCsv()
    {
        QFETCH(QString, find);
        QFETCH(QByteArray, bytes);
        Session s;
        // Written out of category order on purpose, so that the expected bytes show the export
        // follows the view's sorting.
        writeCatalogue(s.db(),
                       {record("Musica", "Rossi", "concerto, live", "two\nlines", "/m/a.mp3"),
                        record("Lavoro", "Bianchi", "", "say \"hi\"", "/w/b.pdf"),
                        record("Città", "Ñandú", "perché", "a\r\nb", "/c/d e.txt")});
        s.start();
        // No waitForFind here: the export must take the find's result into account even if the
        // search has not finished.
        s.store().view().setFindText(find); // still searching when the export starts
        const QString target = s.workDir.filePath("out.csv");
        // The file already exists, so the export must replace its contents rather than append to
        // them.
        writeBytes(target, "what was there");

        exportTo(s, target);

        // An export that succeeds shows no box at all, neither a question nor a message.
        QCOMPARE(s.desktop.takeBoxes().size(), 0);
        QCOMPARE(readBytes(target), bytes);
        // Only the two lists and the export are left in the work folder, so no temporary or backup
        // file is left next to the target.
        QCOMPARE(entriesIn(s.workDir.path()), QStringList({"ctg", "dst", "out.csv"}));
        // the dialog starts beside the catalogue, then where the last file went
        exportTo(s, target);
        // The first dialog starts at Fascicolario.csv in the program's folder. The second starts
        // at the file the first export wrote.
        QCOMPARE(s.desktop.dialogStarts,
                 QStringList({s.exeDir.filePath("Fascicolario.csv"), target}));
    }

    void exportedRecordsImportAsTheyWere()
    {
        // 13 characters for the folder part, 183 'p's and 4 for ".pdf" make a path of exactly 200
        // characters, one that holds both a comma and quotes.
        const QString longPath = "/dati/a, \"b\"/" + QString(200 - 13 - 4, u'p') + ".pdf";
        QCOMPARE(longPath.size(), 200);
        const QList<Record> records{
            record("Musica", "Rossi", "concerto, \"live\"",
                   "first line\nsecond, with a comma\n\"quoted\" third\n", "/music/a.mp3"),
            record("Città", "Ñandú Åsa", "perché 😀", "  indented\r\nwindows line", longPath),
            record("Lavoro", "Bianchi", "", "", "/work/b.pdf"),
            record("Musica", "Bianchi", "", "\"", "/music/b.mp3"),
            record("città", "x", "", ",", "/c"),
            record("Lavoro", "Verdi", "", "\tcolumns\tby tabs\n", "/work/c.pdf"),
        };
        Session from;
        writeCatalogue(from.db(), records);
        from.start();
        const QString csv = from.workDir.filePath("records.csv");
        exportTo(from, csv);
        // The records are taken in view order, which is the order the export writes them, not the
        // order given in records.
        const QList<Record> exported = inView(from.store());

        // lists that hold the names as they are written (a new name would be capitalised)
        Session into("Città\r\ncittà\r\nLavoro\r\nMusica\r\n",
                     "Bianchi\r\nRossi\r\nVerdi\r\nx\r\nÑandú Åsa\r\n");
        // Both lists already hold every name, written exactly as in the file, so the import adds
        // no new names and does not change the capitalisation of, for example, "città" or "x".
        into.start();
        // importFrom answers yes to the question. The question comes up even though no new names
        // are added.
        importFrom(into, csv);

        QCOMPARE(into.desktop.takeBoxes().size(), 1); // the question
        QCOMPARE(inView(into.store()), exported);
        // The stored order must be the file's order, not the category order the view applies. Here
        // the two happen to match.
        QCOMPARE(readCatalogue(into.db()), exported); // stored in the order of the file
        // and exported again, byte for byte the same
        exportTo(into, into.workDir.filePath("again.csv"));
        // The round trip must be exact: quoting, line ends inside values, the 200-character path
        // and the emoji all survive an import followed by a second export.
        QCOMPARE(readBytes(into.workDir.filePath("again.csv")), readBytes(csv));
    }

    void anImportIsCheckedAndMadeAsATypedRecord()
    {
        Session s;
        writeCatalogue(s.db(), {record("Lavoro", "Rossi", "", "", "/old")});
        s.start();
        const QString csv = s.workDir.filePath("in.csv");
        // a byte-order mark, columns in another order and case, one missing, LF line ends,
        // blank lines, blanks at the ends, a subject past its width, values that begin with
        // U+FEFF (dropped, as from a name of a list)
        const QByteArray bom = "\xEF\xBB\xBF";
        // The first line names only four columns, so Note is empty for every record. Blank lines
        // between the records are skipped and add no record.
        writeBytes(csv, bom +
                            "file, CATEGORIA ,destinatario,oggetto\n"
                            "/new/a.txt  ,Musica ,Rossi,  " +
                            QByteArray(60, 'x') + "\n\n" + "\"/new/b.txt\",Lavoro,Rossi,\n\n" +
                            bom + "/new/c.txt,\"" + bom + "Zoo\"," + bom + bom + "Verdi," + bom +
                            "\xE2\x80\x8B" + QByteArray(49, 'y') + "\n");

        importFrom(s, csv);

        // The record that was already there stays first, and the three imported records follow it
        // in file order.
        QCOMPARE(
            readCatalogue(s.db()),
            QList<Record>(
                {record("Lavoro", "Rossi", "", "", "/old"),
                 record("Musica", "Rossi", "  " + QString(48, u'x'), "", "/new/a.txt"),
                 record("Lavoro", "Rossi", "", "", "/new/b.txt"),
                 record("Zoo", "Verdi", QChar(0x200B) + QString(49, u'y'), "", "/new/c.txt")}));
        QCOMPARE(categoriesOf(s.store()), QStringList({"Lavoro", "Lavoro", "Musica", "Zoo"}));
        // Row 1 holds the new Lavoro record, after "/old". Within a category the older record
        // comes first.
        QCOMPARE(s.store().view().value(1, Field::File), "/new/b.txt"); // after the older Lavoro
        // The lists are rewritten sorted, with CR LF after each name, and "Rossi" is not written
        // twice.
        QCOMPARE(readBytes("ctg"), "Lavoro\r\nMusica\r\nZoo\r\n");
        QCOMPARE(readBytes("dst"), "Rossi\r\nVerdi\r\n");
    }

    void aMalformedFileIsRefusedWholeWithItsLineAndReason_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason");
        const QByteArray head = "Categoria,Destinatario,Note,File\r\n";
        const QByteArray good = "Nuova,Nuovo,,/a\r\n";
        QTest::newRow("empty file") << QByteArray() << 1 << "the first line must name the columns";
        QTest::newRow("unknown column")
            << QByteArray("Categoria,Colore\r\n") + good << 1
            << "unknown column \"Colore\" (the columns are Categoria, Destinatario, Oggetto, Note, "
               "File)";
        // The check ignores case, so "Note" and "note" count as one column. The message quotes the
        // second spelling.
        QTest::newRow("a column twice")
            << QByteArray("Note,File,note\r\n") << 1 << "the column \"note\" is named twice";
        QTest::newRow("unclosed quote, after a note of three lines")
            << head + good + "A,B,\"one\r\ntwo\r\nthree\",/f\r\nA,\"B,,/f\r\n" + good << 6
            << "a value in quotes has no closing quote";
        QTest::newRow("text after a closing quote")
            << head + good + "\"A\"x,B,,/f\r\n"
            << 3 << "a closing quote is followed by text instead of a comma";
        QTest::newRow("quote inside a value")
            << head + good + "A,B\"c,,/f\r\n"
            << 3 << "a quote inside a value that is not in quotes";
        // The good line after the bad one is never stored. A single bad line refuses the whole
        // file.
        QTest::newRow("too many values") << head + good + "A,B,,/f,x\r\n" + good << 3
                                         << "5 values where the first line names 4 columns";
        QTest::newRow("too few values") << head + "A,B,/f\r\n"
                                        << 2 << "3 values where the first line names 4 columns";
        QTest::newRow("invalid UTF-8") << head + good + "A,B\xff,,/f\r\n"
                                       << 3 << "the text is not valid UTF-8";
        // The UTF-8 check is strict: an overlong encoding is rejected just like an invalid byte.
        QTest::newRow("overlong UTF-8") << head + "A,B,\xC0\xAF,/f\r\n"
                                        << 2 << "the text is not valid UTF-8";
        QTest::newRow("a surrogate in UTF-8") << head + "A,B,\xED\xA0\x80,/f\r\n"
                                              << 2 << "the text is not valid UTF-8";
        QTest::newRow("empty category, after a quoted note of three lines")
            << head + good + "A,B,\"one\ntwo\nthree\",/f\r\n,B,,/g\r\n"
            << 6 << "the category is empty";
        QTest::newRow("addressee of blanks") << head + "A,   ,,/f\r\n"
                                             << 2 << "the addressee is empty";
        // A category made only of a byte-order mark counts as empty, because U+FEFF is dropped
        // before the emptiness check.
        QTest::newRow("a category of U+FEFF alone") << head + good + "\xEF\xBB\xBF,B,,/f\r\n"
                                                    << 3 << "the category is empty";
        QTest::newRow("no file") << head + good + good + "A,B,note,\r\n"
                                 << 4 << "the file is empty";
        QTest::newRow("no file column")
            << QByteArray("Categoria,Destinatario\r\nA,B\r\n") << 2 << "the file is empty";
        // One character past NoteMaxChars is enough for the file to be refused.
        QTest::newRow("note too long")
            << head + "A,B," + QByteArray(NoteMaxChars + 1, 'n') + ",/f\r\n"
            << 2 << "the note is longer than 65000 characters";
        // the names go into one-name-per-line lists, where a line break makes two names of one
        // and a NUL ends the list; a path with one names no file
        const QByteArray fourColumns = "Categoria,Destinatario,Oggetto,File\r\n";
        // The same reason text is used for every field, with only the field's name in front of it.
        const QString control = " holds a line break or another control character";
        QTest::newRow("a line break in a quoted category")
            << head + good + "\"Lavoro\n2024\",B,,/f\r\n" + good << 3 << "the category" + control;
        QTest::newRow("a CR in a quoted category, after a note of two lines")
            << head + "A,B,\"one\r\ntwo\",/f\r\n\"Lavoro\r\",B,,/g\r\n"
            << 4 << "the category" + control;
        // The NUL is appended as a single char. Inside a string literal it would end the literal.
        QTest::newRow("a NUL in an addressee")
            << head + good + QByteArray("A,Ro") + '\0' + "ssi,,/f\r\n"
            << 3 << "the addressee" + control;
        // The four-column header makes the third value the subject.
        QTest::newRow("a tab in a subject") << fourColumns + "A,B,x\ty,/f\r\n"
                                            << 2 << "the subject" + control;
        QTest::newRow("an escape in a subject") << fourColumns + "A,B,\x1b[0m,/f\r\n"
                                                << 2 << "the subject" + control;
        QTest::newRow("a DEL in a file") << head + "A,B,,/f\x7f\r\n" << 2 << "the file" + control;
        QTest::newRow("a line break in a quoted file") << head + good + good + "A,B,,\"/f\ng\"\r\n"
                                                       << 4 << "the file" + control;
    }
    void aMalformedFileIsRefusedWholeWithItsLineAndReason()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(QString, reason);
        Session s;
        writeCatalogue(s.db(), {record("Lavoro", "Rossi", "", "", "/old")});
        s.start();
        s.switchToEnglish();
        const QString csv = s.workDir.filePath("in.csv");
        writeBytes(csv, bytes);
        // Taken after the test file is written and before the import, so the comparison afterwards
        // covers the database, both lists and the view.
        const Snapshot before = Snapshot::of(s);

        importFrom(s, csv);

        // The path, the line and the reason are all checked in full, and so is the sentence
        // stating that no record was added.
        expectAppError(s, QString("Cannot import file \"%1\", line %2: %3. No record was added.")
                              .arg(csv)
                              .arg(line)
                              .arg(reason));
        // The whole file is refused, so nothing must have changed, not even by the good lines
        // before the bad one.
        QCOMPARE(Snapshot::of(s), before);
    }

    void aFileChangedWhileTheQuestionIsUpIsAddedAsItWasRead_data()
    {
        QTest::addColumn<QByteArray>("changedTo");
        QTest::newRow("emptied") << QByteArray();
        QTest::newRow("written over") << Header + "Altro,Altri,,,/x\r\n";
    }
    void aFileChangedWhileTheQuestionIsUpIsAddedAsItWasRead()
    {
        QFETCH(QByteArray, changedTo);
        Session s;
        s.start();
        const QString csv = s.workDir.filePath("in.csv");
        // more than a page, so that an emptied file takes away memory the records could use
        const QString note(20000, u'n');
        writeBytes(csv,
                   Header + "Lavoro,Rossi,,,/a\r\nMusica,Bianchi,," + note.toUtf8() + ",/b\r\n");
        // Runs while the question is shown, after the file has been read and before the answer is
        // given. It truncates the file and then writes changedTo, which is nothing in the
        // "emptied" case.
        s.desktop.whileShown = [&] {
            QFile file(csv);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(0));
            file.write(changedTo);
        };

        importFrom(s, csv);

        // The records stored are the ones that were read before the question. Neither the empty
        // file nor the "Altro" record written in its place appears.
        QCOMPARE(readCatalogue(s.db()),
                 QList<Record>({record("Lavoro", "Rossi", "", "", "/a"),
                                record("Musica", "Bianchi", "", note, "/b")}));
    }

    void aNoteOfExactlyTheLongestLengthIsTaken()
    {
        Session s;
        s.start();
        const QString csv = s.workDir.filePath("in.csv");
        // characters of two UTF-16 units count twice, as the insert screen counts them
        const QByteArray smiles =
            QString::fromUcs4(U"\U0001F600").toUtf8().repeated(NoteMaxChars / 2);
        // Two records right at the limit: one made of two-unit characters and one of plain bytes.
        // Both must be accepted.
        writeBytes(csv, "Categoria,Destinatario,Note,File\r\nA,B," + smiles + ",/f\r\nA,B," +
                            QByteArray(NoteMaxChars, 'n') + ",/g\r\n");

        importFrom(s, csv);

        // Two records means both were stored. A refusal would have left the catalogue empty.
        QCOMPARE(s.store().view().totalCount(), 2);
    }

    // A name the list holds in another case takes the list's spelling; a new one is capitalised
    // as a typed one is, in the list and in the record alike.
    void newNamesAreOfferedForTheLists_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QByteArray>("ctg");
        QTest::addColumn<QByteArray>("dst");
        QTest::addColumn<int>("records");
        QTest::newRow("yes, in English")
            << true << true
            << "Records to add to the catalogue from \"%1\": 4.\nNames not yet in the lists, to "
               "add to them: 2 categories, 1 addressee.\nAdd them?"
            << QByteArray("Arte Nuova\r\nLavoro\r\nMusica\r\nZoo\r\n")
            << QByteArray("Rossi\r\nVerdi\r\n") << 5;
        QTest::newRow("no, in Italian")
            << false << false
            << "Record da aggiungere al catalogo da \"%1\": 4.\nNomi non ancora negli elenchi, da "
               "aggiungere: 2 categorie, 1 destinatario.\nAggiungerli?"
            << QByteArray("Lavoro\r\nMusica\r\n") << QByteArray("Rossi\r\n") << 1;
    }
    void newNamesAreOfferedForTheLists()
    {
        QFETCH(bool, english);
        QFETCH(bool, agree);
        QFETCH(QString, question);
        QFETCH(QByteArray, ctg);
        QFETCH(QByteArray, dst);
        QFETCH(int, records);
        // These are the lists as this test expects the default Session to create them.
        Session s; // lists: Lavoro, Musica; Rossi
        writeCatalogue(s.db(), {record("Lavoro", "Rossi", "", "", "/old")});
        s.start();
        if (english)
            s.switchToEnglish();
        const QString csv = s.workDir.filePath("in.csv");
        // Two new categories, "Zoo" and "arte nuova", and one new addressee, "verdi". "musica" and
        // "ROSSI" already exist under another case. "Zoo" and "verdi" appear twice, but the
        // question counts them once each.
        writeBytes(csv, Header + "Zoo,Rossi,,,/a\r\nmusica,verdi,,,/b\r\narte nuova,ROSSI,,,/c\r\n"
                                 "Zoo,verdi,,,/d\r\n");

        importFrom(s, csv, agree);

        const QList<FakeDesktop::Box> boxes = s.desktop.takeBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, FakeDesktop::Kind::Question);
        // The question counts 4 records and, separately, only the names not yet in the lists: 2
        // categories and 1 addressee.
        QCOMPARE(boxes[0].text, question.arg(csv));
        QCOMPARE(readBytes("ctg"), ctg);
        QCOMPARE(readBytes("dst"), dst);
        // Yes gives 1 old record plus 4 new ones. No adds neither the records nor the names,
        // leaving 1 record and the lists unchanged.
        QCOMPARE(s.store().view().totalCount(), records);
        const QList<Record> stored = readCatalogue(s.db());
        QCOMPARE(stored.size(), records);
        // The old record is skipped. Existing names take the spelling in the list ("musica"
        // becomes "Musica", "ROSSI" becomes "Rossi"), and new ones are capitalised word by word
        // ("arte nuova" becomes "Arte Nuova").
        if (agree) {
            QStringList names;
            for (const Record& r : stored.sliced(1))
                names << r[0] + "/" + r[1];
            QCOMPARE(names,
                     QStringList({"Zoo/Rossi", "Musica/Verdi", "Arte Nuova/Rossi", "Zoo/Verdi"}));
        }
        // the insert screen offers them
        QCOMPARE(s.get<QComboBox>("DBComboBox1")->count(), ctg.count("\r\n"));
    }

    void theCsvDialogsOfferCsvFilesAndNeverWriteOverTheFileImported()
    {
        Session s;
        s.start();
        const QString csv = s.workDir.filePath("in.csv");
        writeBytes(csv, Header + "Lavoro,Rossi,,,/a\r\n");
        importFrom(s, csv);
        s.desktop.takeBoxes();
        const QString target = s.workDir.filePath("out.csv");
        exportTo(s, target);
        importFrom(s, csv, false);
        // The export starts at the default name and not at the file just imported. The second
        // import starts at in.csv, because that file was the last one imported.
        QCOMPARE(s.desktop.dialogStarts, QStringList({s.exeDir.filePath("Fascicolario.csv"),
                                                      s.exeDir.filePath("Fascicolario.csv"), csv}));
        // The session runs in Italian here, as switchToEnglish is never called. The same filter is
        // offered in the open dialog and in the save dialog.
        const QString csvFiles = "File CSV (*.csv);;Tutti i file (*)";
        QCOMPARE(s.desktop.dialogFilters, QStringList({csvFiles, csvFiles, csvFiles}));
    }

    void theTextsFollowTheLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("cannotRead");
        QTest::newRow("it") << false
                            << "Record da aggiungere al catalogo da \"%1\": 1.\nAggiungerli?"
                            << "Impossibile importare il file \"%1\", riga 2: la categoria è "
                               "vuota. Nessun record è stato aggiunto."
                            << "Impossibile leggere il file \"%1\". ";
        QTest::newRow("en") << true << "Records to add to the catalogue from \"%1\": 1.\nAdd them?"
                            << "Cannot import file \"%1\", line 2: the category is empty. No "
                               "record was added."
                            << "Cannot read file \"%1\". ";
    }
    void theTextsFollowTheLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, question);
        QFETCH(QString, error);
        QFETCH(QString, cannotRead);
        Session s;
        s.start();
        if (english)
            s.switchToEnglish();
        const QString good = s.workDir.filePath("good.csv");
        const QString bad = s.workDir.filePath("bad.csv");
        const QString missing = s.workDir.filePath("missing.csv");
        writeBytes(good, Header + "Lavoro,Rossi,,,/a\r\n");
        writeBytes(bad, Header + ",Rossi,,,/a\r\n");

        importFrom(s, good, false);
        // value(0) returns an empty box if none appeared, so a missing question fails on its text
        // instead of crashing.
        QCOMPARE(s.desktop.takeBoxes().value(0).text, question.arg(good));
        importFrom(s, bad);
        expectAppError(s, error.arg(bad));
        importFrom(s, missing);
        // Only the start of the message is compared, because what follows it is the system's own
        // reason for failing to read the file.
        expectAppError(s, cannotRead.arg(missing), TextIs::Start);
        const QString nowhere = s.workDir.filePath("no/such/folder/out.csv");
        // The folder does not exist, so writing the file must fail and show an error rather than
        // create the folders.
        exportTo(s, nowhere);
        expectAppError(s,
                       QString(english ? "Cannot write file \"%1\". "
                                       : "Impossibile scrivere il file \"%1\". ")
                           .arg(nowhere),
                       TextIs::Start);
    }

    void importedRecordsJoinAFindOrFilterInForce_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("files");
        // "Arte" comes before "Lavoro" in category order, so the new record is shown ahead of the
        // old one.
        QTest::newRow("find") << "rossi"
                              << "" << QStringList({"/new/r", "/old/r"});
        // The filter keeps the Musica records, old and new. "Arte" is filtered out even though it
        // was imported.
        QTest::newRow("letter filter") << ""
                                       << "[Categoria]='M*'" << QStringList({"/old/m", "/new/m"});
    }
    void importedRecordsJoinAFindOrFilterInForce()
    {
        QFETCH(QString, find);
        QFETCH(QString, filter);
        QFETCH(QStringList, files);
        Session s;
        writeCatalogue(s.db(), {record("Musica", "Bianchi", "", "", "/old/m"),
                                record("Lavoro", "Rossi", "", "", "/old/r")});
        s.start();
        if (!filter.isEmpty()) {
            s.store().view().setFilter(filter);
            s.store().view().setFiltered(true);
        } else {
            s.store().view().setFindText(find);
            // The find must be finished before the import, so it is a find already in force, not
            // one still running.
            s.store().view().waitForFind();
        }
        const QString csv = s.workDir.filePath("in.csv");
        writeBytes(csv, Header + "Arte,Rossi,,,/new/r\r\nMusica,Verdi,,,/new/m\r\n");

        importFrom(s, csv);

        // The view may search again to take in the new records, so the test waits for that before
        // reading what it shows.
        s.store().view().waitForFind();
        QStringList shown;
        for (const Record& r : inView(s.store()))
            shown << r[fieldIndex(Field::File)];
        QCOMPARE(shown, files);
        // totalCount counts every record, including the ones the find or filter hides: 2 old and 2
        // new.
        QCOMPARE(s.store().view().totalCount(), 4);
    }

    // Long work shows its progress, started from the grid's menu; Cancel there, while exporting
    // or reading, leaves everything as it was; storing cannot be cancelled (it runs no event
    // loop), and its window offers no Cancel. Either way the program then goes on working: the
    // grid, its keys, the navigator, and another import.
    void longWorkThroughTheWindowLeavesTheProgramWorking_data()
    {
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("cancelOn"); // the window whose Cancel is pressed; none: no one
        QTest::newRow("export, cancelled") << true << true << "Exporting records...";
        QTest::newRow("export, cancelled, it") << true << false << "Esportazione dei record...";
        QTest::newRow("export, to the end") << true << false << "";
        QTest::newRow("import, cancelled while reading") << false << true << "Reading the file...";
        QTest::newRow("import, cancelled while reading, it")
            << false << false << "Lettura del file...";
        QTest::newRow("import, storing cannot be cancelled")
            << false << true << "Adding the records...";
        QTest::newRow("import, storing cannot be cancelled, it")
            << false << false << "Aggiunta dei record...";
        QTest::newRow("import, to the end") << false << true << "";
    }
    void longWorkThroughTheWindowLeavesTheProgramWorking()
    {
        QFETCH(bool, exporting);
        QFETCH(bool, english);
        QFETCH(QString, cancelOn);
        // Enough records for the work to last while the fake desktop presses Cancel after some
        // progress has been made.
        constexpr int Records = 100000;
        Session s;
        // The recursive query builds 100000 rows inside the database. Row i gets category "C"
        // followed by i % 50, a note of 500 'n's, and file "/f/" followed by i.
        if (exporting)
            runSql(s.db(),
                   QString("CREATE TABLE records (Categoria TEXT, Destinatario TEXT, Oggetto TEXT, "
                           "Note TEXT, File TEXT);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                           "i < %1) INSERT INTO records SELECT 'C' || (i % 50), 'Rossi', 'x', "
                           "printf('%.500c', 'n'), '/f/' || i FROM n")
                       .arg(Records));
        else
            writeCatalogue(s.db(), {record("Lavoro", "Rossi", "", "", "/old/1"),
                                    record("Musica", "Rossi", "", "", "/old/2"),
                                    record("Musica", "Rossi", "", "", "/old/3")});
        s.start();
        if (english)
            s.switchToEnglish();
        s.openViewScreen();
        // A delay of 0 makes every progress window come up at once, so the windows are always
        // there to be checked.
        exchange(s)->setProgressDelay(0);
        const QString csv = s.workDir.filePath("records.csv");
        // For an export the file holds old content that a cancelled export must leave untouched.
        // For an import it is the header followed by 100000 generated records.
        QByteArray bytes = exporting ? QByteArray("what was there") : Header;
        // 50 new categories, "Nuova0" to "Nuova49", and a single new addressee, "Nuovo".
        for (int i = 0; i < Records && !exporting; ++i)
            bytes += "Nuova" + QByteArray::number(i % 50) + ",Nuovo,x,\"a note\",/f/" +
                     QByteArray::number(i) + "\r\n";
        writeBytes(csv, bytes);
        const Snapshot before = Snapshot::of(s);
        const QStringList files = entriesIn(s.workDir.path());
        // pressed once the work is under way, with part of it done
        if (!cancelOn.isEmpty())
            s.desktop.cancelOn = {cancelOn, 3};
        // The labels switch with the language, because windows are matched by their label.
        const QString reading = english ? "Reading the file..." : "Lettura del file...";
        const QString storing = english ? "Adding the records..." : "Aggiunta dei record...";
        // Cancel on the storing window counts as no cancel at all, because that window has no
        // Cancel to press.
        const bool cancelled = !cancelOn.isEmpty() && cancelOn != storing;
        QByteArrayList listsWhileStoring;
        // Called for each progress report. Once storing has reported at least one value, the lists
        // are read, to show they do not change while the records are being stored.
        s.desktop.whileWorking = [&](const FakeDesktop::ProgressShown& shown) {
            if (shown.details.label == storing && !shown.values.isEmpty())
                listsWhileStoring = {readBytes("ctg"), readBytes("dst")};
        };
        if (exporting) {
            s.desktop.saveAnswers.enqueue(csv);
        } else {
            s.desktop.fileAnswers.enqueue(csv);
            s.desktop.confirmAnswers.enqueue(true);
        }

        chooseFromMenu(s, menuOnRow(s, 0), exporting ? "ExportAction" : "ImportAction");

        // A cancelled import never reaches storing, so it shows only the reading window. A full
        // import shows the reading window and then the storing window.
        const QStringList windows =
            exporting ? QStringList{english ? "Exporting records..." : "Esportazione dei record..."}
            : cancelled ? QStringList{reading}
                        : QStringList{reading, storing};
        QCOMPARE(progressLabels(s), windows);
        // Every window shares one object name, the 0 delay set above, and a scale of 0 to 1000.
        // Each one must be closed by the time the work returns.
        for (const auto& shown : s.desktop.progresses) {
            QCOMPARE(shown->details.name, "CsvProgress");
            QCOMPARE(shown->details.delayMs, 0);
            QCOMPARE(shown->details.maximum, 1000);
            QVERIFY(shown->closed);
            // Only the window named in cancelOn is cancelled, and only when a Cancel could be
            // pressed there.
            QCOMPARE(shown->canceled, shown->details.label == cancelOn && cancelled);
            // Storing runs no event loop, so its window must show at once, with no Cancel, because
            // it would never get a chance to paint or take clicks.
            if (shown->details.label == storing) { // nothing to cancel, nothing taking clicks
                QCOMPARE(shown->details.cancel, QString());
                QVERIFY(shown->shownAtOnce);
                QCOMPARE(shown->eventRuns, 0);
            } else {
                QCOMPARE(shown->details.cancel, english ? "Cancel" : "Annulla");
                QVERIFY(shown->eventRuns > 0);
            }
            // Any window that was not cancelled must have reached 1000, the end of its scale.
            if (!shown->canceled)
                QCOMPARE(shown->values.last(), 1000);
        }
        // Only an import that gets as far as the question shows a box. Exports and cancelled
        // reading show none.
        QCOMPARE(s.desktop.takeBoxes().size(), exporting || cancelled ? 0 : 1);
        // The lists captured during storing must still be as they were before, which shows the
        // names are added only after the records.
        if (!exporting && !cancelled) // the names wait for the records
            QCOMPARE(listsWhileStoring, QByteArrayList({before.categories, before.addressees}));
        if (cancelled) {
            // The file still holds "what was there" after a cancelled export, and the CSV is
            // unchanged after a cancelled read.
            QCOMPARE(readBytes(csv), bytes);
            QCOMPARE(entriesIn(s.workDir.path()), files);
            QVERIFY(Snapshot::of(s) == before);
        } else if (exporting) {
            const QByteArray written = readBytes(csv);
            // One CR LF for the header and one for each of the 100000 records. The values contain
            // no line breaks, so the count is exact.
            QCOMPARE(written.count("\r\n"), Records + 1);
            QVERIFY(
                written.startsWith(Header + "C0,Rossi,x," + QByteArray(500, 'n') + ",/f/50\r\n"));
        } else {
            // The 3 old records plus 100000 imported ones.
            QCOMPARE(readCatalogue(s.db()).size(), Records + 3);
            QCOMPARE(readBytes("dst"), "Nuovo\r\nRossi\r\n");
            // The two old categories plus the 50 "Nuova" names, one name per line.
            QCOMPARE(readBytes("ctg").count("\r\n"), 2 + 50);
        }
        // Cleared so the import in goOnUsing is not cancelled when its window comes up.
        s.desktop.cancelOn.reset();
        goOnUsing(s);
    }

    // The records are stored in one transaction, and no event is handled while it is open: one
    // could bring another change into it (a relink the file system answered meanwhile, for one),
    // and the undoing of that change would undo the records too. The storing's window is put up
    // before, when the records are many enough to take a while, and its bar moves meanwhile.
    void noEventIsHandledWhileTheRecordsAreStored_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("window");
        QTest::newRow("long enough for a window") << 0 << true;
        QTest::newRow("too short for one") << 500 << false;
    }
    void noEventIsHandledWhileTheRecordsAreStored()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, window);
        // 5000 records make several progress reports; the check below expects at least 5000 /
        // 1024, which is 4, values.
        constexpr int Records = 5000; // several reports of progress
        Session s;
        writeCatalogue(s.db(), {record("Lavoro", "Rossi", "", "", "/old")});
        s.start();
        s.switchToEnglish();
        exchange(s)->setProgressDelay(delayMs);
        const QString csv = s.workDir.filePath("in.csv");
        QByteArray bytes = Header;
        for (int i = 0; i < Records; ++i)
            bytes += "Lavoro,Rossi,,,/new/" + QByteArray::number(i) + "\r\n";
        writeBytes(csv, bytes);
        // something due whenever the event loop runs, which looks whether the file is in the
        // middle of a transaction
        int runs = 0;
        // Holds, for each time the timer found the write transaction open, the labels of the
        // progress windows made up to then.
        QStringList duringTransaction; // the windows up then
        QTimer probe;
        // A 0 interval makes the timer fire whenever the event loop runs, so any event handled
        // during storing would show up here.
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            ++runs;
            // The open write transaction is checked from the outside, on the database file.
            if (writeTransactionOpen(s.db()))
                duringTransaction << progressLabels(s).join(", ");
        });
        probe.start();

        importFrom(s, csv);

        probe.stop();
        // runs above 0 shows the probe works, because reading the file does run the event loop.
        QVERIFY(runs > 0); // it did run: while the file was read
        // Empty means no event was handled while the transaction was open.
        QCOMPARE(duringTransaction, QStringList());
        QCOMPARE(s.desktop.takeBoxes().size(), 1); // the question
        QCOMPARE(filesIn(s.db()).size(), Records + 1);
        QCOMPARE(s.store().view().totalCount(), Records + 1);
        // With a 500 ms delay the storing window is never made. The reading window still is.
        if (!window) {
            QCOMPARE(progressLabels(s), QStringList{"Reading the file..."});
            return;
        }
        QCOMPARE(progressLabels(s), QStringList({"Reading the file...", "Adding the records..."}));
        const FakeDesktop::ProgressShown& storing = *s.desktop.progresses[1];
        // Made before the transaction begins, so it shows at once and is never updated by events.
        QVERIFY(storing.shownAtOnce);
        QCOMPARE(storing.eventRuns, 0);
        // The bar moves during storing, even though no events are handled.
        QVERIFY2(storing.values.size() >= Records / 1024,
                 qPrintable(QString::number(storing.values.size())));
        QCOMPARE(storing.values.last(), 1000);
    }

    void aFileThatIsNotAnOrdinaryOneIsRefusedUnread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // The pipe, the device and the link to the device all get this same reason, so a link is
        // judged by what it points to.
        const QString notAFile = "it is not an ordinary file but a pipe, a device or a socket";
        QTest::newRow("a pipe no program writes to") << "pipe" << notAFile;
        QTest::newRow("a device that never ends") << "/dev/zero" << notAFile;
        QTest::newRow("a link to it") << "link" << notAFile;
        QTest::newRow("a folder") << "folder"
                                  << "it is a folder";
        // 5 << 30 bytes is 5 × 1024 MB, which is 5120 MB. resize makes the file that size without
        // writing any data to it.
        QTest::newRow("a file of 5 GB, sparse")
            << "sparse"
            << "it is 5120 MB, more than the 2048 MB the program can read into memory";
        // A single byte past MaxFileBytes already reads as 2049 MB against a limit of 2048 MB.
        QTest::newRow("a file just over the limit")
            << "over"
            << "it is 2049 MB, more than the 2048 MB the program can read into memory";
    }
    void aFileThatIsNotAnOrdinaryOneIsRefusedUnread()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Session s;
        writeCatalogue(s.db(), {record("Lavoro", "Rossi", "", "", "/old")});
        s.start();
        s.switchToEnglish();
        QString path = s.workDir.filePath("in.csv");
        // Only the pipe case needs the rescue. It lives until the end of the test, so a read that
        // blocks is ended within 30 seconds.
        std::optional<PipeRescue> rescue;
        if (kind == "pipe") {
            // A FIFO that no program opens for writing. Opening it to read would block for as long
            // as that stays true.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            rescue.emplace(path);
        } else if (kind == "link") {
            // A link named in.csv that points at /dev/zero.
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "sparse" || kind == "over") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(kind == "sparse" ? qint64(5) << 30 : CsvImport::MaxFileBytes + 1));
        } else {
            // The "/dev/zero" row uses the device path itself instead of a file in the work
            // folder.
            path = kind;
        }
        const Snapshot before = Snapshot::of(s);

        importFrom(s, path);

        expectAppError(
            s, QString("Cannot import file \"%1\": %2. No record was added.").arg(path, reason));
        // The file is refused before anything is read from it, so nothing must change.
        QVERIFY(Snapshot::of(s) == before);
    }

    // The names join the lists once the records are stored: a list that cannot be written then
    // is reported by its file, the records stay, and the other list still gets its names.
    void aListThatCannotBeWrittenAfterTheRecordsLeavesThemStored_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("said"); // %1: the list's file
        QTest::newRow("English") << true
                                 << "The records were added to the catalogue, but not all of "
                                    "their new names to the lists. Cannot open file \"%1\". It "
                                    "is a folder.";
        // the list's own frame is the same in both languages
        QTest::newRow("Italian") << false
                                 << "I record sono stati aggiunti al catalogo, ma non tutti i "
                                    "loro nuovi nomi agli elenchi. Cannot open file \"%1\". È "
                                    "una cartella.";
    }
    void aListThatCannotBeWrittenAfterTheRecordsLeavesThemStored()
    {
        QFETCH(bool, english);
        QFETCH(QString, said);
        // The lists start with one name each. "Zoo" and "Verdi" are new, and "Bianchi" is new to
        // the addressee list.
        Session s("Lavoro\r\n", "Rossi\r\n");
        writeCatalogue(s.db(), {record("Lavoro", "Rossi", "", "", "/old")});
        s.start();
        if (english)
            s.switchToEnglish();
        const QString csv = s.workDir.filePath("in.csv");
        writeBytes(csv, Header + "Zoo,Verdi,,,/a\r\nLavoro,Bianchi,,,/b\r\n");
        // another program puts a folder in the category list's place while the question is up
        s.desktop.whileShown = [&] {
            // Only while "ctg" is still a regular file, so the swap is made once even if the
            // callback runs again.
            if (QFileInfo("ctg").isFile())
                QVERIFY(QFile::remove("ctg") && QDir().mkdir("ctg"));
        };

        importFrom(s, csv);

        // The question comes first, then the error, so after the question is taken the error is
        // the first box left.
        QCOMPARE(s.desktop.boxes.takeFirst().kind, FakeDesktop::Kind::Question);
        expectAppError(s, said.arg(s.workDir.filePath("ctg")));
        // The records were stored despite the error, after the old one and in file order.
        QCOMPARE(filesIn(s.db()), QStringList({"/old", "/a", "/b"}));
        QCOMPARE(s.store().view().totalCount(), 3);
        // The addressee list still gains "Bianchi" and "Verdi", sorted in among "Rossi".
        QCOMPARE(readBytes("dst"), "Bianchi\r\nRossi\r\nVerdi\r\n");
    }
};

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
