#pragma once

#include "platform/Types.h"

#include <vector>

class Stream;

// One found note of the notebook section of a save file.
struct NoteSaveEntry {
    char id[kNameFieldSize] = {};
    u32 day = 0;
};

// The notebook section of a save file, read without touching the notebook.
struct NotebookSaveSection {
    // False for a section of another version: it restores no notes.
    bool knownVersion = false;
    std::vector<NoteSaveEntry> notes;
};

// The notes the player finds. Stand-in until the notebook is built: it reads no notes file and
// records nothing, so its save section is an empty table of the notebook's layout.
class Notebook {
public:
    static constexpr u32 kSaveVersion = 0xFFFE;

    void LoadFile() {}
    void Clear() {}
    void AddNote(const char* id, i32 day, bool flash);

    // u32 version 0xFFFE, u32 count, then {note id, u32 day} per found note.
    bool Save(Stream& stream) const;
    // Another version than 0xFFFE ends the section after its four bytes. False when it ends early
    // or its count does not fit in the bytes left.
    static bool ReadSection(Stream& stream, NotebookSaveSection& section);
    // The found notes are cleared, then the section's notes are found again without flashing.
    void ApplySection(const NotebookSaveSection& section);
    // ReadSection, then ApplySection; nothing changes when the section does not read.
    bool Load(Stream& stream);
};

extern Notebook* g_notebook;
