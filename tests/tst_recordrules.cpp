// What makes a record storable: the values its fields keep and the rules it must keep, as the
// insert screen's Save and the CSV import check them.
#include "data/records/RecordRules.h"

#include <QTest>

using RecordRules::Broken;
using RecordRules::Origin;

// Declaring the three types as metatypes lets them be QTest columns read back with QFETCH.
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Broken)
Q_DECLARE_METATYPE(Origin)

namespace {

// Used to check that a cut at the width drops a whole pair of code units rather than leaving half
// of one.
const QString Smile = QString::fromUcs4(U"\U0001F600"); // two UTF-16 code units, four bytes

// Repeats text n times, for values built from an accented letter or a pair of code units.
QString times(const QString& text, int n)
{
    return text.repeated(n);
}

// Text that may hold a NUL.
QString bytes(const char* text, int size)
{
    // Passing the size makes the conversion keep a NUL that a plain C string would stop at.
    return QString::fromUtf8(text, size);
}

// Builds a record from the list in field order, taking an empty value for any field the list does
// not reach.
Record values(const QStringList& list)
{
    Record r;
    for (int i = 0; i < FieldCount; ++i)
        r[size_t(i)] = list.value(i);
    return r;
}

} // namespace

// Tests RecordRules, which is called the same way by the insert screen's Save and by the CSV
// import.
class TestRecordRules : public QObject {
    Q_OBJECT

private slots:
    // Each row is checked in both forms, as the store makes a typed value and the import a value
    // read from a file.
    void aValueIsCutToItsWidthThenLosesItsTrailingBlanks_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        // The width is 50 UTF-16 code units and a cut never splits a pair of code units. 48 x plus
        // the two-unit Smile is 50 and fits. 49 x plus Smile is 51, and cutting at 50 would split
        // the pair, so the whole Smile goes and 49 x stay. è is one code unit but two UTF-8 bytes,
        // so 51 of them are cut to 50 in both forms.
        const QString fifty(50, u'c');
        QTest::newRow("a category of exactly the width") << Field::Categoria << fifty << fifty;
        QTest::newRow("an addressee one over") << Field::Destinatario << fifty + "d" << fifty;
        QTest::newRow("a subject far over")
            << Field::Oggetto << QString(80, u's') << QString(50, u's');
        QTest::newRow("accented letters count as one")
            << Field::Categoria << times("è", 51) << times("è", 50);
        QTest::newRow("a pair of code units that fits")
            << Field::Oggetto << QString(48, u'x') + Smile << QString(48, u'x') + Smile;
        QTest::newRow("a pair of code units is never split")
            << Field::Oggetto << QString(49, u'x') + Smile << QString(49, u'x');
        QTest::newRow("trailing blanks") << Field::Categoria << "Mare   "
                                         << "Mare";
        QTest::newRow("leading and inner blanks stay") << Field::Destinatario << "  Mario  Rossi "
                                                       << "  Mario  Rossi";
        QTest::newRow("blanks alone") << Field::Oggetto << "     "
                                      << "";
        // The cut comes first: 45 x, ten blanks and "tail" make 59 units. Cutting at 50 leaves 45
        // x and five blanks, and the trailing blanks are then removed.
        QTest::newRow("cut, then the blanks the cut left")
            << Field::Categoria << QString(45, u'x') + QString(10, u' ') + "tail"
            << QString(45, u'x');
        // Only spaces are removed from the end: a trailing tab or line break is kept, while spaces
        // after a note's last text are removed.
        QTest::newRow("only blanks go: a tab stays") << Field::Oggetto << "tab\t"
                                                     << "tab\t";
        QTest::newRow("a note's last line break stays") << Field::Note << "one\r\ntwo\n"
                                                        << "one\r\ntwo\n";
        QTest::newRow("a note's blanks after its last line") << Field::Note << "one\n\t two  "
                                                             << "one\n\t two";
        // Neither the note nor the path is cut, whatever its length. The note's limit is checked
        // as a broken rule, not applied as a cut.
        QTest::newRow("a note is never cut") << Field::Note << QString(NoteMaxChars + 5000, u'n')
                                             << QString(NoteMaxChars + 5000, u'n');
        const QString path = '/' + QString(199, u'p');
        QTest::newRow("a path is never cut") << Field::File << path << path;
        QTest::newRow("a path's trailing blanks") << Field::File << "/home/u/a b.txt  "
                                                  << "/home/u/a b.txt";
    }
    // The text form and the UTF-8 form must give the same stored value, so the cut counts code
    // units even when given bytes.
    void aValueIsCutToItsWidthThenLosesItsTrailingBlanks()
    {
        QFETCH(Field, field);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QCOMPARE(RecordRules::storedValue(field, value), stored);
        const QByteArray utf8 = value.toUtf8();
        QCOMPARE(RecordRules::storedValue(field, QByteArrayView(utf8)), stored.toUtf8());
    }

    void theWidthsAreThoseOfTheFields()
    {
        QCOMPARE(RecordRules::width(Field::Categoria), 50);
        QCOMPARE(RecordRules::width(Field::Destinatario), 50);
        QCOMPARE(RecordRules::width(Field::Oggetto), 50);
        // A width of 0 is how the note and the path say they are never cut.
        QCOMPARE(RecordRules::width(Field::Note), 0);
        QCOMPARE(RecordRules::width(Field::File), 0);
    }

    // Origin::Outside stands for a record read from a file, Origin::Typed for one typed into the
    // insert screen. The rules are tried in this order: control characters in field order
    // (category, addressee, subject, file; outside records only), then missing category, missing
    // addressee, missing file, then the note's length. Subject and note may be empty.
    void theFirstRuleARecordBreaksIsNamed_data()
    {
        QTest::addColumn<Origin>("origin");
        QTest::addColumn<QStringList>("record"); // category, addressee, subject, note, file
        QTest::addColumn<Broken>("broken");
        const Origin out = Origin::Outside;
        const Origin typed = Origin::Typed;
        const QString fifty(50, u'w');
        const QString longNote(NoteMaxChars + 1, u'n');

        QTest::newRow("storable") << out << QStringList{"A", "B", "", "", "/f"} << Broken::Nothing;
        QTest::newRow("storable typed")
            << typed << QStringList{"A", "B", "", "", "/f"} << Broken::Nothing;
        QTest::newRow("names of exactly the width")
            << out << QStringList{fifty, fifty, fifty, "", "/f"} << Broken::Nothing;
        // Line breaks and tabs are allowed in a note. In the other four fields any of them counts
        // as a control character.
        QTest::newRow("a note with line breaks and tabs")
            << out << QStringList{"A", "B", "s", "one\r\ntwo\n\tthree\rfour", "/f"}
            << Broken::Nothing;

        // control characters: outside the note, in a record from outside
        QTest::newRow("a line break in a category")
            << out << QStringList{"Lavoro\n2024", "B", "", "", "/f"} << Broken::ControlInCategory;
        QTest::newRow("a carriage return in a category")
            << out << QStringList{"Lavoro\r", "B", "", "", "/f"} << Broken::ControlInCategory;
        QTest::newRow("a NUL in an addressee")
            << out << QStringList{"A", bytes("Ro\0ssi", 6), "", "", "/f"}
            << Broken::ControlInAddressee;
        QTest::newRow("a tab in a subject")
            << out << QStringList{"A", "B", "x\ty", "", "/f"} << Broken::ControlInSubject;
        QTest::newRow("an escape in a subject")
            << out << QStringList{"A", "B", "\x1b[0m", "", "/f"} << Broken::ControlInSubject;
        QTest::newRow("a unit separator in a file")
            << out << QStringList{"A", "B", "", "", "/f\x1fg"} << Broken::ControlInFile;
        QTest::newRow("a DEL in a file")
            << out << QStringList{"A", "B", "", "", "/f\x7f"} << Broken::ControlInFile;
        QTest::newRow("a line break in a file")
            << out << QStringList{"A", "B", "", "", "/f\ng"} << Broken::ControlInFile;
        // The no-break space and letters beyond ASCII are not control characters. DEL and the unit
        // separator are.
        QTest::newRow("letters beyond ASCII are not control characters")
            << out << QStringList{"Città", "Ñandú", "perché " + Smile, "", "/c/d\u00A0e"}
            << Broken::Nothing;

        // required fields
        QTest::newRow("no category")
            << out << QStringList{"", "B", "s", "n", "/f"} << Broken::NoCategory;
        QTest::newRow("no addressee")
            << out << QStringList{"A", "", "s", "n", "/f"} << Broken::NoAddressee;
        QTest::newRow("no file") << out << QStringList{"A", "B", "s", "n", ""} << Broken::NoFile;
        QTest::newRow("no subject and no note")
            << out << QStringList{"A", "B", "", "", "/f"} << Broken::Nothing;

        // the note's length, in UTF-16 code units
        QTest::newRow("a note of the limit")
            << out << QStringList{"A", "B", "", QString(NoteMaxChars, u'n'), "/f"}
            << Broken::Nothing;
        // The note's length is counted in UTF-16 code units. NoteMaxChars/2 Smiles make exactly
        // NoteMaxChars units and pass, while one more letter breaks the rule. NoteMaxChars è
        // letters pass in both forms, although their UTF-8 takes twice as many bytes.
        QTest::newRow("a note one over")
            << out << QStringList{"A", "B", "", longNote, "/f"} << Broken::NoteTooLong;
        QTest::newRow("a note of the limit in pairs of code units")
            << out << QStringList{"A", "B", "", times(Smile, NoteMaxChars / 2), "/f"}
            << Broken::Nothing;
        QTest::newRow("a note over the limit in pairs of code units")
            << out << QStringList{"A", "B", "", times(Smile, NoteMaxChars / 2) + "n", "/f"}
            << Broken::NoteTooLong;
        QTest::newRow("a note of the limit in two-byte letters")
            << out << QStringList{"A", "B", "", times("è", NoteMaxChars), "/f"} << Broken::Nothing;

        // the order: the first rule broken is the one named
        QTest::newRow("a control character before a field missing")
            << out << QStringList{"", "B\n", "", longNote, ""} << Broken::ControlInAddressee;
        QTest::newRow("control characters in field order")
            << out << QStringList{"A", "B", "s\t", "", "/f\t"} << Broken::ControlInSubject;
        QTest::newRow("everything missing")
            << out << QStringList{"", "", "", "", ""} << Broken::NoCategory;
        QTest::newRow("an addressee before a file")
            << out << QStringList{"A", "", "", "", ""} << Broken::NoAddressee;
        QTest::newRow("a file before the note's length")
            << out << QStringList{"A", "B", "", longNote, ""} << Broken::NoFile;

        // a typed record: its boxes as they show it
        QTest::newRow("typed: control characters are kept")
            << typed << QStringList{"A\t", "B", "x\ny", "tab\t", "/f\nname"} << Broken::Nothing;
        // A typed record is checked with the values its boxes show. Control characters are not
        // looked for, and blanks count as content, so a category of three spaces is present.
        QTest::newRow("typed: blanks are not removed first")
            << typed << QStringList{"   ", " ", "", "", " "} << Broken::Nothing;
        QTest::newRow("typed: no category")
            << typed << QStringList{"", "B\t", "", "", "/f"} << Broken::NoCategory;
        QTest::newRow("typed: no addressee")
            << typed << QStringList{"A", "", "", longNote, ""} << Broken::NoAddressee;
        QTest::newRow("typed: no file")
            << typed << QStringList{"A", "B", "", longNote, ""} << Broken::NoFile;
        QTest::newRow("typed: a note one over")
            << typed << QStringList{"A", "B", "", longNote, "/f"} << Broken::NoteTooLong;
    }
    // Checks each row twice, once as a record of strings and once as UTF-8, and expects the same
    // broken rule both times. utf8 holds each field's bytes for as long as views is used.
    void theFirstRuleARecordBreaksIsNamed()
    {
        QFETCH(Origin, origin);
        QFETCH(QStringList, record);
        QFETCH(Broken, broken);
        QCOMPARE(RecordRules::firstBroken(values(record), origin), broken);
        std::array<QByteArray, FieldCount> utf8;
        Utf8Record views;
        for (int i = 0; i < FieldCount; ++i) {
            utf8[size_t(i)] = record.value(i).toUtf8();
            views[size_t(i)] = utf8[size_t(i)];
        }
        QCOMPARE(RecordRules::firstBroken(views, origin), broken);
    }
};

// The rules use no widgets or event loop, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestRecordRules)
#include "tst_recordrules.moc"
