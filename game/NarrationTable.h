#pragma once

#include "platform/Types.h"

#include <vector>

class Stream;
class TiXmlElement;

struct Narration {
    char name[kNameFieldSize] = {};
    bool played = false;
};

// One narration of the narrations section of a save file.
struct NarrationSaveEntry {
    char name[kNameFieldSize] = {};
    bool played = false;
};

// The level's narrations. Not yet complete: it reads the names and keeps the played flags;
// files, sound and subtitles are still to come, so nothing plays.
class NarrationTable {
public:
    // Reads the narrations file (relative to the level folder) through the file system.
    bool LoadFile(const char* levelDir, const char* file);
    // One record per "narration" child of the root: its "name".
    void Parse(const TiXmlElement* root);

    Narration* Find(const char* name);
    const Narration* Find(const char* name) const;

    // The seconds the narration lasts; 0 while no sound is played.
    f32 Play(const char* name);
    bool IsPlaying() const { return false; }
    // Stand-ins until the narration sound is built: there is no sound to stop or release, no
    // subtitles to read.
    void Stop() {}
    void Release() {}
    void LoadSubtitles(const char* /*language*/) {}

    // The narrations section of a save file: i32 count, then {name, u8 played} per narration.
    bool Save(Stream& stream) const;
    // Reads the section without touching a table; false when it ends early or its count does not
    // fit in the bytes left.
    static bool ReadSection(Stream& stream, std::vector<NarrationSaveEntry>& entries);
    // The played flags of the narrations the entries name (without regard to ASCII case).
    void ApplySection(const std::vector<NarrationSaveEntry>& entries);
    // ReadSection, then ApplySection; nothing changes when the section does not read.
    bool Load(Stream& stream);

    // Every narration counts as not played.
    void ResetPlayed();

    i32 Count() const { return static_cast<i32>(records.size()); }

private:
    std::vector<Narration> records;
};

// The current level's table, set when an adventure starts.
extern NarrationTable* g_narrationTable;
