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
    AlreadyOpen,       // %1: the catalogue's folder
    OpenOnAnotherHost, // %1: the folder, %2: the other computer, %3: the lock file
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
    MoveFolder, // %1, %2: the old and new folder, %3: records, %4: files found
    DropOneFile,
    FileNotFound,
};

QString text(Id id, bool english);

} // namespace Messages
