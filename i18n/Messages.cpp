/*
 * Keeps every message of the program as a pair of UTF-8 literals in one constant table and turns
 * an Id into a QString on demand. text scans the table for the id and converts the chosen
 * language. both builds a Bilingual from two such lookups, and asIs wraps a language-free text the
 * same way, so either can later be filled with Bilingual::arg. counted splits a text holding a
 * singular and a plural form at its first '|' and fills %1 with the number. Nothing is cached:
 * each call repeats the lookup.
 */
#include "i18n/Messages.h"

#include <array>

namespace Messages {

namespace {

// One row of the table: an id with its two texts. Rows need not follow the order of Id, because
// text searches by id rather than indexing, so a new message can go anywhere in the table.
struct Pair {
    // The key that text searches for; if two rows had the same id, the first in the table would
    // win and the other would never be shown.
    Id id;
    // UTF-8 bytes, since text converts them with QString::fromUtf8; may hold %1… placeholders and,
    // for counted messages, a '|' between the singular and the plural form.
    const char* english;
    // Same rules as english. Its placeholder numbers refer to the same values as the English ones,
    // because Bilingual::arg passes the same values to both. Their order within the sentence may
    // differ, since QString::arg goes by number.
    const char* italian;
};

// Texts are exact, blanks included.
constexpr std::array Table{
    Pair{Id::CategoryBoxEmpty, "Warning! Category box is empty",
         "Attenzione! Inserire una categoria"},
    Pair{Id::AddresseeBoxEmpty, "Warning! Addresse box is empty",
         "Attenzione! Inserire un destinatario"},
    Pair{Id::FileBoxEmpty, "Warning! Insert File box is empty", "Attenzione! Inserire un file"},
    Pair{Id::NoteTooLong, "Warning! The note is longer than 65000 characters",
         "Attenzione! La nota supera i 65000 caratteri"},
    Pair{Id::CategoryNameEmpty, "The Category field must not be empty",
         "Il campo Categoria non dev'essere vuoto"},
    Pair{Id::AddresseeNameEmpty, "The Destinatary field must not be empty",
         "Il campo Destinatario non dev'essere vuoto"},
    Pair{Id::NotFound, " not found  ", "  non trovato "},
    Pair{Id::NoFile, "No file is available", "Non sono presenti records"},
    Pair{Id::FileNotOpened, "File doesn't exist or corrupted", "File inesistente o corrotto"},
    Pair{Id::AlreadyOpen, "Fascicolario is already open on the catalogue in \"%1\".",
         "Fascicolario è già aperto sul catalogo in \"%1\"."},
    Pair{Id::OpenOnAnotherHost,
         "The catalogue in \"%1\" is marked as open on the computer \"%2\" (file \"%3\"). If it "
         "is no longer open there, open it here?",
         "Il catalogo in \"%1\" risulta aperto sul computer \"%2\" (file \"%3\"). Se là non è "
         "più aperto, aprirlo qui?"},
    Pair{Id::CannotLock,
         "The catalogue in \"%1\" cannot be locked against a second copy of the program: the "
         "file \"%2\" cannot be made (%3). It opens for viewing only: no change to it can be "
         "saved until the program is started again.",
         "Il catalogo in \"%1\" non può essere bloccato contro una seconda copia del programma: "
         "non si può creare il file \"%2\" (%3). Si apre in sola consultazione: nessuna "
         "modifica può esservi salvata finché il programma non viene riavviato."},
    Pair{Id::ViewingOnly,
         "The catalogue is open for viewing only, since it could not be locked against a second "
         "copy of the program when it was opened (\"%1\": %2).",
         "Il catalogo è aperto in sola consultazione, perché all'apertura non è stato possibile "
         "bloccarlo contro una seconda copia del programma (\"%1\": %2)."},
    Pair{Id::LanguageNotRemembered,
         "The program is in English until it is closed, but the choice cannot be remembered. %1",
         "Il programma resta in italiano fino alla chiusura, ma la scelta non può essere "
         "ricordata. %1"},
    Pair{Id::NoReasonGiven, "the system gives no reason", "il sistema non ne indica il motivo"},
    Pair{Id::SendMail, "Send me an e-mail", "Inviami un'e-mail"},
    Pair{Id::FindHint, "Records that contain every word typed here (Ctrl+F)",
         "I record che contengono ogni parola scritta qui (Ctrl+F)"},
    Pair{Id::NothingContains, "No record contains \"%1\"", "Nessun record contiene \"%1\""},
    Pair{Id::MenuOpenFile, "Open file", "Apri il file"},
    Pair{Id::MenuOpenFolder, "Open containing folder", "Apri la cartella che lo contiene"},
    Pair{Id::MenuCopyPath, "Copy path", "Copia il percorso"},
    Pair{Id::MenuLocate, "Locate file…", "Trova il file…"},
    Pair{Id::MenuReplaceFolder, "Replace folder…", "Sostituisci la cartella…"},
    Pair{Id::MenuEdit, "Edit record…", "Modifica il record…"},
    Pair{Id::MenuExport, "Export…", "Esporta…"},
    Pair{Id::MenuImport, "Import…", "Importa…"},
    Pair{Id::MenuFindMissing, "Find missing files…", "Trova i file mancanti…"},
    Pair{Id::MoveFolder, "\"%1\" and the folders below it hold %2: %3, %4.",
         "\"%1\" e le cartelle sotto di essa contengono %2: %3, %4."},
    Pair{Id::MoveRecords, "the file of %1 record|the files of %1 records",
         "il file di %1 record|i file di %1 record"},
    Pair{Id::MoveMissing, "%1 file is missing|%1 files are missing",
         "manca %1 file|mancano %1 file"},
    Pair{Id::MoveFound, "%1 is in the new folder|%1 are in the new folder",
         "%1 è nella nuova cartella|%1 sono nella nuova cartella"},
    Pair{Id::MoveFolderAsk,
         "Replace \"%1\" with \"%2\" in the paths of the records whose file is in the new "
         "folder? Records whose file is there are left as they are.",
         "Sostituire \"%1\" con \"%2\" nel percorso dei record il cui file è nella nuova "
         "cartella? I record il cui file c'è restano come sono."},
    Pair{Id::MoveFromRoot,
         "\"%1\" lies in the top folder of its disk, which cannot be replaced: look for it with "
         "\"Locate file…\" or \"Find missing files…\".",
         "\"%1\" si trova nella cartella principale del suo disco, che non si può sostituire: "
         "cercarlo con \"Trova il file…\" o \"Trova i file mancanti…\"."},
    Pair{Id::NothingChanged, "No record is changed.", "Nessun record viene modificato."},
    Pair{Id::FindMissingLooking, "Looking for the missing files in \"%1\"…",
         "Ricerca dei file mancanti in \"%1\"…"},
    Pair{Id::FindMissingCannotRead, "Cannot read the folder \"%1\". %2",
         "Impossibile leggere la cartella \"%1\". %2"},
    Pair{Id::FindMissingNoneMissing, "No record's file is missing.",
         "Non manca il file di nessun record."},
    Pair{Id::FindMissingResult,
         "The missing files, looked for in \"%1\" and the folders below it: %2, %3, %4.",
         "I file mancanti, cercati in \"%1\" e nelle cartelle sotto di essa: %2, %3, %4."},
    Pair{Id::FindMissingOnce, "%1 file found once|%1 files found once",
         "%1 file trovato una volta sola|%1 file trovati una volta sola"},
    Pair{Id::FindMissingSeveral, "%1 file found in several places|%1 files found in several places",
         "%1 file trovato in più posti|%1 file trovati in più posti"},
    Pair{Id::FindMissingNot, "%1 file not found|%1 files not found",
         "%1 file non trovato|%1 file non trovati"},
    Pair{Id::FindMissingAsk,
         "Give the records whose file was found once the file found? A file found in several "
         "places is left for you to choose with \"Locate file…\".",
         "Collegare al file trovato i record il cui file è stato trovato una volta sola? Un file "
         "trovato in più posti resta da scegliere con \"Trova il file…\"."},
    Pair{Id::DropOneFile, "Drop one file from the file manager here.",
         "Trascinare qui un solo file dal gestore dei file."},
    Pair{Id::NameNotText,
         "The name of \"%1\" cannot be stored: it is not valid text (UTF-8). Rename the file or "
         "folder and choose it again.",
         "Il nome di \"%1\" non può essere memorizzato: non è un testo valido (UTF-8). "
         "Rinominare il file o la cartella e sceglierlo di nuovo."},
    Pair{Id::FileNotFound, "File not found", "File non trovato"},
    Pair{Id::DriveNotAnswering, "The drive holding \"%1\" does not answer.",
         "L'unità che contiene \"%1\" non risponde."},
    Pair{Id::ChangedElsewhere,
         "Another program changed the catalogue \"%1\" since it was read, so nothing was changed "
         "here. Read it again now?",
         "Un altro programma ha modificato il catalogo \"%1\" dopo che è stato letto, perciò qui "
         "non è stato modificato nulla. Rileggerlo ora?"},
    Pair{Id::CannotReadFile, "Cannot read file \"%1\". %2",
         "Impossibile leggere il file \"%1\". %2"},
    Pair{Id::CannotWriteFile, "Cannot write file \"%1\". %2",
         "Impossibile scrivere il file \"%1\". %2"},
    Pair{Id::CsvBadLine, "Cannot import file \"%1\", line %2: %3. No record was added.",
         "Impossibile importare il file \"%1\", riga %2: %3. Nessun record è stato aggiunto."},
    Pair{Id::CsvNoHeader, "the first line must name the columns",
         "la prima riga deve dare i nomi delle colonne"},
    Pair{Id::CsvUnknownColumn, "unknown column \"%1\" (the columns are %2)",
         "colonna sconosciuta \"%1\" (le colonne sono %2)"},
    Pair{Id::CsvRepeatedColumn, "the column \"%1\" is named twice",
         "la colonna \"%1\" compare due volte"},
    Pair{Id::CsvInvalidUtf8, "the text is not valid UTF-8", "il testo non è UTF-8 valido"},
    Pair{Id::CsvUnclosedQuote, "a value in quotes has no closing quote",
         "un valore tra virgolette non ha la virgoletta di chiusura"},
    Pair{Id::CsvTextAfterQuote, "a closing quote is followed by text instead of a comma",
         "una virgoletta di chiusura è seguita da testo invece che da una virgola"},
    Pair{Id::CsvQuoteInValue, "a quote inside a value that is not in quotes",
         "una virgoletta dentro un valore non racchiuso tra virgolette"},
    Pair{Id::CsvValueCount, "%1 values where the first line names %2 columns",
         "%1 valori dove la prima riga nomina %2 colonne"},
    Pair{Id::CsvEmptyCategory, "the category is empty", "la categoria è vuota"},
    Pair{Id::CsvEmptyAddressee, "the addressee is empty", "il destinatario è vuoto"},
    Pair{Id::CsvEmptyFile, "the file is empty", "il file è vuoto"},
    Pair{Id::CsvNoteTooLong, "the note is longer than 65000 characters",
         "la nota supera i 65000 caratteri"},
    Pair{Id::CsvControlInCategory, "the category holds a line break or another control character",
         "la categoria contiene un a capo o un altro carattere di controllo"},
    Pair{Id::CsvControlInAddressee, "the addressee holds a line break or another control character",
         "il destinatario contiene un a capo o un altro carattere di controllo"},
    Pair{Id::CsvControlInSubject, "the subject holds a line break or another control character",
         "l'oggetto contiene un a capo o un altro carattere di controllo"},
    Pair{Id::CsvControlInFile, "the file holds a line break or another control character",
         "il file contiene un a capo o un altro carattere di controllo"},
    Pair{Id::CsvNoRecords, "The file \"%1\" holds no records.",
         "Il file \"%1\" non contiene record."},
    Pair{Id::CsvAddRecords, "Records to add to the catalogue from \"%2\": %1.",
         "Record da aggiungere al catalogo da \"%2\": %1."},
    Pair{Id::CsvAddNames, "Names not yet in the lists, to add to them: %1, %2.",
         "Nomi non ancora negli elenchi, da aggiungere: %1, %2."},
    Pair{Id::CountCategories, "%1 category|%1 categories", "%1 categoria|%1 categorie"},
    Pair{Id::CountAddressees, "%1 addressee|%1 addressees", "%1 destinatario|%1 destinatari"},
    Pair{Id::CsvFilters, "CSV files (*.csv);;All files (*)", "File CSV (*.csv);;Tutti i file (*)"},
    Pair{Id::CsvExporting, "Exporting records...", "Esportazione dei record..."},
    Pair{Id::CsvReading, "Reading the file...", "Lettura del file..."},
    Pair{Id::CsvStoring, "Adding the records...", "Aggiunta dei record..."},
    Pair{Id::CsvCancel, "Cancel", "Annulla"},
    Pair{Id::CsvProceed, "Add them?", "Aggiungerli?"},
    Pair{Id::CsvNotImported, "Cannot import file \"%1\": %2. No record was added.",
         "Impossibile importare il file \"%1\": %2. Nessun record è stato aggiunto."},
    Pair{Id::CsvIsFolder, "it is a folder", "è una cartella"},
    Pair{Id::CsvNotAFile, "it is not an ordinary file but a pipe, a device or a socket",
         "non è un file ordinario ma una pipe, un dispositivo o un socket"},
    Pair{Id::CsvTooLarge, "it is %1 MB, more than the %2 MB the program can read into memory",
         "è di %1 MB, più dei %2 MB che il programma può leggere in memoria"},
    Pair{Id::CsvNamesNotAdded,
         "The records were added to the catalogue, but not all of their new names to the lists. "
         "%1",
         "I record sono stati aggiunti al catalogo, ma non tutti i loro nuovi nomi agli elenchi. "
         "%1"},
    Pair{Id::FolderNotAFile, "It is a folder, not a file", "È una cartella, non un file"},
    Pair{Id::InUseElsewhere, "It is in use by another program",
         "È in uso da parte di un altro programma"},
    Pair{Id::MovedOrDeleted, "It was moved or deleted since the program opened it",
         "È stato spostato o eliminato dopo che il programma lo ha aperto"},
    Pair{Id::ChangedSinceRead, "Another program changed it since it was read",
         "Un altro programma lo ha modificato dopo che è stato letto"},
    Pair{Id::FolderReadOnly, "The folder is read-only", "La cartella è di sola lettura"},
    Pair{Id::FileReadOnly, "The file is read-only", "Il file è di sola lettura"},
    Pair{Id::ReadButNotChanged, "%1: it can be read but not changed.",
         "%1: si può leggere ma non modificare."},
    Pair{Id::NoTable, "It has no table \"%1\"", "Non contiene la tabella \"%1\""},
    Pair{Id::FieldMissing, "The field \"%1\" is missing", "Manca il campo \"%1\""},
    Pair{Id::FieldOfOtherType, "The field \"%1\" is of type \"%2\", not %3",
         "Il campo \"%1\" è di tipo \"%2\", non %3"},
    Pair{Id::ChangeNotUndone,
         "%1. The change could not be undone yet: the file \"%2\" must stay beside it, as "
         "SQLite undoes the change from it when it is next opened",
         "%1. Non è stato ancora possibile annullare la modifica: il file \"%2\" deve restare "
         "dove si trova, perché alla prossima apertura SQLite lo usa per annullarla"},
    Pair{Id::FolderInItsPlace, "A folder is in its place", "Al suo posto c'è una cartella"},
    Pair{Id::ListIsAFolder, "It is a folder", "È una cartella"},
    Pair{Id::InvalidFilter, "Invalid filter \"%1\"", "Filtro non valido \"%1\""},
    // the files' text
    Pair{
        Id::FoundByContent,
        "%1 of them found by the text of its file|%1 of them found by the text of their file",
        "%1 di questi trovato nel testo del suo file|%1 di questi trovati nel testo del loro file"},
    Pair{Id::MenuReadTexts, "Read the files' text", "Leggi il testo dei file"},
    Pair{Id::ReadingTexts, "Reading the files' text…", "Lettura del testo dei file…"},
    Pair{Id::ReadTextsResult, "The files' text has been read, for the find box.",
         "Il testo dei file è stato letto, per la casella Trova."},
    Pair{Id::ReadTextsCancelled, "Reading the files' text was cancelled; what was read is kept.",
         "La lettura del testo dei file è stata annullata; ciò che è stato letto resta."},
    Pair{Id::ReadTextsCounts,
         "Read: %1\nUnchanged: %2\nMissing (their text is kept): %3\nUnreadable: %4\n"
         "On a drive that does not answer: %5",
         "Letti: %1\nInvariati: %2\nMancanti (il loro testo resta): %3\nIlleggibili: %4\n"
         "Su un'unità che non risponde: %5"},
    // The preview of a record's file.
    Pair{Id::MenuPreview, "Preview", "Anteprima"},
    Pair{Id::PreviewTitle, "Preview – %1", "Anteprima – %1"},
    Pair{Id::PreviewName, "Name:", "Nome:"},
    Pair{Id::PreviewFolder, "Folder:", "Cartella:"},
    Pair{Id::PreviewSize, "Size:", "Dimensione:"},
    Pair{Id::PreviewModified, "Modified:", "Modificato:"},
    Pair{Id::PreviewType, "Type:", "Tipo:"},
};

} // namespace

// A linear search over the whole table on each call, run only when a message is built; english
// picks which column is converted.
QString text(Id id, bool english)
{
    // The first row whose id matches decides. The conversion from UTF-8 happens here on each call,
    // so the table itself stays plain constexpr bytes.
    for (const Pair& p : Table)
        if (p.id == id)
            return QString::fromUtf8(english ? p.english : p.italian);
    // Reached for an id with no row, such as Id::Count, which is not a message: the caller gets an
    // empty QString, not an error.
    return {};
}

// Both languages at once, for a text made before the display language is known; this costs two
// full lookups.
Bilingual both(Id id)
{
    // English first, Italian second, matching the member order of Messages::Bilingual's aggregate
    // initialisation.
    return {text(id, true), text(id, false)};
}

// Wraps a text that has no translation, such as a path or the system's own reason, so it can go
// where a Bilingual is expected or be combined with Bilingual::arg.
Bilingual asIs(const QString& text)
{
    // The same QString in both members, so in() returns it whatever the language.
    return {text, text};
}

// Looks up the text in the requested language, then lets the string overload pick the form, so the
// split always happens on forms that are already translated.
QString counted(Id id, qint64 count, bool english)
{
    // The two languages place %1 differently (the Italian "manca %1 file" puts the verb first), so
    // the split must come after translation, not before.
    return counted(text(id, english), count);
}

// Expects forms holding a '|', as every counted text in the table does. Only the first '|' counts,
// so anything after it, further bars included, belongs to the second form.
QString counted(const QString& forms, qint64 count)
{
    // Example: for "%1 file is missing|%1 files are missing", bar is 18, the index of the bar.
    const qsizetype bar = forms.indexOf(u'|');
    // Only a count of exactly one takes the first form; zero, negative and larger counts take the
    // second. In the example, count 1 gives first(18), "%1 file is missing"; count 3 gives
    // sliced(19), "%1 files are missing".
    const QString form = count == 1 ? forms.first(bar) : forms.sliced(bar + 1);
    // Fills the lowest placeholder with the number in decimal, giving "1 file is missing" or "3
    // files are missing", so each form should use %1 for the number.
    return form.arg(count);
}

} // namespace Messages
