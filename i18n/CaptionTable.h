#pragma once

#include <QString>
#include <span>

// The texts the main window's controls take in each language, and when each is applied.
namespace CaptionTable {

enum class Property { Caption, Hint, Text, DisplayLabel };

struct Row {
    const char* object; // object name in the main window (or field object of the catalogue)
    Property property;
    const char* english;
    const char* italian;
};

// When rows are applied.
enum class Group { StartUp, CategoryScreen, AddresseeScreen, InsertScreen, ViewScreen, Whole };

std::span<const Row> rows();
// The rows of a group, in the order they are applied.
std::span<const Row* const> group(Group g);

} // namespace CaptionTable
