#include "CaptionTable.h"

#include <array>
#include <vector>

namespace CaptionTable {

namespace {

using P = Property;

// Texts are exact, trailing blanks and "&" included.
constexpr std::array<Row, 39> Table{{
    {"Authr1", P::Caption, "&Author info", "&info autore"},                         // 1
    {"Fascicolarioinfo1", P::Caption, "&Fascicolario info ", "&info Fascicolario"}, // 2
    {"Label15", P::Hint, "Click here to select a file", "Clicca qui per selezionare un file"},
    {"Lingua1", P::Caption, "&Options", "&Opzioni"}, // 4
    {"Label6", P::Caption, "Insert Category", "Inserisci una categoria"},
    {"Label9", P::Caption, "Insert Records", "Inserisci records"},
    {"Label8", P::Caption, "Insert Address", "Inserisci destinatario"},
    {"Label11", P::Caption, "View all records", "Visualizza tutti i records"},
    {"Label16", P::Caption, "Close", "Chiudi"},                      // 9
    {"FrmInsCat", P::Caption, "Category add", "Aggiunte Categoria"}, // 10
    {"Button3", P::Caption, "&Add", "&Aggiungi"},
    {"Button4", P::Caption, "&Delete", "&Elimina"},
    {"Button9", P::Caption, "&Main menu", "&Pannello principale"},
    {"FrmIndDest", P::Caption, "Addresse add", "Aggiunte Destinatario"}, // 14
    {"Button5", P::Caption, "&Add", "&Aggiungi"},
    {"Button6", P::Caption, "&Delete", "&Elimina"},
    {"Button11", P::Caption, "&Main menu", "&Pannello principale"},
    {"Label15", P::Caption, "&Select a file", "&Seleziona un file"}, // 18
    {"Label1", P::Caption, "&Category", "&Categoria"},
    {"Label2", P::Caption, "&Addresse", "&Destinatario"},
    {"Label3", P::Caption, "&Subject", "&Oggetto"},
    {"Label4", P::Caption, "&Note", "&Note"},
    {"Button7", P::Caption, "&Save", "&Salva"},
    {"Button2", P::Caption, "&Cancel", "&Cancella"},
    {"Button14", P::Caption, "&Main menu", "&Pannello principale"}, // 25
    {"ClientDataSet1Categoria", P::DisplayLabel, "Category", "Categoria"},
    {"ClientDataSet1Destinatario", P::DisplayLabel, "Addresse", "Destinatario"},
    {"ClientDataSet1Oggetto", P::DisplayLabel, "Subject", "Oggetto"},
    {"GroupBox1", P::Caption, "View records", "Visualizza i records "},
    {"Category", P::Text, "Category ", "Categoria "}, // 30
    {"Edit3", P::Text, "Addresse ", "Destinatario "},
    {"Edit4", P::Text, "Subject ", "Oggetto "},
    {"Label18", P::Caption, "Search panel", "Pannello di ricerca "},
    {"Label12", P::Caption, "Search by Category", "Ricerca per categoria "},
    {"Label10", P::Caption, "Search by Addresse", "Ricerca per destinatario "},
    {"Button1", P::Caption, "&All records", "&Tutti i records "},
    {"Button13", P::Caption, "&Open file", "&Apri il file "},
    {"Button10", P::Caption, "&Main menu", "&Pannello principale "},
    {"Button1", P::Hint, "Reset the search", "Resetta la ricerca "}, // 39
}};

std::vector<const Row*> numbered(std::initializer_list<std::pair<int, int>> ranges)
{
    std::vector<const Row*> list;
    for (auto [first, last] : ranges)
        for (int n = first; n <= last; ++n)
            list.push_back(&Table[size_t(n - 1)]);
    return list;
}

} // namespace

std::span<const Row> rows()
{
    return Table;
}

std::span<const Row* const> group(Group g)
{
    static const std::vector<const Row*> startUp =
        numbered({{4, 4}, {1, 1}, {2, 2}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}});
    static const std::vector<const Row*> categoryScreen = numbered({{10, 13}});
    static const std::vector<const Row*> addresseeScreen = numbered({{14, 17}});
    static const std::vector<const Row*> insertScreen = numbered({{3, 3}, {18, 25}});
    static const std::vector<const Row*> viewScreen = numbered({{26, 39}});
    static const std::vector<const Row*> whole = numbered({{1, 39}});
    switch (g) {
    case Group::StartUp:
        return startUp;
    case Group::CategoryScreen:
        return categoryScreen;
    case Group::AddresseeScreen:
        return addresseeScreen;
    case Group::InsertScreen:
        return insertScreen;
    case Group::ViewScreen:
        return viewScreen;
    case Group::Whole:
        break;
    }
    return whole;
}

} // namespace CaptionTable
