#pragma once

#include "game/ItemTable.h"
#include "platform/Types.h"

class IGuiScreen;

// The drawer's seven slot controls over the 60 inventory slots: what was last seen in the
// inventory, what the controls show, and where the view starts.
class InventoryView {
public:
    static constexpr i32 kVisibleSlots = 7;

    InventoryView() { Reset(); }

    // Nothing seen, nothing shown, the view at the first slot.
    void Reset();
    // Takes the inventory slots that changed since the last look and scrolls the view so that the
    // last changed one is shown. True when any changed.
    bool TakeChanges(const ItemTable& items);
    bool CanScrollLeft() const { return firstVisible > 0; }
    // Some slot right of the view holds an item.
    bool CanScrollRight(const ItemTable& items) const;
    // False when the view cannot move that way.
    bool ScrollLeft();
    bool ScrollRight(const ItemTable& items);
    // The scroll buttons enabled by where the view can go; slot controls whose item changed get
    // the item's picture, cursor shape and tip.
    void Show(IGuiScreen& screen, ItemTable& items);

    // The inventory slot under slot control k (0 to 6).
    i32 InventorySlotOf(const i32 k) const { return firstVisible + k; }
    i32 FirstVisible() const { return firstVisible; }
    i32 ShownId(const i32 k) const { return visibleIds[k]; }

private:
    void ShowSlot(IGuiScreen& screen, ItemTable& items, i32 k, i32 id);

    i32 slotCache[ItemTable::kSlotCount];
    i32 visibleIds[kVisibleSlots];
    i32 firstVisible = 0;
};
