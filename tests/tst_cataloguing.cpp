#include "tests/Session.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace TestSupport;

namespace {

QStringList items(const QListWidget* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->item(i)->text();
    return list;
}

QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

void typeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClicks(w, lines[i]);
    }
}

} // namespace

class TestCataloguing : public QObject {
    Q_OBJECT

    // Opens the insert screen and fills in what is given.
    static void fill(Session& s, const QString& category, const QString& addressee,
                     const QString& subject, const QString& note, const QString& file)
    {
        if (!category.isEmpty())
            s.pick("DBComboBox1", category);
        if (!addressee.isEmpty())
            s.pick("DBComboBox2", addressee);
        if (!subject.isEmpty())
            typeInto(s.get<QWidget>("DBEdit3"), subject);
        if (!note.isEmpty())
            typeInto(s.get<QWidget>("DBMemo1"), note);
        if (!file.isEmpty()) {
            s.desktop.fileAnswers.enqueue(file);
            s.click("Label15");
        }
    }

    static void expectEmptyInsertScreen(const Session& s)
    {
        QCOMPARE(s.get<QComboBox>("DBComboBox1")->currentText(), QString());
        QCOMPARE(s.get<QComboBox>("DBComboBox2")->currentText(), QString());
        QCOMPARE(s.get<QLineEdit>("DBEdit3")->text(), QString());
        QCOMPARE(s.get<QPlainTextEdit>("DBMemo1")->toPlainText(), QString());
        QCOMPARE(s.get<QLineEdit>("DBEdit5")->text(), QString());
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Fascicolario"); }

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
            s.trigger("Inglese1");
        s.click("Label9");
        fill(s, category, addressee, "subject", QString(), file);
        s.click("Button7");
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].kind, FakeDesktop::Kind::Message);
        QCOMPARE(s.desktop.boxes[0].caption, QString("Fascicolario"));
        QCOMPARE(s.desktop.boxes[0].text, message);
        QCOMPARE(QApplication::focusWidget(), s.get<QWidget>(qPrintable(focus)));
        QCOMPARE(s.store().totalCount(), 0);
        QVERIFY(s.store().isPending());
    }

    void saveStoresAndBeginsTheNextRecord()
    {
        Session s;
        s.start();
        s.click("Label9");
        fill(s, "Musica", "Rossi", QString(), QString(), "/home/u/a.txt");
        s.click("Button7");
        QVERIFY(s.desktop.boxes.isEmpty());
        expectEmptyInsertScreen(s);
        QCOMPARE(QApplication::focusWidget(), s.get<QWidget>("DBComboBox1"));
        const Record first = record("Musica", "Rossi", "", "", "/home/u/a.txt");
        QCOMPARE(readCatalogue(s.db()), QList<Record>{first}); // in the file when Save returns
        fill(s, "Lavoro", "Rossi", "second", "a note\nof two lines", "/home/u/b.txt");
        s.click("Button7");
        expectEmptyInsertScreen(s);
        QCOMPARE(readCatalogue(s.db()),
                 (QList<Record>{first, record("Lavoro", "Rossi", "second", "a note\nof two lines",
                                              "/home/u/b.txt")}));
        QCOMPARE(s.store().value(0, Field::Categoria), QString("Lavoro")); // in category order
    }

    // A value loses its trailing blanks when stored; the selector still shows the name it came
    // from, so Save finds the box filled in.
    void aNameWithTrailingBlanksIsSavedWithoutThem()
    {
        Session s("Lavoro\r\nMare  \r\n", "Rossi \r\n");
        s.start();
        s.click("Label9");
        fill(s, "Mare  ", "Rossi ", "subject", QString(), "/a");
        QCOMPARE(s.get<QComboBox>("DBComboBox1")->currentText(), QString("Mare  "));
        s.click("Button7");
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(s.store().totalCount(), 1);
        QCOMPARE(s.store().value(0, Field::Categoria), QString("Mare"));
        QCOMPARE(s.store().value(0, Field::Destinatario), QString("Rossi"));
    }

    void aLongPathIsStoredWhole()
    {
        Session s;
        s.start();
        s.click("Label9");
        const QString path = '/' + QString(199, u'p');
        fill(s, "Musica", "Rossi", QString(), QString(), path);
        QCOMPARE(s.get<QLineEdit>("DBEdit5")->text(), path);
        s.click("Button7");
        QCOMPARE(s.store().value(0, Field::File), path);
        QCOMPARE(readCatalogue(s.db()).value(0)[int(Field::File)], path);
    }

    void aNoteLongerThanItsFieldIsRefused()
    {
        Session s;
        s.start();
        s.click("Label9");
        fill(s, "Musica", "Rossi", QString(), QString(), "/a");
        auto* memo = s.get<QPlainTextEdit>("DBMemo1");
        memo->setFocus();
        memo->insertPlainText(QString(65001, u'n'));
        s.click("Button7");
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].text, QString("Attenzione! La nota supera i 65000 caratteri"));
        QCOMPARE(QApplication::focusWidget(), memo);
        QCOMPARE(s.store().totalCount(), 0);
        QCOMPARE(memo->toPlainText().size(), 65001);
        QTest::keyClick(memo, Qt::Key_Backspace);
        s.click("Button7");
        QCOMPARE(s.store().totalCount(), 1);
        QCOMPARE(s.store().value(0, Field::Note).size(), 65000);
    }

    void cancelDropsEverything()
    {
        Session s;
        s.start();
        s.click("Label9");
        fill(s, "Musica", "Rossi", "subject", "note", "/a");
        // the last edit is still in its box, not yet written into the record, when Cancel is
        // pressed without the focus leaving it (as with its accelerator key)
        typeInto(s.get<QWidget>("DBEdit3"), " more");
        s.get<QPushButton>("Button2")->click();
        expectEmptyInsertScreen(s);
        QCOMPARE(QApplication::focusWidget(), s.get<QWidget>("DBEdit3"));
        s.click("Button14");
        s.click("Label11");
        QCOMPARE(s.store().totalCount(), 0);
    }

    void theFileDialogRemembersTheLastChoice()
    {
        Session s;
        s.start();
        s.click("Label9");
        s.desktop.fileAnswers.enqueue(QString("/docs/first.pdf"));
        s.click("Label15");
        s.desktop.fileAnswers.enqueue(std::nullopt); // cancelled
        s.click("Label15");
        QCOMPARE(s.get<QLineEdit>("DBEdit5")->text(), QString("/docs/first.pdf"));
        QCOMPARE(s.desktop.dialogStarts, (QStringList{QString(), "/docs/first.pdf"}));
        const QString before = QDir::currentPath();
        s.click("Label15");
        QCOMPARE(QDir::currentPath(), before);
    }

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
        Session s("Zeta\r\n");
        s.start();
        s.click("Label6");
        auto* edit = s.get<QLineEdit>("Edit7");
        edit->setFocus();
        edit->insert(typed);
        if (selectFrom >= 0)
            edit->setSelection(selectFrom, selectLength);
        s.click("Button3");
        QVERIFY(s.desktop.boxes.isEmpty());
        QCOMPARE(edit->text(), QString());
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(items(s.get<QListWidget>("ListBox1")), names);
        QCOMPARE(items(s.get<QComboBox>("DBComboBox1")), names);
        QCOMPARE(readBytes("ctg"), (names.join("\r\n") + "\r\n").toUtf8());
    }

    void namesKeepAlphabeticalOrderInFileAndControls()
    {
        Session s(QByteArray(""));
        s.start();
        s.click("Label6");
        for (const char* name : {"zeta", "Alfa", "alfa"}) {
            QTest::keyClicks(s.get<QLineEdit>("Edit7"), name);
            s.click("Button3");
        }
        QCOMPARE(readBytes("ctg"), QByteArray("Alfa\r\nAlfa\r\nZeta\r\n"));
        auto* box = s.get<QListWidget>("ListBox1");
        QCOMPARE(box->currentRow(), -1);
        QCOMPARE(box->selectedItems().size(), 0);
    }

    void anEmptyCategoryIsRefused()
    {
        Session s("Zeta\n");
        s.start();
        s.trigger("Inglese1");
        s.click("Label6");
        s.click("Button3");
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].text, QString("The Category field must not be empty"));
        QCOMPARE(QApplication::focusWidget(), s.get<QWidget>("Edit7"));
        QCOMPARE(readBytes("ctg"), QByteArray("Zeta\n")); // not rewritten
    }

    void anEmptyAddresseeRewritesTheList()
    {
        Session s("Zeta\r\n", "Verdi\nbianchi");
        s.start();
        s.click("Label8");
        QFile::remove("dst");
        s.get<QListWidget>("ListBox2")->setCurrentRow(0);
        s.click("Button5");
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].text, QString("Il campo Destinatario non dev'essere vuoto"));
        QCOMPARE(readBytes("dst"), QByteArray("bianchi\r\nVerdi\r\n"));
        QCOMPARE(s.get<QListWidget>("ListBox2")->selectedItems().size(), 0);
        QCOMPARE(QApplication::focusWidget(), s.get<QWidget>("Edit2"));
    }

    void removingTheSelectedName()
    {
        Session s("Musica\nLavoro\r\nArte", "Rossi\r\n");
        s.start();
        // a record keeps the name it was saved with
        s.click("Label9");
        fill(s, "Musica", "Rossi", QString(), QString(), "/a");
        s.click("Button7");
        s.click("Button14");
        s.click("Label6");
        auto* box = s.get<QListWidget>("ListBox1");
        s.click("Button4"); // nothing selected: nothing removed, the file is rewritten
        QCOMPARE(readBytes("ctg"), QByteArray("Arte\r\nLavoro\r\nMusica\r\n"));
        box->setCurrentRow(2);
        s.click("Button4");
        QCOMPARE(items(box), (QStringList{"Arte", "Lavoro"}));
        QCOMPARE(items(s.get<QComboBox>("DBComboBox1")), (QStringList{"Arte", "Lavoro"}));
        QCOMPARE(readBytes("ctg"), QByteArray("Arte\r\nLavoro\r\n"));
        QCOMPARE(s.store().value(0, Field::Categoria), QString("Musica"));
        s.click("Button9");
        s.click("Label8");
        s.get<QListWidget>("ListBox2")->setCurrentRow(0);
        s.click("Button6");
        QCOMPARE(readBytes("dst"), QByteArray());
        QCOMPARE(s.get<QComboBox>("DBComboBox2")->count(), 0);
    }

    void aListThatCannotBeWrittenKeepsItsFile()
    {
        Session s("Zeta\r\n");
        s.start();
        s.click("Label6");
        // the file's place is taken by a folder that cannot be replaced
        QVERIFY(QFile::remove("ctg"));
        QVERIFY(QDir().mkpath("ctg/x"));
        auto* edit = s.get<QLineEdit>("Edit7");
        QTest::keyClicks(edit, "nuovo");
        s.click("Button3");
        QCOMPARE(s.desktop.boxes.size(), 1);
        QCOMPARE(s.desktop.boxes[0].kind, FakeDesktop::Kind::AppError);
        QVERIFY2(s.desktop.boxes[0].text.startsWith("Cannot create file \"" +
                                                    QDir::current().filePath("ctg") + "\". "),
                 qPrintable(s.desktop.boxes[0].text));
        QCOMPARE(edit->text(), QString("Nuovo"));
        QCOMPARE(items(s.get<QListWidget>("ListBox1")), (QStringList{"Nuovo", "Zeta"}));
        QCOMPARE(items(s.get<QComboBox>("DBComboBox1")), QStringList{"Zeta"});
        QVERIFY(QFileInfo("ctg").isDir());
    }
};

QTEST_MAIN(TestCataloguing)
#include "tst_cataloguing.moc"
