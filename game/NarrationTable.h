#pragma once

#include "platform/Types.h"
#include "scene/Callback.h"

#include <string>
#include <vector>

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

// One narration of the narrations section of a save file.
struct NarrationSaveEntry {
    char name[kNameFieldSize] = {};
    bool played = false;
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
    const SoundSlot* Sound() const { return sound; }

private:
    std::vector<Narration> records;
    SoundSlot* sound = nullptr;
    char levelDir[kPathFieldSize] = {};
    // A subtitle is shown for the current sound and waits for its end.
    bool subtitleShown = false;
};

// The current level's table, set when an adventure starts.
extern NarrationTable* g_narrationTable;
