// The grid's context menu, editing a record from it, and files dropped on the insert screen.
#include "tests/ViewFixture.h"
#include "ui/view/FileMarks.h"
#include "ui/view/MissingFileSearch.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <memory>

using namespace TestSupport;
using namespace ViewFixture;

namespace {

// Collects the text of each action in the order the menu holds them, skipping separators, so a
// comparison sees only the items a user can pick.
QStringList itemTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

} // namespace

// Each private slot runs as one test, and a slot ending in _data supplies the rows its namesake
// runs once each. Every test builds its own Session, so no state carries from one test to the
// next.
class TestRecordMenu : public QObject {
    Q_OBJECT

private slots:
    // Gives the menu's eleven items in the order they are shown, without separators, once in each
    // language. itemTexts compares the whole list, so a new, renamed or moved item fails both
    // rows.
    void theMenuIsAboutTheRecordClicked_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("English") << true
                                 << QStringList{"Open file",
                                                "Preview",
                                                "Open containing folder",
                                                "Copy path",
                                                "Locate file…",
                                                "Replace folder…",
                                                "Find missing files…",
                                                "Read the files' text",
                                                "Edit record…",
                                                "Export…",
                                                "Import…"};
        QTest::newRow("Italian") << false
                                 << QStringList{"Apri il file",
                                                "Anteprima",
                                                "Apri la cartella che lo contiene",
                                                "Copia il percorso",
                                                "Trova il file…",
                                                "Sostituisci la cartella…",
                                                "Trova i file mancanti…",
                                                "Leggi il testo dei file",
                                                "Modifica il record…",
                                                "Esporta…",
                                                "Importa…"};
    }
    // Right-clicks grid row 2 and checks three things. The menu's texts match the row's language.
    // The click makes row 2 the current record, so its file shows in DBEdit6. OpenFileAction hands
    // that file's path to the desktop.
    void theMenuIsAboutTheRecordClicked()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, texts);
        Session s;
        // the catalogue's records with files that are there
        const QString root = s.workDir.path();
        QList<Record> records = catalogue;
        for (Record& r : records) {
            // Prepending the work folder moves each catalogue path into the test's own folder, and
            // touch creates the file there. The records then point at files that exist, which the
            // shown menu and path depend on.
            r[fieldIndex(Field::File)].prepend(root);
            touch(r[fieldIndex(Field::File)]);
        }
        openView(s, english, records);
        QMenu* menu = rightClick(s, 2);
        QVERIFY(menu);
        QCOMPARE(itemTexts(menu), texts);
        QCOMPARE(s.store().cursor().currentRow(), 2);
        QCOMPARE(s.get<QLineEdit>("DBEdit6")->text(), root + "/music/a.mp3");
        choose(menu, "OpenFileAction");
        // QTRY_COMPARE runs the event loop until the path arrives or it times out, since the open
        // need not happen within choose.
        QTRY_COMPARE(s.desktop.opened, QStringList{root + "/music/a.mp3"});
    }

    void theKeyboardOpensItOnTheCurrentRecord_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    // The menu key and Shift+F10 each open the menu on the current record (row 1, set beforehand),
    // not on a clicked row. EditAction must then open the insert screen on that record, whose
    // addressee is Verdi.
    void theKeyboardOpensItOnTheCurrentRecord()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Session s;
        openView(s);
        s.store().cursor().setCurrentRow(1);
        auto* grid = s.get<QTableView>("DBGrid1");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // No rightClick opened this menu, so the only way to reach it is as the application's
        // active popup.
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        choose(menu, "EditAction");
        QVERIFY(s.get<QWidget>("FrmIns")->isVisible());
        QCOMPARE(s.store().cursor().currentValue(Field::Destinatario), "Verdi");
    }

    // Record A's folder does not exist, so OpenFolderAction walks up to root/docs, the nearest one
    // that does. Record B's file exists, and CopyPathAction puts its path on the clipboard
    // unchanged.
    void theFolderAndThePathOfAFile()
    {
        Session s;
        const QString root = s.workDir.path();
        touch(root + "/docs/here.txt");
        openView(s, true,
                 {record("A", "a", "", "", root + "/docs/gone/deeper/f.txt"),
                  record("B", "b", "", "", root + "/docs/here.txt"), record("C", "c")});
        choose(rightClick(s, 0), "OpenFolderAction");
        QTRY_COMPARE(s.desktop.opened, QStringList{root + "/docs"}); // the nearest that exists
        choose(rightClick(s, 1), "CopyPathAction");
        QCOMPARE(s.desktop.clipboard, QStringList{root + "/docs/here.txt"});
        // a record without a file has no folder or path to offer
        QMenu* menu = rightClick(s, 2);
        // QVERIFY2 reports the name of the action that was still enabled.
        for (const char* item : {"OpenFolderAction", "CopyPathAction", "ReplaceFolderAction"})
            QVERIFY2(!menu->findChild<QAction*>(item)->isEnabled(), item);
        // The menu is left open by the checks above, so it is closed here.
        menu->close();
    }

    // LocateAction is run twice on record A. The first run answers the file dialog with nothing,
    // as Cancel does: the dialog opened at root/docs/f.txt (the nearest existing folder plus the
    // file's name) and the stored path stays. The second run answers with a new path. That path is
    // stored, shown in DBEdit6, and row 0 stays current.
    void aLocatedFileReplacesTheRecordsFile()
    {
        Session s;
        const QString root = s.workDir.path();
        QDir().mkpath(root + "/docs");
        openView(s, true, {record("A", "a", "", "", root + "/docs/old/f.txt"), record("B", "b")});
        s.desktop.fileAnswers.enqueue(std::nullopt); // cancelled
        choose(rightClick(s, 0), "LocateAction");
        QTRY_COMPARE(s.desktop.dialogStarts, QStringList{root + "/docs/f.txt"});
        QCOMPARE(filesIn(s.db()).value(0), root + "/docs/old/f.txt");

        s.desktop.fileAnswers.enqueue(root + "/new/f.txt");
        choose(rightClick(s, 0), "LocateAction");
        QTRY_COMPARE(filesIn(s.db()).value(0), root + "/new/f.txt");
        QCOMPARE(s.get<QLineEdit>("DBEdit6")->text(), root + "/new/f.txt");
        QCOMPARE(s.store().cursor().currentRow(), 0);
    }

    // moved lists which of the thirteen files under docs now lie in "Archivio 2023". The question
    // counts only records under docs, so the fourteenth record, under /other, is left out of "13
    // records". With three moved, 3 are missing and 3 are found in the new folder. With one moved,
    // the counts are 1 and 1.
    void aMovedFolderRelinksOnlyTheFilesFoundThere_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("moved"); // of the files below, those now in "Archivio 2023"
        QTest::addColumn<QString>("question");
        const QStringList casa{"Casa/a.pdf", "Casa/b.pdf", "Casa/c.pdf"};
        QTest::newRow("English")
            << true << casa
            << "\"{docs}\" and the folders below it hold the files of 13 records: 3 files are "
               "missing, 3 are in the new folder.\nReplace \"{docs}\" with \"{docs}/Archivio "
               "2023\" in the paths of the records whose file is in the new folder? Records "
               "whose file is there are left as they are.";
        QTest::newRow("Italian, one")
            << false << QStringList{"Casa/a.pdf"}
            << "\"{docs}\" e le cartelle sotto di essa contengono i file di 13 record: manca 1 "
               "file, 1 è nella nuova cartella.\nSostituire \"{docs}\" con \"{docs}/Archivio "
               "2023\" nel percorso dei record il cui file è nella nuova cartella? I record il cui "
               "file c'è restano come sono.";
    }
    // The chosen folder docs/Archivio 2023/Casa is matched against record 0's old folder
    // docs/Casa. The question then offers to replace the shared prefix docs with docs/Archivio
    // 2023. Only records whose file is actually at the new place are rewritten. The run is first
    // answered No, then Yes.
    void aMovedFolderRelinksOnlyTheFilesFoundThere()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, moved);
        QFETCH(QString, question);
        Session s;
        // a folder's name may hold what looks like a place for a number
        const QString docs = s.workDir.path() + "/100%3 docs";
        const QStringList names{"Casa/a.pdf",   "Casa/b.pdf",   "Casa/c.pdf",  "Lavoro/d.pdf",
                                "Lavoro/e.pdf", "Lavoro/f.pdf", "Banca/g.pdf", "Banca/h.pdf",
                                "Banca/i.pdf",  "Auto/j.pdf",   "Auto/k.pdf",  "Medico/l.pdf",
                                "m.pdf"};
        QList<Record> records;
        QStringList before, after;
        // Each file is created at its new place if moved, otherwise at its old one. before holds
        // the stored path; after holds the path expected once the Yes answer is applied.
        for (const QString& name : names) {
            const bool gone = moved.contains(name);
            touch(docs + (gone ? "/Archivio 2023/" : "/") + name);
            before << docs + '/' + name;
            after << docs + (gone ? "/Archivio 2023/" : "/") + name;
            records << record("Lavoro", "r", "", "", before.last());
        }
        records << record("Musica", "r", "", "", s.workDir.path() + "/other/n.pdf");
        before << records.last()[fieldIndex(Field::File)];
        after << before.last();
        openView(s, english, records);
        // The folder name is put into the expected text only after it is built, so the '%' in the
        // name is not read as a placeholder by the test itself.
        question.replace("{docs}", docs);
        const QByteArray unchanged = readBytes(s.db());

        s.desktop.folderAnswers.enqueue(docs + "/Archivio 2023/Casa");
        s.desktop.confirmAnswers.enqueue(false);
        // ReplaceFolderAction is only enabled for a file not known to exist, so the test waits
        // until record 0's probe reports Missing before opening the menu.
        QTRY_COMPARE(fileStateOf(s, 0), FileProbe::State::Missing);
        choose(rightClick(s, 0), "ReplaceFolderAction");
        QTRY_COMPARE(boxTexts(s), QStringList{question});
        // the nearest folder that exists
        const QString start = moved.size() == 3 ? docs : docs + "/Casa";
        QCOMPARE(s.desktop.folderStarts, QStringList{start});
        QCOMPARE(readBytes(s.db()), unchanged); // No: byte for byte as it was

        // Clearing the recorded boxes lets the second question be compared alone.
        s.desktop.boxes.clear();
        s.desktop.folderAnswers.enqueue(docs + "/Archivio 2023/Casa");
        s.desktop.confirmAnswers.enqueue(true);
        choose(rightClick(s, 0), "ReplaceFolderAction");
        QTRY_COMPARE(boxTexts(s), QStringList{question});
        // Files not moved, and the record under /other, keep their paths. This holds because after
        // repeats before for them.
        QCOMPARE(filesIn(s.db()), after);
        QCOMPARE(s.get<QLineEdit>("DBEdit6")->text(), after[0]);
        // a file known to be there needs no new folder
        QTRY_COMPARE(fileStateOf(s, 0), FileProbe::State::Exists);
        QMenu* menu = rightClick(s, 0);
        QVERIFY(!menu->findChild<QAction*>("ReplaceFolderAction")->isEnabled());
        menu->close();
    }

    // The file's own folder is the top of its disk, so its folder cannot be replaced: a box says
    // so and the path stays. A relative path counts as lying in the catalogue's folder, so the
    // question names that folder, and Yes stores the file's new full path.
    void aFolderMoveNeverStartsAtTheRoot_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("after");
        // "{cat}" is the catalogue's folder, "{w}" the test's
        QTest::newRow("a file in the root")
            << "/fasc-relink-test-missing.pdf"
            << "{w}/new"
            << "\"/fasc-relink-test-missing.pdf\" lies in the top folder of its disk, which cannot "
               "be replaced: look for it with \"Locate file…\" or \"Find missing files…\"."
            << "/fasc-relink-test-missing.pdf";
        QTest::newRow("a relative path")
            << "rel.pdf"
            << "{w}/new"
            << "\"{cat}\" and the folders below it hold the file of 1 "
               "record: 1 file is missing, 1 is in the new folder.\n"
               "Replace \"{cat}\" with \"{w}/new\" in the paths of the "
               "records whose file is in the new folder? Records "
               "whose file is there are left as they are."
            << "{w}/new/rel.pdf";
    }
    // The file is also created in the chosen folder. A refused replacement then comes from the
    // top-folder rule, not from the file being absent there.
    void aFolderMoveNeverStartsAtTheRoot()
    {
        QFETCH(QString, file);
        QFETCH(QString, chosen);
        QFETCH(QString, box);
        QFETCH(QString, after);
        Session s;
        // place takes its text by value, so each call substitutes into a copy and the data row is
        // left as fetched.
        const auto place = [&](QString text) {
            return text.replace("{cat}", s.folder()).replace("{w}", s.workDir.path());
        };
        touch(s.workDir.path() + "/new/rel.pdf");
        touch(s.workDir.path() + "/new/fasc-relink-test-missing.pdf");
        // The second record's path lies outside both folders, and the final comparison expects it
        // unchanged.
        const QString elsewhere = "/home/user/doc/x.pdf"; // any other record stays as it is
        openView(s, true, {record("A", "a", "", "", file), record("B", "b", "", "", elsewhere)});
        s.desktop.folderAnswers.enqueue(place(chosen));
        s.desktop.confirmAnswers.enqueue(true);
        QTRY_COMPARE(fileStateOf(s, 0), FileProbe::State::Missing);
        choose(rightClick(s, 0), "ReplaceFolderAction");
        QTRY_COMPARE(boxTexts(s), QStringList{place(box)});
        QCOMPARE(filesIn(s.db()), (QStringList{place(after), elsewhere}));
    }

    // The search goes by file name. A name found once relinks its record, a name found in several
    // places or not at all leaves it. English row: "uno due %1.pdf" and rel.pdf are each found
    // once, città.pdf twice (b and c), nulla.pdf nowhere. That gives 2, 1 and 1. Italian row:
    // nulla.pdf is once, città.pdf and rel.pdf are twice each, "uno due %1.pdf" is absent. That
    // gives 1, 2 and 1.
    void missingFilesAreFoundInAFolder_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("tree"); // the files in the folder searched
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("after"); // "" for a file that stays as it was
        const QStringList three{"a/uno due %1.pdf", "b/città.pdf", "c/città.pdf", "rel.pdf"};
        QTest::newRow("English")
            << true << three
            << "The missing files, looked for in \"{tree}\" and the folders below it: 2 files "
               "found once, 1 file found in several places, 1 file not found.\nGive the records "
               "whose file was found once the file found? A file found in several places is left "
               "for you to choose with \"Locate file…\"."
            << QStringList{"{tree}/a/uno due %1.pdf", "", "", "{tree}/rel.pdf", ""};
        QTest::newRow("Italian")
            << false
            << QStringList{"a/città.pdf", "b/città.pdf", "x/nulla.pdf", "y/rel.pdf", "z/rel.pdf"}
            << "I file mancanti, cercati in \"{tree}\" e nelle cartelle sotto di essa: 1 file "
               "trovato una volta sola, 2 file trovati in più posti, 1 file non trovato.\n"
               "Collegare al file trovato i record il cui file è stato trovato una volta sola? Un "
               "file trovato in più posti resta da scegliere con \"Trova il file…\"."
            << QStringList{"", "", "{tree}/x/nulla.pdf", "", ""};
    }
    // The first run is answered No and must leave the file byte for byte as it was. Its folder
    // dialog opened at the catalogue's folder. The second run opens at the folder searched last,
    // is answered Yes, and must relink only the names found once.
    void missingFilesAreFoundInAFolder()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, tree);
        QFETCH(QString, box);
        QFETCH(QStringList, after);
        Session s;
        const QString root = s.workDir.path() + "/tree 100%";
        for (const QString& f : tree)
            touch(root + '/' + f);
        touch(s.workDir.path() + "/here/kept.pdf");
        // kept.pdf exists at its stored place, so the copy under the searched tree is neither
        // counted in the box nor linked.
        touch(root + "/kept.pdf"); // a file that is there is never looked for
        const QStringList files{s.workDir.path() + "/old/uno due %1.pdf",
                                s.workDir.path() + "/old/città.pdf", "/nowhere/nulla.pdf",
                                "rel.pdf", s.workDir.path() + "/here/kept.pdf"};
        QList<Record> records;
        for (const QString& f : files)
            records << record("Lavoro", "r", "", "", f);
        openView(s, english, records);
        const QByteArray unchanged = readBytes(s.db());

        s.desktop.folderAnswers.enqueue(root);
        s.desktop.confirmAnswers.enqueue(false);
        choose(rightClick(s, 0), "FindMissingAction");
        QCOMPARE(s.desktop.folderStarts, QStringList{s.folder()});
        QCOMPARE(boxTexts(s), QStringList{QString(box).replace("{tree}", root)});
        QCOMPARE(readBytes(s.db()), unchanged); // No: byte for byte as it was

        s.desktop.boxes.clear();
        s.desktop.folderAnswers.enqueue(root);
        s.desktop.confirmAnswers.enqueue(true);
        // The second run opens the menu on row 1, yet the expected paths cover all five records:
        // the search is over every record with a missing file, not only the one clicked.
        choose(rightClick(s, 1), "FindMissingAction");
        QCOMPARE(s.desktop.folderStarts.last(), root); // where the last search was
        QCOMPARE(boxTexts(s), QStringList{QString(box).replace("{tree}", root)});
        QStringList expected;
        // An empty entry in after stands for the record's old path. Any other entry gets the
        // searched folder put in for {tree}.
        for (qsizetype i = 0; i < files.size(); ++i)
            expected << (after[i].isEmpty() ? files[i] : QString(after[i]).replace("{tree}", root));
        QCOMPARE(filesIn(s.db()), expected);
    }

    // The search is held until Cancel is pressed, and the test checks four things. The progress
    // window shows without delay. Cancel is pressed as soon as it appears. choose returns well
    // before the hold could end. Nothing found afterwards is written.
    void aCancelledSearchChangesNothing()
    {
        Session s;
        touch(s.workDir.path() + "/tree/a.pdf");
        openView(s, true, {record("A", "a", "", "", s.workDir.path() + "/old/a.pdf")});
        auto* search = s.form->findChild<MissingFileSearch*>("MissingFileSearch");
        QVERIFY(search);
        search->setProgressDelay(0);
        // the search is held until the user has pressed Cancel (or, should Cancel not end the
        // wait for it, for 10 seconds)
        auto held = std::make_shared<QSemaphore>();
        // The lambda holds its own shared_ptr, so the semaphore lives as long as the search keeps
        // the hook, even after this test returns.
        search->setBeforeSearch([held] { held->tryAcquire(1, 10000); });
        const QByteArray unchanged = readBytes(s.db());
        s.desktop.folderAnswers.enqueue(s.workDir.path() + "/tree");
        s.desktop.confirmAnswers.enqueue(true);
        const QString label = "Looking for the missing files in \"" + s.workDir.path() + "/tree\"…";
        s.desktop.cancelOn = {label, 0}; // as soon as its window is there
        QElapsedTimer took;
        took.start();
        choose(rightClick(s, 0), "FindMissingAction");
        // A choose that waited for the held search could take up to ten seconds, so returning in
        // under five shows that Cancel ended the wait.
        QVERIFY2(took.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
        // Releasing lets the held search carry on. The pause below then shows that its results are
        // dropped, not applied late.
        held->release();
        QCOMPARE(s.desktop.progresses.size(), 1);
        const FakeDesktop::ProgressShown& shown = *s.desktop.progresses[0];
        QVERIFY(shown.canceled);
        QVERIFY(shown.closed);
        QCOMPARE(shown.details.name, "FindMissingProgress");
        QCOMPARE(shown.details.cancel, "Cancel");
        QCOMPARE(shown.details.delayMs, 0);
        QVERIFY(s.desktop.boxes.isEmpty());
        QTest::qWait(200); // a search that went on would have changed it by now
        QCOMPARE(readBytes(s.db()), unchanged);
        QCOMPARE(filesIn(s.db()), QStringList{s.workDir.path() + "/old/a.pdf"});
    }

    // The menu keeps the record it was opened on. Row 0 is made current while the menu is open,
    // yet CopyPathAction copies row 2's path and makes row 2 current again.
    void theMenuActsOnTheRecordItWasOpenedOn()
    {
        Session s;
        openView(s);
        QMenu* menu = rightClick(s, 2);
        s.store().cursor().setCurrentRow(0); // as a find's result arriving meanwhile does
        choose(menu, "CopyPathAction");
        QCOMPARE(s.desktop.clipboard, QStringList{"/music/a.mp3"});
        QCOMPARE(s.store().cursor().currentRow(), 2);

        // gone from view meanwhile: nothing is done to another record
        menu = rightClick(s, 2);
        // The find for "spiaggia" drops row 2's record (the /music/a.mp3 one) from view.
        // LocateAction then opens no dialog and touches no record. filesIn gives the stored order,
        // where that record comes first.
        QTest::keyClicks(s.get<QLineEdit>("FindBox"), "spiaggia");
        s.store().view().waitForFind();
        s.desktop.fileAnswers.enqueue("/elsewhere/a.mp3");
        choose(menu, "LocateAction");
        QVERIFY(s.desktop.dialogStarts.isEmpty());
        QCOMPARE(filesIn(s.db()), (QStringList{"/music/a.mp3", "/work/b.pdf", "/sea/c.jpg"}));
    }

    // Editing grid row 1 (Mare, Verdi, spiaggia, /sea/c.jpg) swaps the view for the insert screen
    // and shows EditLabel. Changing its category to Musica and its subject to onde and saving
    // returns to the view. The stored record is replaced in its own place, third of three. In the
    // grid it follows the Musica record stored before it, which puts it at row 2.
    void anEditedRecordIsSavedInItsPlace()
    {
        Session s("Lavoro\r\nMare\r\nMusica\r\n", "Bianchi\r\nRossi\r\nVerdi\r\n");
        openView(s);
        // Lavoro, Mare, Musica
        choose(rightClick(s, 1), "EditAction");
        QVERIFY(s.get<QWidget>("FrmIns")->isVisible());
        QVERIFY(!s.get<QWidget>("GroupBox1")->isVisible());
        auto* mark = s.get<QLabel>("EditLabel");
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->text(), "Editing a record");
        QCOMPARE(s.get<QComboBox>("DBComboBox1")->currentText(), "Mare");
        QCOMPARE(s.get<QLineEdit>("DBEdit3")->text(), "spiaggia");
        s.pick("DBComboBox1", "Musica");
        auto* subject = s.get<QLineEdit>("DBEdit3");
        subject->selectAll();
        QTest::keyClicks(subject, "onde");
        s.save();

        QVERIFY(s.get<QWidget>("GroupBox1")->isVisible());
        QVERIFY(!s.get<QWidget>("FrmIns")->isVisible());
        QCOMPARE(shownCategories(s), (QStringList{"Lavoro", "Musica", "Musica"}));
        QCOMPARE(s.store().cursor().currentRow(), 2); // after the record stored before it
        QCOMPARE(s.get<QLineEdit>("DBEdit4")->text(), "onde");
        QCOMPARE(readCatalogue(s.db()).size(), 3);
        QCOMPARE(readCatalogue(s.db()).value(2),
                 record("Musica", "Verdi", "onde", "", "/sea/c.jpg"));
        QVERIFY(s.desktop.boxes.isEmpty());
    }

    // Cancel goes back to the view and the main-menu button to the main panel. The checks below
    // hold for both.
    void anEditLeftWithoutSavingChangesNothing_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Cancel") << "Button2"
                                << "GroupBox1";
        QTest::newRow("Main menu") << "Button14"
                                   << "GroupBox2";
    }
    // The changes made while editing are neither pending nor saved, and the grid is as it was.
    // Opening the insert screen again afterwards must show no EditLabel, so leaving also ends edit
    // mode.
    void anEditLeftWithoutSavingChangesNothing()
    {
        QFETCH(QString, leave);
        QFETCH(QString, shown);
        Session s("Lavoro\r\nMare\r\nMusica\r\n", "Bianchi\r\nRossi\r\nVerdi\r\n");
        openView(s);
        const QByteArray before = readBytes(s.db());
        choose(rightClick(s, 1), "EditAction");
        s.pick("DBComboBox1", "Lavoro");
        QTest::keyClicks(s.get<QLineEdit>("DBEdit3"), " mosso");
        s.click(qPrintable(leave));
        QVERIFY(s.get<QWidget>(qPrintable(shown))->isVisible());
        QVERIFY(!s.get<QWidget>("FrmIns")->isVisible());
        QVERIFY(!s.store().cursor().isPending());
        QCOMPARE(readBytes(s.db()), before);
        QCOMPARE(shownCategories(s), (QStringList{"Lavoro", "Mare", "Musica"}));
        if (s.get<QWidget>("GroupBox1")->isVisible())
            s.backToMainPanel();
        s.openInsertScreen(); // and a new record is a new record again
        QVERIFY(!s.get<QLabel>("EditLabel")->isVisible());
    }

    // Row 1's category is no longer in the list, so the box opens empty. Save then fails with the
    // new-record message, and the edit goes on. Picking Lavoro lets the save go through.
    void anEditIsCheckedAsANewRecordIs()
    {
        // "Mare" is no longer in the list: the box cannot show it
        Session s("Lavoro\r\nMusica\r\n", "Bianchi\r\nRossi\r\nVerdi\r\n");
        openView(s, false);
        choose(rightClick(s, 1), "EditAction");
        QCOMPARE(s.get<QLabel>("EditLabel")->text(), "Modifica di un record");
        s.save();
        QCOMPARE(boxTexts(s), QStringList{"Attenzione! Inserire una categoria"});
        QVERIFY(s.store().cursor().isEditing());
        s.pick("DBComboBox1", "Lavoro");
        s.save();
        QCOMPARE(shownCategories(s), (QStringList{"Lavoro", "Lavoro", "Musica"}));
    }

    // The find keeps one record in view, and ExportAction writes only it, with a header and CRLF
    // line ends. ImportAction reads that file back after a Yes, which adds it as a fourth stored
    // record equal to catalogue[2].
    void theRecordsInViewGoOutAndComeInThroughTheMenu()
    {
        Session s("Lavoro\r\nMare\r\nMusica\r\n", "Bianchi\r\nRossi\r\nVerdi\r\n");
        openView(s);
        s.click("Button1");
        QTest::keyClicks(s.get<QLineEdit>("FindBox"), "spiaggia");
        s.store().view().waitForFind();
        const QString csv = s.workDir.filePath("out.csv");
        s.desktop.saveAnswers.enqueue(csv);
        choose(rightClick(s, 0), "ExportAction");
        // the exchange runs from the event loop, once the menu's click is over
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCOMPARE(readBytes(csv), "Categoria,Destinatario,Oggetto,Note,File\r\n"
                                 "Mare,Verdi,spiaggia,,/sea/c.jpg\r\n");
        s.desktop.fileAnswers.enqueue(csv);
        s.desktop.confirmAnswers.enqueue(true);
        choose(rightClick(s, 0), "ImportAction");
        // As with the export, the import runs as a posted call, so the posted calls are run before
        // its result is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCOMPARE(readCatalogue(s.db()).size(), 4);
        QCOMPARE(readCatalogue(s.db()).value(3), catalogue[2]);
    }

    // Each row drops URLs on one widget of the insert screen. One local file, dropped on the
    // screen, the note or the subject, is chosen. Two files or a web address give the message in
    // the row's language and choose nothing.
    void aDroppedFileIsChosen_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("message"); // empty: the file is chosen
        const QList<QUrl> one{QUrl::fromLocalFile("/docs/one file.pdf")};
        const QList<QUrl> two{QUrl::fromLocalFile("/docs/a.pdf"),
                              QUrl::fromLocalFile("/docs/b.pdf")};
        const QList<QUrl> web{QUrl("https://example.org/a.pdf")};
        const QString english = "Drop one file from the file manager here.";
        const QString italian = "Trascinare qui un solo file dal gestore dei file.";
        QTest::newRow("one file") << true << "FrmIns" << one << "";
        QTest::newRow("one file on the note") << true << "DBMemo1" << one << "";
        QTest::newRow("one file on the subject") << false << "DBEdit3" << one << "";
        QTest::newRow("two files") << true << "FrmIns" << two << english;
        QTest::newRow("two files on the note") << false << "DBMemo1" << two << italian;
        QTest::newRow("an address") << false << "FrmIns" << web << italian;
    }
    // Whatever the outcome, the dropped text must reach neither the note nor the subject. Only a
    // single local file fills DBEdit5, and only a refusal shows a box.
    void aDroppedFileIsChosen()
    {
        QFETCH(bool, english);
        QFETCH(QString, target);
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, message);
        Session s;
        s.start();
        if (english)
            s.switchToEnglish();
        s.openInsertScreen();
        QMimeData data;
        data.setUrls(urls);
        drop(s.get<QWidget>(qPrintable(target)), &data);
        const QString path = message.isEmpty() ? QStringLiteral("/docs/one file.pdf") : QString();
        QCOMPARE(s.get<QLineEdit>("DBEdit5")->text(), path);
        QCOMPARE(boxTexts(s), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(s.get<QPlainTextEdit>("DBMemo1")->toPlainText(), QString());
        QCOMPARE(s.get<QLineEdit>("DBEdit3")->text(), QString());
    }
};

QTEST_MAIN(TestRecordMenu)
#include "tst_recordmenu.moc"
