/*
 * Maps names to the positions they were added at; hashing and comparing both ignore ASCII case, so
 * differently cased spellings meet in one entry.
 */
#include "platform/NameIndex.h"

std::size_t NameIndex::Hash::operator()(const std::string_view name) const
{
    // FNV-1a over the lowered bytes.
    u64 hash = 0xCBF29CE484222325ull;
    for (const char c : name) {
        hash = (hash ^ static_cast<u8>(LowerAscii(c))) * 0x100000001B3ull;
    }
    return static_cast<std::size_t>(hash);
}

void NameIndex::Clear()
{
    firstPositions.clear();
    count = 0;
}

void NameIndex::Add(const std::string_view name)
{
    // A repeated name inserts nothing but still uses up a position: adding a, A, b puts b at 2.
    firstPositions.try_emplace(std::string(name), count);
    ++count;
}

u32 NameIndex::Find(const std::string_view name) const
{
    const auto found = firstPositions.find(name);
    return found != firstPositions.end() ? found->second : kNone;
}
