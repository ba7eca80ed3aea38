#pragma once

#include <QString>
#include <span>

// The texts the main window's controls take in each language, and when each is applied.
namespace CaptionTable {

enum class Property { Caption, Hint, Text, DisplayLabel };

// When rows are applied: at start-up, when a screen opens; every row when the language changes.
enum class Group { StartUp, CategoryScreen, AddresseeScreen, InsertScreen, ViewScreen, Whole };

struct Row {
    Group group;        // never Whole
    const char* object; // object name in the main window (or field object of the catalogue)
    Property property;
    const char* english;
    const char* italian;
};

// The rows of a group, in the order they are applied.
std::span<const Row* const> group(Group g);

} // namespace CaptionTable
