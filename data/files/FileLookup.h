#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Whether files are there, for many paths at once (any thread): each folder is read once, so
// thousands of files of a moved tree cost a few folder listings, and a folder that is not there
// answers for every file in it. Paths are bytes (see platform/system/LocalPath.h), absolute.
class FileLookup final {
public:
    // What it keeps of the folders read: all of them, for files asked about in any order; or
    // the last one only, for files asked about folder by folder (its memory serves the next).
    enum class Keep { AllFolders, LastFolder };
    explicit FileLookup(Keep keep = Keep::AllFolders);
    ~FileLookup();
    FileLookup(const FileLookup&) = delete;
    FileLookup& operator=(const FileLookup&) = delete;

    // Cheapest for files asked about folder by folder: a folder is looked up once for its files
    // in a row.
    bool exists(QByteArrayView path);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Folder {
        // not there; its names listed; there, but not readable: each name is asked about
        enum class State { Missing, Listed, Unlisted } state = State::Missing;
        // the names, one after the other, each after its size (two bytes): one allocation per
        // folder, however many files
        QByteArray names;
        // where each name lies in `names`, by its hash: an open table, two thirds full at most;
        // each slot holds where its name's size lies, plus one (0: the slot is empty)
        std::vector<quint32> table;
        // Indexes the names listed (`listed`: where each one's size lies, in their order).
        void index(const std::vector<quint32>& listed);
        bool contains(std::string_view name) const;
    };
    const Folder& folder(std::string_view path);
    // Whether a folder is there, known from its parent's where that is not: a tree that is gone
    // answers for all of its folders at once.
    bool folderThere(std::string_view path);

    Keep m_keep;
    std::unordered_map<std::string, Folder, Hash, std::equal_to<>> m_folders;
    std::unordered_map<std::string, bool, Hash, std::equal_to<>> m_there;
    // the folder asked for last (an element's place in the map stays as the map grows)
    const std::pair<const std::string, Folder>* m_last = nullptr;
    // the names of the folder being read, before they are indexed
    std::vector<quint32> m_listed;
};
