#pragma once

#include "platform/Types.h"

#include <vector>

class TiXmlElement;
struct SoundSlot;

// The sound effects of a node: started on entry or by scripts, panned and faded by the direction
// the player looks.
class SfxList {
public:
    struct Entry {
        i32 id = 0;
        char file[kNameFieldSize] = {};
        bool loop = true;
        bool active = true;
        SoundSlot* slot = nullptr;
        f32 dir[3] = {0.0f, 0.0f, 0.0f};
        bool hasDir = false;
    };

    // Pan (clamped to 0..254) and volume factor of a sound lying the given degrees (0..360)
    // from the view.
    struct Direction {
        i32 pan = 128;
        f32 factor = 1.0f;
    };
    static Direction DirectionFor(f32 degrees);

    SfxList() = default;
    SfxList(const SfxList&) = delete;
    SfxList& operator=(const SfxList&) = delete;
    ~SfxList();

    // One entry per "fx" child, ids by default their position among them.
    void Load(const TiXmlElement* effects);
    void Start();
    void Play(i32 id);
    void Stop(i32 id);
    void StopAll();
    void UpdateDirection(f32 yawRadians);

    i32 Count() const { return static_cast<i32>(entries.size()); }
    const Entry& At(const i32 index) const { return entries[static_cast<std::size_t>(index)]; }

private:
    Entry* Find(i32 id);
    static bool Open(Entry& entry);
    static void ApplyDirection(const Entry& entry, f32 degrees);

    std::vector<Entry> entries;
    f32 lastYaw = -1.0f;
};
