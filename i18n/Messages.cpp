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
