#pragma once

#include "game/ItemTable.h"
#include "platform/PerfCounter.h"
#include "platform/Types.h"
#include "screens/AdventureButtonFlash.h"
#include "screens/AdventureInventoryView.h"
#include "screens/AdventurePanelSlide.h"
#include "screens/AdventureSubtitleScroll.h"
#include "screens/ScreenFade.h"

#include <cstdint>
#include <optional>

class IGuiHandler;
class IGuiScreen;
struct GameTime;

// The behaviour of the in-game interface bar over its page: the drawer and the two panels that
// slide, the inventory view, the button flashes, the subtitle scroll, the phone panel and the
// menu button's fade into the game menu. Reaches the game through g_game, g_itemTable,
// g_cursorManager and g_soundManager; plays its sounds through the handler.
class AdventureBar {
public:
    static constexpr f64 kDrawerAutoCloseSeconds = 2.5;

    explicit AdventureBar(IGuiHandler& sounds);
    AdventureBar(const AdventureBar&) = delete;
    AdventureBar& operator=(const AdventureBar&) = delete;

    void OnShow(IGuiScreen& screen);
    void OnChar(IGuiScreen& screen, i32 ch);
    void OnEvent(IGuiScreen& screen, i32 controlId, i32 code);
    void OnUpdate(IGuiScreen& screen);
    // After the page: the menu fade, then the phone.
    void OnDraw();
    i32 OnMessage(IGuiScreen& screen, i32 msg, std::intptr_t a, std::intptr_t b);

    bool IsDrawerOpen() const { return drawerOpen; }
    bool IsSubtitleOpen() const { return subtitleOpen; }
    bool IsDialogueOpen() const { return dialogueOpen; }
    bool IsPhoneShown() const { return phoneShown; }
    bool IsBarShown() const { return barShown; }
    bool IsMapEnabled() const { return mapEnabled; }
    bool IsMenuFading() const { return menuFade.IsLeaving(); }
    bool IsScrolling() const { return subtitleScroll.IsScrolling(); }
    i32 HoveredSlot() const { return hoveredSlot; }
    const InventoryView& Inventory() const { return inventory; }

private:
    void ToggleDrawer();
    void OpenDrawer(bool automatic);
    void CloseDrawer();
    void RefreshInventory(IGuiScreen& screen, bool automaticOpening);
    void Scroll(IGuiScreen& screen, bool right);
    void OnSlotEvent(i32 k, i32 code);
    void OnSlotClick(ItemTable& items, i32 slot);
    // The item of an inventory slot, the "<none>" placeholder for an id no item has, null for an
    // empty slot.
    Item* ItemInSlot(ItemTable& items, i32 slot);
    void OnClick(IGuiScreen& screen, i32 controlId);
    void DrawMenuFade();
    void CloseDialogue();
    void SetSubtitle(IGuiScreen& screen, const char* text);
    void ShowSubtitle(IGuiScreen& screen, const char* text);
    // The subtitle panel slides in, or stays when its line ended in this frame.
    void OpenSubtitle(i64 now);
    void ShowDialogue(IGuiScreen& screen, std::intptr_t count, std::intptr_t texts);
    void SetPhoneShown(IGuiScreen& screen, bool shown);
    void SetMapEnabled(IGuiScreen& screen, bool enabled);
    void Flash(std::intptr_t button);

    IGuiHandler& sounds;
    PanelSlide drawerSlide;
    PanelSlide subtitleSlide;
    PanelSlide dialogueSlide;
    bool drawerOpen = false;
    bool subtitleOpen = false;
    // When the panel's line ended, in this frame: it slides away at the update unless a line
    // follows.
    std::optional<i64> subtitleEnded;
    bool dialogueOpen = false;
    bool phoneShown = false;
    bool barShown = true;
    InventoryView inventory;
    bool drawerAutoClose = false;
    i32 hoveredSlot = -1;
    // The menu fade and the drawer's automatic closing are timed apart, so that neither restarts
    // the other.
    ScreenFade menuFade;
    PerfCounter autoCloseTimer;
    SubtitleScroll subtitleScroll;
    bool mapEnabled = true;
    ButtonFlash flashes[3];
    Item noneItem;
};
