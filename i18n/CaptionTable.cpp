/*
 * Holds the fixed caption table, where each row names a screen group, a control, a property of it
 * and an English and an Italian text, and serves it one group at a time. group() returns a view of
 * pointers into that table, built once per group on the first call and kept for the whole run. The
 * rows of a group keep the order they have in the table, so callers can apply them in that order.
 */
#include "i18n/CaptionTable.h"

#include <array>
#include <vector>

namespace CaptionTable {

namespace {

using P = Property;
using G = Group;

// Texts are exact, trailing blanks and "&" included. Within a group, rows are applied in the
// order they stand here.
constexpr std::array<Row, 41> Table{{
    {G::StartUp, "Lingua1", P::Caption, "&Options", "&Opzioni"},
    {G::StartUp, "Authr1", P::Caption, "&Author info", "&info autore"},
    {G::StartUp, "Fascicolarioinfo1", P::Caption, "&Fascicolario info ", "&info Fascicolario"},
    {G::InsertScreen, "Label15", P::Hint, "Click here to select a file",
     "Clicca qui per selezionare un file"},
    {G::StartUp, "Label6", P::Caption, "Insert Category", "Inserisci una categoria"},
    {G::StartUp, "Label9", P::Caption, "Insert Records", "Inserisci records"},
    {G::StartUp, "Label8", P::Caption, "Insert Address", "Inserisci destinatario"},
    {G::StartUp, "Label11", P::Caption, "View all records", "Visualizza tutti i records"},
    {G::StartUp, "Label16", P::Caption, "Close", "Chiudi"},
    {G::CategoryScreen, "FrmInsCat", P::Caption, "Category add", "Aggiunte Categoria"},
    {G::CategoryScreen, "Button3", P::Caption, "&Add", "&Aggiungi"},
    {G::CategoryScreen, "Button4", P::Caption, "&Delete", "&Elimina"},
    {G::CategoryScreen, "Button9", P::Caption, "&Main menu", "&Pannello principale"},
    {G::AddresseeScreen, "FrmIndDest", P::Caption, "Addresse add", "Aggiunte Destinatario"},
    {G::AddresseeScreen, "Button5", P::Caption, "&Add", "&Aggiungi"},
    {G::AddresseeScreen, "Button6", P::Caption, "&Delete", "&Elimina"},
    {G::AddresseeScreen, "Button11", P::Caption, "&Main menu", "&Pannello principale"},
    {G::InsertScreen, "Label15", P::Caption, "&Select a file", "&Seleziona un file"},
    {G::InsertScreen, "Label1", P::Caption, "&Category", "&Categoria"},
    {G::InsertScreen, "Label2", P::Caption, "&Addresse", "&Destinatario"},
    {G::InsertScreen, "Label3", P::Caption, "&Subject", "&Oggetto"},
    {G::InsertScreen, "Label4", P::Caption, "&Note", "&Note"},
    {G::InsertScreen, "Button7", P::Caption, "&Save", "&Salva"},
    {G::InsertScreen, "Button2", P::Caption, "&Cancel", "&Cancella"},
    {G::InsertScreen, "Button14", P::Caption, "&Main menu", "&Pannello principale"},
    {G::ViewScreen, "ClientDataSet1Categoria", P::DisplayLabel, "Category", "Categoria"},
    {G::ViewScreen, "ClientDataSet1Destinatario", P::DisplayLabel, "Addresse", "Destinatario"},
    {G::ViewScreen, "ClientDataSet1Oggetto", P::DisplayLabel, "Subject", "Oggetto"},
    {G::ViewScreen, "GroupBox1", P::Caption, "View records", "Visualizza i records "},
    {G::ViewScreen, "Category", P::Text, "Category ", "Categoria "},
    {G::ViewScreen, "Edit3", P::Text, "Addresse ", "Destinatario "},
    {G::ViewScreen, "Edit4", P::Text, "Subject ", "Oggetto "},
    {G::ViewScreen, "Label18", P::Caption, "Search panel", "Pannello di ricerca "},
    {G::ViewScreen, "Label12", P::Caption, "Search by Category", "Ricerca per categoria "},
    {G::ViewScreen, "Label10", P::Caption, "Search by Addresse", "Ricerca per destinatario "},
    {G::ViewScreen, "Button1", P::Caption, "&All records", "&Tutti i records "},
    {G::ViewScreen, "Button13", P::Caption, "&Open file", "&Apri il file "},
    {G::ViewScreen, "Button10", P::Caption, "&Main menu", "&Pannello principale "},
    {G::ViewScreen, "Button1", P::Hint, "Reset the search", "Resetta la ricerca "},
    // beyond the screens' own controls: the find box (its tooltip tells its state: Messages)
    // and the mark of a record being edited
    {G::ViewScreen, "FindLabel", P::Caption, "Find", "Trova"},
    {G::InsertScreen, "EditLabel", P::Caption, "Editing a record", "Modifica di un record"},
}};

// Collects pointers to the rows of group g in table order; Whole takes every row. For example,
// InsertScreen gets 10 rows: the Label15 hint comes first, then the Label15 caption, and EditLabel
// comes last.
std::vector<const Row*> rowsOf(Group g)
{
    std::vector<const Row*> list;
    // The pointers stay valid for the whole run, because Table is a namespace-scope array with
    // static storage.
    for (const Row& row : Table)
        if (g == Group::Whole || row.group == g)
            list.push_back(&row);
    return list;
}

} // namespace

std::span<const Row* const> group(Group g)
{
    // Built on the first call only, with the thread-safe initialisation C++ gives a function-local
    // static. Its order must follow the numeric values of Group, since g's value picks the entry.
    static const std::array<std::vector<const Row*>, 6> groups{
        rowsOf(Group::StartUp),      rowsOf(Group::CategoryScreen), rowsOf(Group::AddresseeScreen),
        rowsOf(Group::InsertScreen), rowsOf(Group::ViewScreen),     rowsOf(Group::Whole)};
    // g must be one of the six groups listed above, because its value is used directly as the
    // index.
    return groups[size_t(g)];
}

} // namespace CaptionTable
