#pragma once

// A save whose item list is grown past its own items, read through the game's save reader, for
// fixtures that show what a long list costs. Header only: users link the game library.

#include "game/SaveGameRecord.h"
#include "platform/SaveValues.h"
#include "platform/WriteBuffer.h"
#include "tools/common/ToolFiles.h"

#include <vector>

// The save with its item list grown to count entries: its own entries first, then the ids from
// firstExtraId up, every other one in the inventory; the slots and every other section stay as
// they were, byte for byte. False when the save does not read, count is below its own entries or
// the ids would pass the i32 range.
inline bool GrowSaveItemList(const std::vector<u8>& save, const u32 count, const i32 firstExtraId,
                             std::vector<u8>& out)
{
    ByteStream stream(save);
    SaveGameRecord record;
    SaveFault fault;
    const std::vector<ItemSaveFlag>& own = record.items.flags;
    if (!ReadSaveGame(stream, record, fault) || count < own.size() || count > 0x7FFFFFFFu || firstExtraId < 0 ||
        static_cast<u64>(firstExtraId) + count > 0x7FFFFFFFu) {
        return false;
    }
    WriteBuffer items;
    items.Open(nullptr, 0);
    bool written = WriteI32(items, static_cast<i32>(count));
    for (const ItemSaveFlag& flag : own) {
        written = written && WriteI32(items, flag.id) && WriteU8(items, flag.inInventory ? 1 : 0);
    }
    for (u32 extra = 0; written && extra < count - own.size(); ++extra) {
        written = WriteI32(items, firstExtraId + static_cast<i32>(extra)) && WriteU8(items, extra % 2 == 1 ? 1 : 0);
    }
    written = written && WriteI32(items, kInventorySlotCount);
    for (const i32 slot : record.items.slots) {
        written = written && WriteI32(items, slot);
    }
    if (!written) {
        return false;
    }
    out.assign(save.begin(), save.begin() + record.offsets.items);
    out.insert(out.end(), items.Data(), items.Data() + items.GetSize());
    out.insert(out.end(), save.begin() + record.offsets.narrations, save.end());
    return true;
}
