#pragma once

#include "platform/NameIndex.h"
#include "platform/Types.h"
#include "scene/Callback.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ReadStop;
class Stream;
class TiXmlElement;
struct SoundSlot;

struct Narration {
    char name[kNameFieldSize] = {};
    // The sound file below the level's "Narration" folder.
    char file[kNameFieldSize] = {};
    // The subtitle in the selected language; empty when there is none.
    std::string subtitle;
    bool single = false;
    bool played = false;
};

// One narration of the narrations section of a save file, its name cut to 99 characters.
struct NarrationSaveEntry {
    char name[kNameFieldSize] = {};
    bool played = false;
};

// The narrations section of a save file as read against a table: by the table's position, the
// played flag the section gives each narration it names (its last entry for one counts).
struct NarrationSaveSection {
    std::vector<std::optional<bool>> played;
};

// The level's narrations: spoken lines played as Speech sounds with their subtitle, one at a
// time; a single narration plays once per game.
class NarrationTable final : public ICallback {
public:
    NarrationTable() = default;
    NarrationTable(const NarrationTable&) = delete;
    NarrationTable& operator=(const NarrationTable&) = delete;
    // Releases the narration sound.
    ~NarrationTable() override;

    // Reads the narrations file (relative to the level folder) through the file system.
    bool LoadFile(const char* levelDir, const char* file);
    // One record per "narration" child of the root: its "name", "file" and "single"; then the
    // subtitles of the selected language.
    void Parse(const TiXmlElement* root, const char* levelDir = "");

    Narration* Find(const char* name);
    const Narration* Find(const char* name) const;

    // Plays the narration; the seconds it lasts, or 0 when nothing plays (unknown, single and
    // played, another narration still sounding, no sound file).
    f32 Play(const char* name);
    bool IsPlaying() const;
    // Stops the sound; the slot is kept.
    void Stop();
    // Gives the slot back; a subtitle still shown for it is hidden.
    void Release();
    // "%s\Narration\narration_%s.xml" of the level folder; none with the language "none" or with
    // subtitles switched off.
    void LoadSubtitles(const char* language);

    // Another line has taken the subtitle panel: the narration's end leaves that line up.
    void LeaveSubtitle() { subtitleShown = false; }
    // The narration sound has ended: its subtitle goes, unless another line has taken its place.
    void Notify(void* arg) override;

    // The narrations section of a save file: i32 count, then {name, u8 played} per narration.
    bool Save(Stream& stream) const;
    // Hands the section's entries to take one by one; false when the section ends early, its count
    // does not fit in the bytes left or take answers false (the read ends there).
    static bool ReadEntries(Stream& stream, const std::function<bool(const NarrationSaveEntry&)>& take);
    // Reads the section, matching each entry's name as it comes (without regard to ASCII case):
    // entries that name no narration are passed over, so what the section holds follows the
    // table, not the file. Nothing of the table changes. False as ReadEntries, or when stop says so.
    bool ReadSection(Stream& stream, NarrationSaveSection& section, ReadStop& stop) const;
    // The played flags the section gives.
    void ApplySection(const NarrationSaveSection& section);
    // ReadSection, then ApplySection; nothing changes when the section does not read.
    bool Load(Stream& stream);

    // Every narration counts as not played.
    void ResetPlayed();

    i32 Count() const { return static_cast<i32>(records.size()); }
    const SoundSlot* Sound() const { return sound; }

private:
    std::vector<Narration> records;
    // The records' names.
    NameIndex index;
    SoundSlot* sound = nullptr;
    char levelDir[kPathFieldSize] = {};
    // A subtitle is shown for the current sound and waits for its end.
    bool subtitleShown = false;
};

// The current level's table, set when an adventure starts.
extern NarrationTable* g_narrationTable;
