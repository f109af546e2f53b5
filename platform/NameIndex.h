#pragma once

#include "platform/Text.h"
#include "platform/Types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

// Names found without regard to ASCII case, each at the first position it was added at: a lookup
// costs the name's length, however many names there are.
class NameIndex {
public:
    static constexpr u32 kNone = 0xFFFFFFFFu;

    void Clear();
    // The name takes the next position (Count() before the call); a name added before keeps its
    // first position.
    void Add(std::string_view name);
    // The first position of a name equal to this one without regard to ASCII case; kNone when none.
    u32 Find(std::string_view name) const;
    u32 Count() const { return count; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(const std::string_view a, const std::string_view b) const { return EqualsNoCase(a, b); }
    };

    std::unordered_map<std::string, u32, Hash, Equal> firstPositions;
    u32 count = 0;
};
