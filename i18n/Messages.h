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
    // Exchanging records with other programs (CSV files).
    CsvCannotRead,     // %1: the file, %2: the reason
    CsvCannotWrite,    // %1: the file, %2: the reason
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
};

QString text(Id id, bool english);
// A number of things: the text of `id` holds the form for one and the form for any other
// number, in that order, parted by "|"; %1 stands for the number.
QString counted(Id id, qint64 count, bool english);
// The same, from such a text already in the right language.
QString counted(const QString& forms, qint64 count);

} // namespace Messages
