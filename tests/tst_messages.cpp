#include "data/AppError.h"
#include "i18n/Messages.h"

#include <QRegularExpression>
#include <QTest>
#include <algorithm>

using Messages::Id;

namespace {

// The places a text fills (%1, %2, …), in order of their numbers, once each time they appear.
QStringList placesOf(const QString& text)
{
    static const QRegularExpression place(QStringLiteral("%\\d+"));
    QStringList places;
    for (const QRegularExpressionMatch& m : place.globalMatch(text))
        places << m.captured();
    std::sort(places.begin(), places.end());
    return places;
}

} // namespace

class TestMessages : public QObject {
    Q_OBJECT

private slots:
    // Every message in both languages: none missing, none left in English in the Italian table,
    // and both with the same places to fill (a place the other language lacks would drop the
    // file's name or the reason from the box) and the same number of forms for a count.
    void everyMessageIsThereInBothLanguages()
    {
        // texts rightly the same in both languages (a name, a number): none so far
        const QList<Id> same{};
        QStringList faults;
        for (int i = 0; i < int(Id::Count); ++i) {
            const Id id = Id(i);
            const QString english = Messages::text(id, true);
            const QString italian = Messages::text(id, false);
            const QString name = QStringLiteral("message %1 (\"%2\")").arg(i).arg(english);
            if (english.isEmpty() || italian.isEmpty())
                faults << name + QStringLiteral(": a language has no text");
            else if (italian == english && !same.contains(id))
                faults << name + QStringLiteral(": the Italian is the English");
            if (placesOf(english) != placesOf(italian))
                faults << name +
                              QStringLiteral(": the places to fill differ: %1 / %2")
                                  .arg(placesOf(english).join(u' '), placesOf(italian).join(u' '));
            if (english.count(u'|') != italian.count(u'|'))
                faults << name + QStringLiteral(": the forms for a count differ");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A text made before the language is known takes each value in its own language, and fills
    // its places once: a folder named "100%2 docs" stays as it is named.
    void aTextInBothLanguagesFillsItsPlacesOnce()
    {
        const QString path = QStringLiteral("/home/u/100%2 docs/Fascicolario.db");
        const Messages::Bilingual reason =
            Messages::both(Id::ReadButNotChanged).arg(Messages::both(Id::FolderReadOnly));
        const AppError e(Messages::both(Id::CannotWriteFile).arg(path, reason));

        const QString english = "Cannot write file \"" + path +
                                "\". The folder is read-only: it can be read but not changed.";
        QCOMPARE(e.text(true), english);
        QCOMPARE(e.text(), english);
        QCOMPARE(QString::fromUtf8(e.what()), english);
        QCOMPARE(e.text(false), "Impossibile scrivere il file \"" + path +
                                    "\". La cartella è di sola lettura: si può leggere ma non "
                                    "modificare.");

        // a text of the window's own, already in the language of the moment, is the same in both
        const AppError own(QStringLiteral("Nessun record contiene \"100%1\""));
        QCOMPARE(own.text(true), own.text(false));
        QCOMPARE(own.text(true), QStringLiteral("Nessun record contiene \"100%1\""));
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
