#pragma once

#include <QString>

// The program's own messages, each in English and in Italian, chosen when shown.
namespace Messages {

enum class Id {
    CategoryBoxEmpty,
    AddresseeBoxEmpty,
    FileBoxEmpty,
    NoteTooLong,
    CategoryNameEmpty,
    AddresseeNameEmpty,
    NotFound, // follows the search text
    NoFile,
    FileNotOpened,
    AlreadyOpen,           // %1: the catalogue's folder
    OpenOnAnotherHost,     // %1: the folder, %2: the other computer, %3: the lock file
    CannotLock,            // %1: the folder, %2: the lock file, %3: the system's reason
    ViewingOnly,           // why a change is refused; %1: the lock file, %2: the system's reason
    NoReasonGiven,         // stands for the system's reason when it gives none
    LanguageNotRemembered, // %1: why the language file refused the choice
    SendMail,
    FindHint,
    NothingContains, // %1: the text typed in the find box
    MenuOpenFile,
    MenuOpenFolder,
    MenuCopyPath,
    MenuLocate,
    MenuReplaceFolder,
    MenuEdit,
    MenuExport,
    MenuImport,
    MenuFindMissing,
    // Replace folder…: %1 the old folder, %2 the records (MoveRecords…), %3 the files missing
    // (MoveMissing…), %4 those found (MoveFound…)
    MoveFolder,
    MoveRecords,    // counted()
    MoveMissing,    // counted()
    MoveFound,      // counted()
    MoveFolderAsk,  // %1, %2: the old and the new folder
    MoveFromRoot,   // %1: the record's file, whose folder is the root of a disk
    NothingChanged, // ends a summary that changes nothing
    // Find missing files…
    FindMissingLooking,    // %1: the folder searched
    FindMissingCannotRead, // %1: the folder, %2: the reason
    FindMissingNoneMissing,
    FindMissingResult,  // %1: the folder, %2, %3, %4: the FindMissing… counts below
    FindMissingOnce,    // counted()
    FindMissingSeveral, // counted()
    FindMissingNot,     // counted()
    FindMissingAsk,
    DropOneFile,
    NameNotText, // %1: the path, as it is shown
    FileNotFound,
    DriveNotAnswering, // %1: the path looked at
    ChangedElsewhere,  // %1: the catalogue's file
    // A file that cannot be read or written: the catalogue, the language file, an export.
    CannotReadFile,  // %1: the file, %2: the reason
    CannotWriteFile, // %1: the file, %2: the reason
    // Exchanging records with other programs (CSV files).
    CsvBadLine,        // %1: the file, %2: the line, %3: one of the reasons below
    CsvNoHeader,       //
    CsvUnknownColumn,  // %1: the name found, %2: the names known
    CsvRepeatedColumn, // %1: the name
    CsvInvalidUtf8,    //
    CsvUnclosedQuote,  //
    CsvTextAfterQuote, //
    CsvQuoteInValue,   //
    CsvValueCount,     // %1: the values found, %2: the columns named
    CsvEmptyCategory,  //
    CsvEmptyAddressee, //
    CsvEmptyFile,      //
    CsvNoteTooLong,    //
    CsvNoRecords,      // %1: the file
    CsvAddRecords,     // %1: the records, %2: the file
    CsvAddNames,       // %1, %2: the counts of new categories and of new addressees
    CountCategories,   // counted(): one form, then the other, after a "|"
    CountAddressees,   //
    CsvFilters,        // the kinds of file the CSV dialogs offer
    CsvExporting,
    CsvReading,
    CsvStoring,
    CsvCancel,
    CsvProceed,
    CsvControlInCategory, // the reasons of CsvBadLine for a name or path with a line break
    CsvControlInAddressee,
    CsvControlInSubject,
    CsvControlInFile,
    CsvNotImported,   // %1: the file, %2: one of the reasons below
    CsvIsFolder,      //
    CsvNotAFile,      //
    CsvTooLarge,      // %1: the file's megabytes, %2: the most an import reads
    CsvNamesNotAdded, // %1: what went wrong with each list, one a line
    // Why a store file (the catalogue, the language file) cannot be read or written.
    FolderNotAFile,
    InUseElsewhere,
    MovedOrDeleted,
    ChangedSinceRead,
    FolderReadOnly,
    FileReadOnly,
    ReadButNotChanged, // %1: FolderReadOnly, FileReadOnly or ViewingOnly
    NoTable,           // %1: the table's name
    FieldMissing,      // %1: the field's name
    FieldOfOtherType,  // %1: the field, %2: its type in the file, %3: the type it must have
    ChangeNotUndone,   // %1: why the change failed, %2: the journal SQLite left beside the file
    FolderInItsPlace,  // a new file cannot take the place of a folder
    ListIsAFolder,     // why a name list cannot be read
    InvalidFilter,     // %1: the filter
    // the files' text: the find by it, and reading it
    FoundByContent,     // counted: records found with their file's text
    MenuReadTexts,      // the menu item that reads the files' text
    ReadingTexts,       // the progress window's label
    ReadTextsResult,    // the summary's first line: the reading ended
    ReadTextsCancelled, // ... or was cancelled
    ReadTextsCounts,    // %1 read, %2 unchanged, %3 missing, %4 unreadable, %5 not answering
    // The preview of a record's file.
    MenuPreview,     // the menu's item, and the window's title when it shows no file
    PreviewTitle,    // %1: the file's name
    PreviewName,     // the facts shown of a file that is not previewed
    PreviewFolder,   //
    PreviewSize,     //
    PreviewModified, //
    PreviewType,     //
    Count            // not a message: how many there are
};

QString text(Id id, bool english);

// A text in both languages, for one made before anybody knows in which it is to be shown (a
// failure in the data layer): the one that shows it picks.
struct Bilingual {
    QString english;
    QString italian;

    const QString& in(bool inEnglish) const { return inEnglish ? english : italian; }
    bool isEmpty() const { return english.isEmpty() && italian.isEmpty(); }
    // Fills %1, %2, … with `values`, all in one pass, so that a value holding "%2" (a folder's
    // name) is never filled in again. Each value is a Bilingual, of which each language takes its
    // own, or a QString (a path, the system's reason), the same in both.
    template <class... Values> Bilingual arg(const Values&... values) const
    {
        return {english.arg(pick(values, true)...), italian.arg(pick(values, false)...)};
    }

private:
    static const QString& pick(const Bilingual& value, bool inEnglish)
    {
        return value.in(inEnglish);
    }
    static const QString& pick(const QString& value, bool) { return value; }
};

// The text of `id` in both languages.
Bilingual both(Id id);
// A text that is the same in both languages: a path, the system's own words.
Bilingual asIs(const QString& text);

// A number of things: the text of `id` holds the form for one and the form for any other
// number, in that order, parted by "|"; %1 stands for the number.
QString counted(Id id, qint64 count, bool english);
// The same, from such a text already in the right language.
QString counted(const QString& forms, qint64 count);

} // namespace Messages
