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

struct Note {
    char id[kNameFieldSize] = {};
    // The display name in the current language; empty until the names are loaded.
    char name[kNameFieldSize] = {};
    // The movie that finds this note; empty when none.
    char subtitle[kNameFieldSize] = {};
};

struct NoteEntry {
    u32 noteIndex = 0;
    // The variable "day" when the note was found.
    u32 day = 0;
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
    // Another version than 0xFFFE ends the section after its four bytes. False when it ends early
    // or its count does not fit in the bytes left.
    static bool ReadSection(Stream& stream, NotebookSaveSection& section);
    // The found notes are cleared, then the section's notes are found again without flashing.
    void ApplySection(const NotebookSaveSection& section);
    // ReadSection, then ApplySection; nothing changes when the section does not read.
    bool Load(Stream& stream);

private:
    void Find(u32 noteIndex, i32 day, bool flash);

    std::vector<Note> notes;
    std::vector<NoteEntry> found;
};

extern Notebook* g_notebook;
