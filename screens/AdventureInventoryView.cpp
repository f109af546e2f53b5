/*
 * Maps the drawer's slot controls onto a sliding window of the inventory and sends a control new
 * contents only when its item id differs. TakeChanges compares the inventory with slotCache and
 * moves firstVisible; Show then compares the window with visibleIds and messages the controls that
 * differ. The two caches are separate, so a scroll refreshes controls without counting as an
 * inventory change.
 */
#include "screens/AdventureInventoryView.h"

#include "gui/GuiAInvSlot.h"
#include "gui/IGuiScreen.h"
#include "screens/AdventureControls.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

constexpr i32 kEmptySlot = -1;
constexpr i32 kUseCursor = 3;
constexpr i32 kPlainCursor = 0;

}  // namespace

void InventoryView::Reset()
{
    std::fill(std::begin(slotCache), std::end(slotCache), kEmptySlot);
    std::fill(std::begin(visibleIds), std::end(visibleIds), kEmptySlot);
    firstVisible = 0;
}

bool InventoryView::TakeChanges(const ItemTable& items)
{
    bool changed = false;
    for (i32 slot = 0; slot < ItemTable::kSlotCount; ++slot) {
        const i32 id = items.SlotItemId(slot);
        if (id == slotCache[slot]) {
            continue;
        }
        changed = true;
        slotCache[slot] = id;
        // With the view at 0, a change in slot 9 gives 9 - 6 = 3: slots 3 to 9 are in view and the
        // changed one sits at the right edge.
        if (slot >= firstVisible + kVisibleSlots) {
            firstVisible = slot - (kVisibleSlots - 1);
        }
        if (slot < firstVisible) {
            firstVisible = slot;
        }
    }
    return changed;
}

bool InventoryView::CanScrollRight(const ItemTable& items) const
{
    // Empty slots alone do not allow a scroll. At firstVisible 53 the loop starts at 60 and ends
    // at once, which keeps InventorySlotOf inside the inventory.
    for (i32 slot = firstVisible + kVisibleSlots; slot < ItemTable::kSlotCount; ++slot) {
        if (items.SlotItemId(slot) != kEmptySlot) {
            return true;
        }
    }
    return false;
}

bool InventoryView::ScrollLeft()
{
    if (!CanScrollLeft()) {
        return false;
    }
    --firstVisible;
    return true;
}

bool InventoryView::ScrollRight(const ItemTable& items)
{
    if (!CanScrollRight(items)) {
        return false;
    }
    ++firstVisible;
    return true;
}

void InventoryView::Show(IGuiScreen& screen, ItemTable& items)
{
    screen.SetEnabled(kControlDrawerRight, CanScrollRight(items));
    screen.SetEnabled(kControlDrawerLeft, CanScrollLeft());
    for (i32 k = 0; k < kVisibleSlots; ++k) {
        const i32 id = items.SlotItemId(InventorySlotOf(k));
        if (id != visibleIds[k]) {
            visibleIds[k] = id;
            ShowSlot(screen, items, k, id);
        }
    }
}

void InventoryView::ShowSlot(IGuiScreen& screen, ItemTable& items, const i32 k, const i32 id)
{
    // An id that the table does not know is shown like an empty slot.
    const Item* const item = id != kEmptySlot ? items.FindItemById(id) : nullptr;
    const i32 control = kControlFirstSlot + k;
    if (item == nullptr) {
        screen.SendMessage(control, kAInvSlotSetItem, kPlainCursor, 0);
        screen.SendMessage(control, kAInvSlotSetName, 0, 0);
        return;
    }
    screen.SendMessage(control, kAInvSlotSetItem, item->use ? kUseCursor : kPlainCursor,
                       reinterpret_cast<std::intptr_t>(item->icon.Image()));
    screen.SendMessage(control, kAInvSlotSetName, 0, reinterpret_cast<std::intptr_t>(item->tip));
}
