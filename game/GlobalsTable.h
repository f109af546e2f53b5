#pragma once

#include "platform/Types.h"

#include <array>

class Stream;

// A document the player has taken: its title and where its file lies.
struct GlobalDocument {
    char title[kNameFieldSize] = {};
    char dir[kNameFieldSize] = {};
    char name[kNameFieldSize] = {};
};

// The documents the player has taken (at most 24), shown by the document screens and saved with
// the game. Folders and names that would leave the data folder or the level's document folder
// are never taken in.
class GlobalsTable {
public:
    static constexpr i32 kCapacity = 24;
    static constexpr const char* kUnknownTitle = "Unknown";

    // Appends the document and reads its title. Nothing when it is there already (folder and name
    // compared without regard to ASCII case), when the table is full, or when the folder or name
    // is not a plain relative path that fits its field. True when the document is in the table.
    bool Add(const char* levelDir, const char* name);
    // Reads the title of the entry from its document file: the root element's "id", else
    // "Unknown".
    void LoadTitle(i32 index);
    void Clear() { count = 0; }

    // The documents section of a save file: i32 count, then per document the folder and name.
    bool Save(Stream& stream) const;
    // Replaces the table only when the whole section reads: false for a short section or a count
    // outside 0 to 24, and the table is then unchanged. Entries with unsafe paths are dropped.
    bool Load(Stream& stream);

    i32 Count() const { return count; }
    // Null outside 0 to Count() - 1.
    const GlobalDocument* At(i32 index) const;
    const GlobalDocument* Find(const char* levelDir, const char* name) const;
    // "<folder>\Globals\<name>.xml" of the entry; false outside the table or when it does not fit.
    bool DocumentPath(i32 index, char (&out)[kPathFieldSize]) const;

private:
    std::array<GlobalDocument, kCapacity> documents{};
    i32 count = 0;
};

extern GlobalsTable* g_globals;
