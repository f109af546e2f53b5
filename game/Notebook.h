#pragma once

#include "platform/NameIndex.h"
#include "platform/Types.h"

#include <functional>
#include <vector>

class ReadStop;
class Stream;

// One found note of the notebook section of a save file, its id cut to 99 characters.
struct NoteSaveEntry {
    char id[kNameFieldSize] = {};
    u32 day = 0;
};

struct NoteEntry {
    u32 noteIndex = 0;
    // The variable "day" when the note was found.
    u32 day = 0;
};

// The notebook section of a save file as read against a notebook, which it does not change.
struct NotebookSaveSection {
    // False for a section of another version: it restores no notes.
    bool knownVersion = false;
    // The notes its entries find again, in the order found.
    std::vector<NoteEntry> found;
};

struct Note {
    char id[kNameFieldSize] = {};
    // The display name in the current language; empty until the names are loaded.
    char name[kNameFieldSize] = {};
    // The movie that finds this note; empty when none.
    char subtitle[kNameFieldSize] = {};
};

// The notes the player can find, from "Level_00\notebook.xml" with their names in the selected
// language, and which of them have been found, on which day, in the order found.
class Notebook {
public:
    static constexpr u32 kSaveVersion = 0xFFFE;

    // Reads the notes and their names; any failure leaves the notebook without notes.
    void LoadFile();
    // "Level_00\notebook_%s.xml" of the language suffix; a missing file keeps the names.
    void LoadNames();
    // Finds every note of that id (without regard to ASCII case) not found yet; each find
    // flashes the notebook button when flash is set.
    void AddNote(const char* id, i32 day, bool flash);
    // Finds every note not found yet whose movie is that one, flashing the button per find.
    void AddNoteForMovie(const char* movieName, i32 day);
    bool Contains(u32 noteIndex) const;
    // Forgets every find.
    void Clear() { found.clear(); }

    const std::vector<Note>& Notes() const { return notes; }
    const std::vector<NoteEntry>& Found() const { return found; }

    // u32 version 0xFFFE, u32 count, then {note id, u32 day} per found note.
    bool Save(Stream& stream) const;
    // Hands the section's entries to take one by one; another version than 0xFFFE ends the section
    // after its four bytes, with knownVersion false. False when it ends early, its count does not
    // fit in the bytes left or take answers false (the read ends there).
    static bool ReadEntries(Stream& stream, bool& knownVersion, const std::function<bool(const NoteSaveEntry&)>& take);
    // Reads the section, finding each entry's notes as it comes, as AddNote would: ids that name
    // no note are passed over, so what the section holds follows the notebook, not the file.
    // False as ReadEntries, or when stop says so.
    bool ReadSection(Stream& stream, NotebookSaveSection& section, ReadStop& stop) const;
    // The found notes are cleared, then the section's notes are found again without flashing.
    void ApplySection(const NotebookSaveSection& section);
    // ReadSection, then ApplySection; nothing changes when the section does not read.
    bool Load(Stream& stream);

private:
    void Find(u32 noteIndex, i32 day, bool flash);
    // The first note of that id, and after each note the next of the same id: kNone after the last.
    u32 FirstWithId(const char* id) const;
    u32 NextWithSameId(u32 noteIndex) const { return nextWithSameId[noteIndex]; }

    std::vector<Note> notes;
    // The notes' ids.
    NameIndex ids;
    std::vector<u32> nextWithSameId;
    std::vector<NoteEntry> found;
};

extern Notebook* g_notebook;
