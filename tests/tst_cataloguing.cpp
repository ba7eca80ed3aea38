/*
 * Drives the cataloguing screens through a Session harness and checks the results. On the insert
 * screen it fills the selectors and edits, presses Save or Cancel, and then checks the message
 * boxes recorded by the fake desktop, where the focus lands, and what reaches the store and the
 * catalogue file. On the category and addressee screens it adds and removes names, checking the
 * list box, the selector and the CRLF-terminated list file. The Session constructor's strings seed
 * the category and addressee files, as the expected file contents show. Each test builds its own
 * Session and calls start before opening any screen.
 */
#include "tests/Session.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace TestSupport;

namespace {

// The two overloads let one assertion form compare a list view and a combo selector against the
// same expected name list.
QStringList items(const QListView* box)
{
    return ListBox::items(box);
}

// Reads the entries in index order, so the result can be compared directly with the order written
// to the list file.
QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// The keys go to whichever widget has focus, so the widget is focused first. Each newline becomes
// a Return key press, so "a\nb" arrives as "a", Return, "b", just as a user would type it.
void typeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Return goes only between lines, so "a\n" gives "a", Return and then no more keys.
        if (i > 0)
            QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClicks(w, lines[i]);
    }
}

} // namespace

// Each slot works on a fresh Session, so no test depends on a record, list or focus left behind by
// another.
class TestCataloguing : public QObject {
    Q_OBJECT

    // Opens the insert screen and fills in what is given.
    static void fill(Session& s, const QString& category, const QString& addressee,
                     const QString& subject, const QString& note, const QString& file)
    {
        // An empty argument leaves that control untouched, which lets a data row leave one
        // required box blank on purpose.
        if (!category.isEmpty())
            s.pick("DBComboBox1", category);
        if (!addressee.isEmpty())
            s.pick("DBComboBox2", addressee);
        if (!subject.isEmpty())
            typeInto(s.get<QWidget>("DBEdit3"), subject);
        if (!note.isEmpty())
            typeInto(s.get<QWidget>("DBMemo1"), note);
        if (!file.isEmpty())
            s.chooseFile(file);
    }

    // A successful Save and a Cancel must both clear all five fields, including the file path in
    // DBEdit5.
    static void expectEmptyInsertScreen(const Session& s)
    {
        QCOMPARE(s.get<QComboBox>("DBComboBox1")->currentText(), QString());
        QCOMPARE(s.get<QComboBox>("DBComboBox2")->currentText(), QString());
        QCOMPARE(s.get<QLineEdit>("DBEdit3")->text(), QString());
        QCOMPARE(s.get<QPlainTextEdit>("DBMemo1")->toPlainText(), QString());
        QCOMPARE(s.get<QLineEdit>("DBEdit5")->text(), QString());
    }

private slots:
    // The application name is also the caption expected on every message box.
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

    // The row "nessuna categoria" leaves all three fields empty, yet only the category is reported
    // and focused. This shows the checks run in the order category, addressee, file and stop at
    // the first gap.
    void saveChecksWhatIsMissing_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("addressee");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no category") << true << ""
                                     << "Rossi"
                                     << "/a"
                                     << "Warning! Category box is empty"
                                     << "DBComboBox1";
        QTest::newRow("no addressee") << true << "Lavoro"
                                      << ""
                                      << "/a"
                                      << "Warning! Addresse box is empty"
                                      << "DBComboBox2";
        QTest::newRow("no file") << true << "Lavoro"
                                 << "Rossi"
                                 << ""
                                 << "Warning! Insert File box is empty"
                                 << "DBEdit5";
        QTest::newRow("nessuna categoria") << false << ""
                                           << ""
                                           << ""
                                           << "Attenzione! Inserire una categoria"
                                           << "DBComboBox1";
        QTest::newRow("nessun destinatario") << false << "Lavoro"
                                             << ""
                                             << "/a"
                                             << "Attenzione! Inserire un destinatario"
                                             << "DBComboBox2";
        QTest::newRow("nessun file") << false << "Lavoro"
                                     << "Rossi"
                                     << ""
                                     << "Attenzione! Inserire un file"
                                     << "DBEdit5";
    }
    // A refused Save must show exactly one message, move the focus to the empty box, store nothing
    // and keep the record pending.
    void saveChecksWhatIsMissing()
    {
        QFETCH(bool, english);
        QFETCH(QString, category);
        QFETCH(QString, addressee);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Session s;
        s.start();
        if (english)
            s.switchToEnglish();
        s.openInsertScreen();
        // The subject is always filled and the note is always empty, so the only gaps are the ones
        // the row leaves.
        fill(s, category, addressee, "subject", QString(), file);
        s.save();
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].kind, FakeDesktop::Kind::Message);
        QCOMPARE(s.desktop.boxes[0].caption, QString("Fascicolario"));
        QCOMPARE(s.desktop.boxes[0].text, message);
        QCOMPARE(QApplication::focusWidget(), s.get<QWidget>(qPrintable(focus)));
        QCOMPARE(s.store().view().totalCount(), 0);
        QVERIFY(s.store().cursor().isPending());
    }

    // Subject and note are optional here; after Save the screen empties and the focus returns to
    // the category selector for the next record.
    void saveStoresAndBeginsTheNextRecord()
    {
        Session s;
        s.start();
        s.openInsertScreen();
        fill(s, "Musica", "Rossi", QString(), QString(), "/home/u/a.txt");
        s.save();
        QVERIFY(s.desktop.boxes.isEmpty());
        expectEmptyInsertScreen(s);
        QCOMPARE(QApplication::focusWidget(), s.get<QWidget>("DBComboBox1"));
        const Record first = record("Musica", "Rossi", "", "", "/home/u/a.txt");
        QCOMPARE(readCatalogue(s.db()), QList<Record>{first}); // in the file when Save returns
        fill(s, "Lavoro", "Rossi", "second", "a note\nof two lines", "/home/u/b.txt");
        s.save();
        expectEmptyInsertScreen(s);
        QCOMPARE(readCatalogue(s.db()),
                 (QList<Record>{first, record("Lavoro", "Rossi", "second", "a note\nof two lines",
                                              "/home/u/b.txt")}));
        // "Lavoro" sorts before "Musica", so the later record is at row 0 of the view.
        QCOMPARE(s.store().view().value(0, Field::Categoria),
                 QString("Lavoro")); // in category order
    }

    // A value loses its trailing blanks when stored; the selector still shows the name it came
    // from, so Save finds the box filled in.
    void aNameWithTrailingBlanksIsSavedWithoutThem()
    {
        // The category "Mare  " ends with two blanks and the addressee "Rossi " ends with one.
        Session s("Lavoro\r\nMare  \r\n", "Rossi \r\n");
        s.start();
        s.openInsertScreen();
        fill(s, "Mare  ", "Rossi ", "subject", QString(), "/a");
        // The selector keeps the trailing blanks while stored values lose them: here "Mare  "
        // becomes "Mare".
        QCOMPARE(s.get<QComboBox>("DBComboBox1")->currentText(), QString("Mare  "));
        s.save();
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(s.store().view().totalCount(), 1);
        QCOMPARE(s.store().view().value(0, Field::Categoria), QString("Mare"));
        QCOMPARE(s.store().view().value(0, Field::Destinatario), QString("Rossi"));
    }

    void aLongPathIsStoredWhole()
    {
        Session s;
        s.start();
        s.openInsertScreen();
        // '/' plus 199 characters gives a 200-character path; it must survive the edit, the view
        // and the file intact.
        const QString path = '/' + QString(199, u'p');
        fill(s, "Musica", "Rossi", QString(), QString(), path);
        QCOMPARE(s.get<QLineEdit>("DBEdit5")->text(), path);
        s.save();
        QCOMPARE(s.store().view().value(0, Field::File), path);
        QCOMPARE(readCatalogue(s.db()).value(0)[int(Field::File)], path);
    }

    void aNoteLongerThanItsFieldIsRefused()
    {
        Session s;
        s.start();
        s.openInsertScreen();
        fill(s, "Musica", "Rossi", QString(), QString(), "/a");
        auto* memo = s.get<QPlainTextEdit>("DBMemo1");
        memo->setFocus();
        // The text is inserted rather than typed to avoid 65001 key events. That is one character
        // past the 65000 limit.
        memo->insertPlainText(QString(65001, u'n'));
        s.save();
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].text, QString("Attenzione! La nota supera i 65000 caratteri"));
        QCOMPARE(QApplication::focusWidget(), memo);
        QCOMPARE(s.store().view().totalCount(), 0);
        // The refused text is left in the memo, so the user can shorten it.
        QCOMPARE(memo->toPlainText().size(), 65001);
        // One Backspace brings the note to exactly 65000, and that Save succeeds, so the limit is
        // inclusive.
        QTest::keyClick(memo, Qt::Key_Backspace);
        s.save();
        QCOMPARE(s.store().view().totalCount(), 1);
        QCOMPARE(s.store().view().value(0, Field::Note).size(), 65000);
    }

    void cancelDropsEverything()
    {
        Session s;
        s.start();
        s.openInsertScreen();
        fill(s, "Musica", "Rossi", "subject", "note", "/a");
        // the last edit is still in its box, not yet written into the record, when Cancel is
        // pressed without the focus leaving it (as with its accelerator key)
        typeInto(s.get<QWidget>("DBEdit3"), " more");
        // Clicking the button does not move the focus, so the trailing " more" is still unwritten
        // when Cancel runs, and it too must be dropped.
        s.get<QPushButton>("Button2")->click();
        expectEmptyInsertScreen(s);
        QCOMPARE(QApplication::focusWidget(), s.get<QWidget>("DBEdit3"));
        // The store is checked only after leaving and reopening through the view screen, so a
        // delayed write would also show up.
        s.backToMainPanel();
        s.openViewScreen();
        QCOMPARE(s.store().view().totalCount(), 0);
    }

    void theFileDialogRemembersTheLastChoice()
    {
        Session s;
        s.start();
        s.openInsertScreen();
        s.chooseFile("/docs/first.pdf");
        // std::nullopt stands for the user closing the dialog without choosing; the path field
        // keeps the earlier choice.
        s.chooseFile(std::nullopt); // cancelled
        QCOMPARE(s.get<QLineEdit>("DBEdit5")->text(), QString("/docs/first.pdf"));
        // Each dialog starts where the last accepted file was: the first with no start path, the
        // second at "/docs/first.pdf".
        QCOMPARE(s.desktop.dialogStarts, (QStringList{QString(), "/docs/first.pdf"}));
        const QString before = QDir::currentPath();
        s.chooseFile(std::nullopt);
        // A cancelled dialog must not change the process's current folder, because the list files
        // are named relative to it.
        QCOMPARE(QDir::currentPath(), before);
    }

    // A selectFrom of -1 means no selection, so every word is capitalised; otherwise only the
    // selected part is. For example, "mario rossi" with from 6, length 5 gives "mario Rossi". With
    // from 5, length 5, "mariorossi" becomes "marioRossi". An accented first letter, letters after
    // ' or -, and "2b" keep their case. A name made only of blanks is accepted.
    void addingANameCapitalisesAndRefillsEverything_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<int>("selectLength");
        QTest::addColumn<QStringList>("names"); // in the list box, the selector and the file
        QTest::newRow("whole text") << "lavoro" << -1 << 0 << QStringList{"Lavoro", "Zeta"};
        QTest::newRow("every word")
            << "mario rossi" << -1 << 0 << QStringList{"Mario Rossi", "Zeta"};
        QTest::newRow("selected part only")
            << "mario rossi" << 6 << 5 << QStringList{"mario Rossi", "Zeta"};
        QTest::newRow("selection starts a word")
            << "mariorossi" << 5 << 5 << QStringList{"marioRossi", "Zeta"};
        QTest::newRow("accented first letter stays")
            << QString::fromUtf8("èlena") << -1 << 0
            << QStringList{QString::fromUtf8("èlena"), "Zeta"};
        QTest::newRow("after other characters")
            << "o'neil-x 2b" << -1 << 0 << QStringList{"O'neil-x 2b", "Zeta"};
        QTest::newRow("after the name already there")
            << "zorro" << -1 << 0 << QStringList{"Zeta", "Zorro"};
        QTest::newRow("only blanks is a name") << "   " << -1 << 0 << QStringList{"   ", "Zeta"};
    }
    void addingANameCapitalisesAndRefillsEverything()
    {
        QFETCH(QString, typed);
        QFETCH(int, selectFrom);
        QFETCH(int, selectLength);
        QFETCH(QStringList, names);
        // The category list starts with "Zeta", so each row also shows where the new name lands in
        // sorted order.
        Session s("Zeta\r\n");
        s.start();
        s.openCategoryScreen();
        auto* edit = s.get<QLineEdit>("Edit7");
        edit->setFocus();
        edit->insert(typed);
        if (selectFrom >= 0)
            edit->setSelection(selectFrom, selectLength);
        s.click("Button3");
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(edit->text(), QString());
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(items(s.get<QListView>("ListBox1")), names);
        QCOMPARE(items(s.get<QComboBox>("DBComboBox1")), names);
        // The file is rewritten with CRLF after every name, the last one included.
        QCOMPARE(readBytes("ctg"), (names.join("\r\n") + "\r\n").toUtf8());
    }

    void namesKeepAlphabeticalOrderInFileAndControls()
    {
        Session s(QByteArray(""));
        s.start();
        s.openCategoryScreen();
        for (const char* name : {"zeta", "Alfa", "alfa"})
            s.addCategory(name);
        // Adding "zeta", "Alfa" and "alfa" gives Zeta, Alfa, Alfa: a duplicate after capitalising
        // is kept, not merged.
        QCOMPARE(readBytes("ctg"), QByteArray("Alfa\r\nAlfa\r\nZeta\r\n"));
        auto* box = s.get<QListView>("ListBox1");
        // After adding, no row is current or selected in the list box.
        QCOMPARE(ListBox::currentRow(box), -1);
        QCOMPARE(ListBox::selectedCount(box), 0);
    }

    void anEmptyCategoryIsRefused()
    {
        // The seed ends in a bare LF; because a refused add does not rewrite the file, those bytes
        // stay exactly as they were.
        Session s("Zeta\n");
        s.start();
        s.switchToEnglish();
        s.openCategoryScreen();
        s.addCategory(QString());
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].text, QString("The Category field must not be empty"));
        QCOMPARE(QApplication::focusWidget(), s.get<QWidget>("Edit7"));
        QCOMPARE(readBytes("ctg"), QByteArray("Zeta\n")); // not rewritten
    }

    // Unlike the category case, an empty addressee still rewrites the file. "Verdi\nbianchi"
    // becomes "bianchi\r\nVerdi\r\n", so sorting ignores case, and the selection is cleared.
    void anEmptyAddresseeRewritesTheList()
    {
        Session s("Zeta\r\n", "Verdi\nbianchi");
        s.start();
        s.openAddresseeScreen();
        ListBox::select(s.get<QListView>("ListBox2"), 0);
        s.addAddressee(QString());
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].text, QString("Il campo Destinatario non dev'essere vuoto"));
        QCOMPARE(readBytes("dst"), QByteArray("bianchi\r\nVerdi\r\n"));
        QCOMPARE(ListBox::selectedCount(s.get<QListView>("ListBox2")), 0);
        QCOMPARE(QApplication::focusWidget(), s.get<QWidget>("Edit2"));
    }

    void removingTheSelectedName()
    {
        // The seed is unsorted, mixes LF and CRLF, and has no final newline; any rewrite sorts it
        // and ends every line with CRLF.
        Session s("Musica\nLavoro\r\nArte", "Rossi\r\n");
        s.start();
        // a record keeps the name it was saved with
        s.openInsertScreen();
        fill(s, "Musica", "Rossi", QString(), QString(), "/a");
        s.save();
        s.backToMainPanel();
        s.openCategoryScreen();
        auto* box = s.get<QListView>("ListBox1");
        // With nothing selected, nothing is removed, but the file is still rewritten in sorted
        // CRLF form.
        s.deleteSelectedCategory(); // nothing selected: nothing removed, the file is rewritten
        QCOMPARE(readBytes("ctg"), QByteArray("Arte\r\nLavoro\r\nMusica\r\n"));
        // Row 2 of the sorted list is "Musica".
        ListBox::select(box, 2);
        s.deleteSelectedCategory();
        QCOMPARE(items(box), (QStringList{"Arte", "Lavoro"}));
        QCOMPARE(items(s.get<QComboBox>("DBComboBox1")), (QStringList{"Arte", "Lavoro"}));
        QCOMPARE(readBytes("ctg"), QByteArray("Arte\r\nLavoro\r\n"));
        // Removing a name from the list does not touch a record already saved with it.
        QCOMPARE(s.store().view().value(0, Field::Categoria), QString("Musica"));
        s.backToMainPanel();
        s.openAddresseeScreen();
        ListBox::select(s.get<QListView>("ListBox2"), 0);
        s.deleteSelectedAddressee();
        // Removing the only addressee leaves a zero-byte file, with no lone CRLF.
        QCOMPARE(readBytes("dst"), QByteArray());
        QCOMPARE(s.get<QComboBox>("DBComboBox2")->count(), 0);
    }

    void aListThatCannotBeWrittenKeepsItsFile()
    {
        // a disk that is really full: the file can be read, not replaced
        SmallDisk disk(64);
        // The test is skipped where the small disk cannot be mounted.
        if (!disk.mounted())
            QSKIP(qPrintable(disk.error()));
        Session s("Zeta\r\n");
        QVERIFY(QDir::setCurrent(disk.path())); // the lists are named from the current folder
        writeBytes("ctg", "Zeta\r\n");
        writeBytes("dst", "Rossi\r\n");
        s.start();
        s.openCategoryScreen();
        // The disk is filled only after start and after the category screen opens, so the lists
        // are already read and only the write can fail.
        disk.fill();
        s.addCategory("nuovo");
        expectAppError(s, "Cannot create file \"" + QDir::current().filePath("ctg") +
                              "\". No space left on device.");
        // After the failure, the edit keeps the capitalised name and the list box already shows
        // it. The selector and the file keep only "Zeta", so the old file is not truncated.
        QCOMPARE(s.get<QLineEdit>("Edit7")->text(), QString("Nuovo"));
        QCOMPARE(items(s.get<QListView>("ListBox1")), (QStringList{"Nuovo", "Zeta"}));
        QCOMPARE(items(s.get<QComboBox>("DBComboBox1")), QStringList{"Zeta"});
        QCOMPARE(readBytes("ctg"), QByteArray("Zeta\r\n"));
        // once there is room, Add again stores it
        disk.unfill();
        // Pressing Add again with "Nuovo" still in the edit stores it once there is room.
        s.click("Button3");
        QCOMPARE(readBytes("ctg"), QByteArray("Nuovo\r\nZeta\r\n"));
        s.stop();
    }
};

QTEST_MAIN(TestCataloguing)
#include "tst_cataloguing.moc"
