#pragma once

#include "platform/Types.h"

#include <vector>

class TiXmlElement;

// Narrations of a node that start by themselves a fixed time after the node is entered; each is
// tried once per visit.
class NarrationSchedule {
public:
    struct Entry {
        char name[kNameFieldSize] = {};
        f32 start = 0.0f;
        bool played = false;
    };

    // Seconds after entry for a start word ("fast", "now", "normal", "slow"; others as "now").
    static f32 StartSeconds(const char* word);

    // One entry per "narration" child.
    void Load(const TiXmlElement* narrations);
    void Reset();
    // Hands every due, unplayed narration to the narration table.
    void Update();

    i32 Count() const { return static_cast<i32>(entries.size()); }
    const Entry& At(const i32 index) const { return entries[static_cast<std::size_t>(index)]; }

private:
    std::vector<Entry> entries;
    i64 start = 0;
};
