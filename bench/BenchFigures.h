#pragma once

#include "bench/BenchContent.h"
#include "bench/BenchCsv.h"

#include <QtGlobal>

// Every figure of one catalogue size.
struct Figures {
    int n = 0;
    qint64 fileSize = 0;
    double load = 0, sqliteSortedScan = 0, storeOne = 0, sqliteInsertOne = 0, deleteOne = 0,
           sqliteDeleteOne = 0, filter = 0, window = 0, noteLong = 0, noteWide = 0, find = 0,
           findNone = 0, sqliteLike = 0;
    int found = 0, likeFound = 0;
    qint64 rss = 0, peakRss = 0;
    // a moved folder: its records counted (with the files found in the new place) and relinked,
    // for a folder of about 1 % of the records and for the folder holding every file; the
    // resident memory before and after three moves of the whole catalogue
    double relink = 0, relinkAll = 0, sqliteRelinkAll = 0;
    int relinked = 0, relinkedAll = 0;
    qint64 rssBeforeMoves = 0, rssAfterMoves = 0;
    // Find missing files… over a folder of N/10 files holding the files of 1 % of the records,
    // which are missing where the records say (every other record's file is where it says); and
    // `find DIR -type f` over the same folder. The figure is the search (with the taking of the
    // records' paths it works on) and the relinking after it, each also given apart; SQLite's own
    // UPDATE of the same rows to the same paths, one statement a row in one transaction, is the
    // relinking's yardstick, and `find` over the records' own folders (one a processor, at once)
    // the look's.
    double findMissing = 0, findMissingSearch = 0, findMissingRelink = 0,
           sqliteFindMissingRelink = 0, findTree = 0, findRecords = 0;
    qint64 treeFiles = 0;
    int missingFound = 0, missingAmbiguous = 0, missingNotFound = 0;
    CsvFigures csv;
    ContentFigures content;
};
