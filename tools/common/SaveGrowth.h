#pragma once

// A save with one of its lists grown past its own entries, for fixtures that show what a long list
// costs. The lists are found through the game's save reader, and every byte outside the grown list
// stays as it was. Header only: users link the game library.

#include "game/SaveGameRecord.h"
#include "platform/SaveValues.h"
#include "platform/WriteBuffer.h"
#include "tools/common/ToolFiles.h"

#include <cstdio>
#include <vector>

// The names of the entries added to a narration, variable or notebook list: all empty (the
// smallest entries a list can hold), or "grown_<n>" numbered from 0, names the game does not know.
enum class GrownNames { kEmpty, kNumbered };

namespace save_growth_detail {

inline bool ReadCount(const std::vector<u8>& save, const std::size_t at, u32& count)
{
    if (at + 4 > save.size()) {
        return false;
    }
    count = 0;
    for (std::size_t byte = 0; byte < 4; ++byte) {
        count |= static_cast<u32>(save[at + byte]) << (8 * byte);
    }
    return true;
}

// The save with the count at countAt raised by added and the bytes of the added entries put in at
// listEnd, where the list's own entries end.
inline bool InsertEntries(const std::vector<u8>& save, const std::size_t countAt, const std::size_t listEnd,
                          const u64 added, const WriteBuffer& entries, std::vector<u8>& out)
{
    u32 own = 0;
    if (!ReadCount(save, countAt, own) || listEnd < countAt + 4 || listEnd > save.size() || own + added > 0x7FFFFFFFu) {
        return false;
    }
    WriteBuffer count;
    count.Open(nullptr, 0);
    if (!WriteU32(count, static_cast<u32>(own + added))) {
        return false;
    }
    out.assign(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(countAt));
    out.insert(out.end(), count.Data(), count.Data() + count.GetSize());
    out.insert(out.end(), save.begin() + static_cast<std::ptrdiff_t>(countAt + 4),
               save.begin() + static_cast<std::ptrdiff_t>(listEnd));
    out.insert(out.end(), entries.Data(), entries.Data() + entries.GetSize());
    out.insert(out.end(), save.begin() + static_cast<std::ptrdiff_t>(listEnd), save.end());
    return true;
}

// added entries of a name followed by value bytes written by writeValue(entry).
template <typename WriteValue>
bool NamedEntries(const u32 added, const GrownNames names, WriteBuffer& entries, WriteValue writeValue)
{
    entries.Open(nullptr, 0);
    char name[kNameFieldSize] = {};
    for (u32 entry = 0; entry < added; ++entry) {
        if (names == GrownNames::kNumbered) {
            std::snprintf(name, sizeof name, "grown_%u", entry);
        }
        if (!WriteSaveText(entries, name) || !writeValue(entries, entry)) {
            return false;
        }
    }
    return true;
}

inline bool ReadRecord(const std::vector<u8>& save, SaveGameRecord& record)
{
    ByteStream stream(save);
    SaveFault fault;
    return ReadSaveGame(stream, record, fault);
}

// The save with added named entries at the end of the list whose count stands at the start of one
// section (plus countSkip bytes) and whose entries end where the next section starts.
template <typename WriteValue>
bool GrowNamedList(const std::vector<u8>& save, u32 SaveSectionOffsets::*section, u32 SaveSectionOffsets::*next,
                   const u32 countSkip, const u32 added, const GrownNames names, WriteValue writeValue,
                   std::vector<u8>& out)
{
    SaveGameRecord record;
    WriteBuffer entries;
    return ReadRecord(save, record) && NamedEntries(added, names, entries, writeValue) &&
           InsertEntries(save, record.offsets.*section + countSkip, record.offsets.*next, added, entries, out);
}

}  // namespace save_growth_detail

// The save with its item list grown to count entries: its own entries first, then the ids from
// firstExtraId up, every other one in the inventory; the slots and every other section stay as
// they were, byte for byte. False when the save does not read, count is below its own entries or
// the ids would pass the i32 range.
inline bool GrowSaveItemList(const std::vector<u8>& save, const u32 count, const i32 firstExtraId,
                             std::vector<u8>& out)
{
    using namespace save_growth_detail;
    constexpr u32 kItemEntrySize = 4 + 1;
    SaveGameRecord record;
    u32 own = 0;
    if (!ReadRecord(save, record) || !ReadCount(save, record.offsets.items, own) || count < own ||
        count > 0x7FFFFFFFu || firstExtraId < 0 || static_cast<u64>(firstExtraId) + count > 0x7FFFFFFFu) {
        return false;
    }
    WriteBuffer items;
    items.Open(nullptr, 0);
    for (u32 extra = 0; extra < count - own; ++extra) {
        if (!WriteI32(items, firstExtraId + static_cast<i32>(extra)) || !WriteU8(items, extra % 2 == 1 ? 1 : 0)) {
            return false;
        }
    }
    return InsertEntries(save, record.offsets.items, record.offsets.items + 4 + std::size_t{own} * kItemEntrySize,
                         count - own, items, out);
}

// The save with added narrations after its own, every other one played.
inline bool GrowSaveNarrations(const std::vector<u8>& save, const u32 added, const GrownNames names,
                               std::vector<u8>& out)
{
    return save_growth_detail::GrowNamedList(
        save, &SaveSectionOffsets::narrations, &SaveSectionOffsets::variables, 0, added, names,
        [](WriteBuffer& to, const u32 entry) { return WriteU8(to, entry % 2 == 1 ? 1 : 0); }, out);
}

// The save with added variables after its own, each holding its number.
inline bool GrowSaveVariables(const std::vector<u8>& save, const u32 added, const GrownNames names,
                              std::vector<u8>& out)
{
    return save_growth_detail::GrowNamedList(
        save, &SaveSectionOffsets::variables, &SaveSectionOffsets::documents, 0, added, names,
        [](WriteBuffer& to, const u32 entry) { return WriteI32(to, static_cast<i32>(entry)); }, out);
}

// The save with added found notes after its own, each found on day 1; false for a notebook of
// another version, which holds no list.
inline bool GrowSaveNotebook(const std::vector<u8>& save, const u32 added, const GrownNames names,
                             std::vector<u8>& out)
{
    using namespace save_growth_detail;
    SaveGameRecord record;
    u32 version = 0;
    return ReadRecord(save, record) && ReadCount(save, record.offsets.notebook, version) && version == 0xFFFE &&
           GrowNamedList(
               save, &SaveSectionOffsets::notebook, &SaveSectionOffsets::phone, 4, added, names,
               [](WriteBuffer& to, u32) { return WriteU32(to, 1); }, out);
}
