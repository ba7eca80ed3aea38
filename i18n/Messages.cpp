#include "i18n/Messages.h"

#include <array>

namespace Messages {

namespace {

struct Pair {
    Id id;
    const char* english;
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
    Pair{Id::MoveFolder,
         "Replace \"%1\" with \"%2\" in the paths of %3 records? %4 of their files are in the "
         "new folder.",
         "Sostituire \"%1\" con \"%2\" nel percorso di %3 record? %4 dei loro file sono nella "
         "nuova cartella."},
    Pair{Id::DropOneFile, "Drop one file from the file manager here.",
         "Trascinare qui un solo file dal gestore dei file."},
    Pair{Id::FileNotFound, "File not found", "File non trovato"},
};

} // namespace

QString text(Id id, bool english)
{
    for (const Pair& p : Table)
        if (p.id == id)
            return QString::fromUtf8(english ? p.english : p.italian);
    return {};
}

} // namespace Messages
