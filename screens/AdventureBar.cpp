/*
 * Keeps the state of the interface bar and turns clicks, keys and game messages into slides,
 * sounds and calls on the game. Handlers mostly set a flag and start a slide; OnUpdate then
 * advances the slides, the inventory, the subtitle scroll and the flashes once per frame, and
 * OnDraw finishes the menu fade. The open flags hold the state aimed at, so a panel may still be
 * sliding out when its flag is already false. The game globals may be null, and the code that uses
 * them tests for that first.
 */
#include "screens/AdventureBar.h"

#include "audio/SoundManager.h"
#include "game/AdventureMessage.h"
#include "game/IGame.h"
#include "game/Phone.h"
#include "gui/GuiADialogue.h"
#include "gui/GuiButton.h"
#include "gui/GuiHandler.h"
#include "gui/GuiStaticText.h"
#include "gui/IGuiScreen.h"
#include "platform/Text.h"
#include "screens/AdventureControls.h"
#include "screens/AdventureGameTime.h"

#include <iterator>

namespace {

constexpr i32 kSpace = 32;
constexpr i32 kEmptySlot = -1;
constexpr i32 kMenuAction = 1;
constexpr const char* kEmptyText = "";

// The bell of each flashing button, by button index (map, notebook, encyclopedia).
constexpr i32 kFlashSounds[] = {kSoundMapSign, kSoundNoteBell, kSoundEncyclopediaBell};

bool RulesViewActive()
{
    return g_game != nullptr && g_game->IsRulesViewActive();
}

std::intptr_t TextArgument(const char* const text)
{
    return reinterpret_cast<std::intptr_t>(text);
}

void PressPhoneButton(const i32 controlId)
{
    if (g_phone == nullptr) {
        return;
    }
    if (controlId == kControlPhoneGreen) {
        g_phone->PressGreen();
    } else if (controlId == kControlPhoneRed) {
        g_phone->PressRed();
    } else {
        g_phone->ScrollPage();
    }
}

void DrawPhone()
{
    if (g_phone != nullptr) {
        g_phone->Update();
    }
}

}  // namespace

AdventureBar::AdventureBar(IGuiHandler& sounds)
    : sounds(sounds),
      drawerSlide(kGroupDrawer, 94),
      subtitleSlide(kGroupSubtitle, -100),
      dialogueSlide(kGroupDialogue, -100),
      subtitleScroll(kControlSubtitle),
      flashes{ButtonFlash(kControlMapHighlight), ButtonFlash(kControlNoteHighlight),
              ButtonFlash(kControlPediaHighlight)}
{
    // The name carried by the placeholder that ItemInSlot returns for an id with no item.
    CopyBounded(noneItem.name, "<none>");
}

// Brings the page in line with the flags kept here, since these outlast a single showing. Groups
// are set directly, without slides or sounds.
void AdventureBar::OnShow(IGuiScreen& screen)
{
    screen.SetGroupVisible(kGroupDrawer, drawerOpen);
    screen.SetGroupVisible(kGroupSubtitle, subtitleOpen);
    // subtitleOpen is already false when an end is pending, so the panel has just been hidden and
    // needs no slide at the next update.
    subtitleEnded.reset();
    screen.SetGroupVisible(kGroupDialogue, dialogueOpen);
    screen.SetGroupVisible(kGroupPhone, phoneShown);
    screen.SetGroupVisible(kGroupBar, barShown);
    inventory.Reset();
    // Passing false takes in the inventory without letting a change open the drawer.
    RefreshInventory(screen, false);
    menuFade.Reset();
    hoveredSlot = -1;
    screen.SetVisible(kControlDebugNodeName, false);
    SetMapEnabled(screen, mapEnabled);
    for (const ButtonFlash& flash : flashes) {
        screen.SetVisible(flash.ControlId(), false);
    }
}

void AdventureBar::OnChar(IGuiScreen& /*screen*/, const i32 ch)
{
    if (ch == kSpace) {
        ToggleDrawer();
    }
}

void AdventureBar::OnEvent(IGuiScreen& screen, const i32 controlId, const i32 code)
{
    // The seven slot controls have consecutive ids: control 20 becomes visible slot 2, counted
    // from 0.
    if (controlId >= kControlFirstSlot && controlId <= kControlLastSlot) {
        OnSlotEvent(controlId - kControlFirstSlot, code);
        return;
    }
    // For this control the code is the number of the chosen option, not an event kind, so it must
    // be handled before the click test.
    if (controlId == kControlDialogue) {
        if (g_game != nullptr) {
            g_game->SelectDialogueOption(code);
        }
        CloseDialogue();
        return;
    }
    if (code == kGuiEventClick) {
        OnClick(screen, controlId);
    }
}

void AdventureBar::OnClick(IGuiScreen& screen, const i32 controlId)
{
    switch (controlId) {
    case kControlMenu:
        // Only starts the fade; DrawMenuFade opens the menu once it is through.
        menuFade.StartOut(kMenuAction);
        break;
    case kControlInventory:
        ToggleDrawer();
        break;
    case kControlMap:
        // Asks the game's own variable and not mapEnabled, which sets the look of the button
        // through messages.
        if (g_game != nullptr && g_game->GetVariable("map_enabled") != 0) {
            screen.Open("map");
        }
        break;
    case kControlNote:
        screen.Open("notebook");
        break;
    case kControlEncyclopedia:
        screen.Open("encyclopedia");
        break;
    case kControlDrawerLeft:
        Scroll(screen, false);
        break;
    case kControlDrawerRight:
        Scroll(screen, true);
        break;
    case kControlPhoneGreen:
    case kControlPhoneRed:
    case kControlPhoneCenter:
        PressPhoneButton(controlId);
        break;
    default:
        break;
    }
}

void AdventureBar::OnUpdate(IGuiScreen& screen)
{
    const GameTime time = GameTime::Read();
    // Repeats the hover every frame while an item is carried over a filled slot. The slot may have
    // been emptied since the mouse entered, and then the placeholder stands in for the missing
    // item.
    if (hoveredSlot != -1 && g_game != nullptr && g_itemTable != nullptr) {
        Item* const item = ItemInSlot(*g_itemTable, hoveredSlot);
        g_game->HoverInventoryItem(item != nullptr ? item : &noneItem);
    }
    if (subtitleEnded.has_value()) {
        // No line followed the one that ended: the empty panel goes, from the line's end on.
        subtitleSlide.Start(false, *subtitleEnded);
        // Cleared so that the slide starts once, not again on every frame.
        subtitleEnded.reset();
    }
    subtitleSlide.Update(screen, time);
    drawerSlide.Update(screen, time);
    dialogueSlide.Update(screen, time);
    // The inventory is not polled under the rules view, so a change cannot open the drawer there.
    if (!RulesViewActive()) {
        RefreshInventory(screen, true);
    }
    // Applies just to a drawer that a change of inventory opened; one opened by hand stays until
    // it is closed.
    if (drawerAutoClose && autoCloseTimer.Elapsed() >= kDrawerAutoCloseSeconds) {
        CloseDrawer();
    }
    if (subtitleOpen) {
        subtitleScroll.Update(screen, time);
    }
    for (ButtonFlash& flash : flashes) {
        flash.Update(screen, barShown);
    }
}

void AdventureBar::OnDraw()
{
    DrawMenuFade();
    if (phoneShown) {
        DrawPhone();
    }
}

void AdventureBar::DrawMenuFade()
{
    // The fade gives a value when its action is due. kMenuAction is the one action started here,
    // so the value itself need not be looked at.
    if (!menuFade.Draw().has_value()) {
        return;
    }
    if (g_game != nullptr) {
        g_game->OpenGameMenu();
    }
    if (g_soundManager != nullptr) {
        g_soundManager->RestoreVolumes();
    }
}

// The meaning of a and b depends on the message: a is a flag, a button index or the number of
// choices, and b is a pointer to the text or to the choices. The result is 0 for every message,
// known or not.
i32 AdventureBar::OnMessage(IGuiScreen& screen, const i32 msg, const std::intptr_t a, const std::intptr_t b)
{
    const GameTime time = GameTime::Read();
    switch (msg) {
    case kMessageSubtitleOpen:
        // Also true for a panel whose line ended in this frame; OpenSubtitle then cancels the
        // pending end and the panel stays.
        if (!subtitleOpen) {
            OpenSubtitle(time.now);
            SetSubtitle(screen, kEmptyText);
            subtitleScroll.Stop();
        }
        break;
    case kMessageSubtitleHide:
        // After a line has ended the flag is already false, so this does nothing and the pending
        // slide at the update hides the panel.
        if (subtitleOpen) {
            subtitleOpen = false;
            subtitleSlide.Start(false, time.now);
        }
        break;
    case kMessageSubtitleText:
        ShowSubtitle(screen, reinterpret_cast<const char*>(b));
        break;
    case kMessageSubtitlePanel:
        subtitleOpen = a != 0;
        // Without this, an end still pending would slide away the panel just placed.
        subtitleEnded.reset();
        subtitleSlide.Place(screen, subtitleOpen);
        SetSubtitle(screen, kEmptyText);
        subtitleScroll.Stop();
        break;
    case kMessageDialogueChoices:
        ShowDialogue(screen, a, b);
        break;
    case kMessageDialogueClose:
        CloseDialogue();
        break;
    case kMessageInventoryOpen:
        if (!drawerOpen) {
            OpenDrawer(false);
        }
        break;
    case kMessageInventoryClose:
        if (drawerOpen) {
            CloseDrawer();
        }
        break;
    case kMessageInventoryToggle:
        ToggleDrawer();
        break;
    case kMessageInventorySet:
        drawerOpen = a != 0;
        // Drops a running automatic close, so that a drawer set open here is not shut by the old
        // timer.
        drawerAutoClose = false;
        drawerSlide.Place(screen, drawerOpen);
        break;
    case kMessagePhoneOn:
        SetPhoneShown(screen, true);
        break;
    case kMessagePhoneOff:
        SetPhoneShown(screen, false);
        break;
    case kMessageMapEnabled:
        SetMapEnabled(screen, true);
        break;
    case kMessageMapDisabled:
        SetMapEnabled(screen, false);
        break;
    case kMessageFlashButton:
        Flash(a);
        break;
    case kMessageInterface:
        barShown = a != 0;
        screen.SetGroupVisible(kGroupBar, barShown);
        // The group holds the highlights too, which stay as their blinks have them: a highlight
        // shown for good would lie over its button and take its clicks.
        for (const ButtonFlash& flash : flashes) {
            screen.SetVisible(flash.ControlId(), barShown && flash.IsLit());
        }
        break;
    default:
        break;
    }
    return 0;
}

void AdventureBar::ToggleDrawer()
{
    // Holds for the space key, the inventory button and the toggle message; the separate open and
    // close messages do not pass through here.
    if (RulesViewActive()) {
        return;
    }
    if (drawerOpen) {
        CloseDrawer();
    } else {
        OpenDrawer(false);
    }
}

void AdventureBar::OpenDrawer(const bool automatic)
{
    drawerOpen = true;
    // Overwritten on each opening, so the timer's old reading counts for nothing unless this
    // opening is automatic and restarts it.
    drawerAutoClose = automatic;
    if (automatic) {
        autoCloseTimer.Start();
    }
    drawerSlide.Start(true, GameTime::Read().now);
    sounds.PlaySound(kSoundInventoryOpen);
}

void AdventureBar::CloseDrawer()
{
    drawerOpen = false;
    drawerAutoClose = false;
    drawerSlide.Start(false, GameTime::Read().now);
    sounds.PlaySound(kSoundInventoryClose);
}

void AdventureBar::RefreshInventory(IGuiScreen& screen, const bool automaticOpening)
{
    if (g_itemTable == nullptr) {
        return;
    }
    // TakeChanges stands first because && stops at the first false: it must run even when the
    // drawer is open or may not open by itself.
    if (inventory.TakeChanges(*g_itemTable) && automaticOpening && !drawerOpen) {
        OpenDrawer(true);
    }
    inventory.Show(screen, *g_itemTable);
}

void AdventureBar::Scroll(IGuiScreen& screen, const bool right)
{
    if (g_itemTable == nullptr) {
        return;
    }
    const bool moved = right ? inventory.ScrollRight(*g_itemTable) : inventory.ScrollLeft();
    if (moved) {
        RefreshInventory(screen, false);
    }
}

Item* AdventureBar::ItemInSlot(ItemTable& items, const i32 slot)
{
    // Three results: null for an empty slot, the item for a known id, and otherwise the address of
    // the bar's own noneItem, which all such slots share.
    const i32 id = items.SlotItemId(slot);
    if (id == kEmptySlot) {
        return nullptr;
    }
    Item* const item = items.FindItemById(id);
    return item != nullptr ? item : &noneItem;
}

void AdventureBar::OnSlotEvent(const i32 k, const i32 code)
{
    if (g_itemTable == nullptr) {
        return;
    }
    ItemTable& items = *g_itemTable;
    // Visible positions shift as the drawer scrolls, so k is translated to the inventory's slot
    // before the table is asked.
    const i32 slot = inventory.InventorySlotOf(k);
    const Item* const held = items.HeldItem();
    switch (code) {
    case kGuiEventClick:
        OnSlotClick(items, slot);
        break;
    case kGuiEventMouseEnter:
        // Hovering matters only while an item is carried. Without one hoveredSlot is left alone,
        // and OnUpdate has nothing to repeat.
        if (held == nullptr) {
            break;
        }
        if (items.SlotItemId(slot) == kEmptySlot) {
            ShowCarriedImage(&held->cursorImage);
            break;
        }
        hoveredSlot = slot;
        if (g_game != nullptr) {
            g_game->HoverInventoryItem(ItemInSlot(items, slot));
        }
        break;
    case kGuiEventMouseLeave:
        hoveredSlot = -1;
        if (held != nullptr) {
            // Puts the carried item's own picture back once the mouse is off the slot.
            ShowCarriedImage(&held->cursorImage);
        }
        break;
    default:
        break;
    }
}

void AdventureBar::OnSlotClick(ItemTable& items, const i32 slot)
{
    Item* const item = ItemInSlot(items, slot);
    // With an empty hand, a usable item is used and anything else is exchanged, which picks it up.
    // With a carried item, an empty slot receives it and a filled one is combined with it.
    if (items.HeldItem() == nullptr) {
        if (item != nullptr && item->use && g_game != nullptr) {
            g_game->UseItem(item);
        } else {
            items.ExchangeWithSlot(slot);
        }
        return;
    }
    if (item == nullptr) {
        items.ExchangeWithSlot(slot);
    } else if (g_game != nullptr) {
        g_game->CombineHeldItemWith(item);
    }
}

void AdventureBar::CloseDialogue()
{
    if (dialogueOpen) {
        dialogueOpen = false;
        dialogueSlide.Start(false, GameTime::Read().now);
    }
}

void AdventureBar::SetSubtitle(IGuiScreen& screen, const char* const text)
{
    screen.SendMessage(kControlSubtitle, kStaticTextSetText, kStaticTextKeepAlign, TextArgument(text));
}

// Shows a new line, or notes the end of the last one. An end clears the text and leaves the slide
// to OnUpdate; a line arriving earlier in the same frame goes through OpenSubtitle, which forgets
// the end, so the panel does not flicker between lines.
void AdventureBar::ShowSubtitle(IGuiScreen& screen, const char* const text)
{
    const GameTime time = GameTime::Read();
    if (text == nullptr || text[0] == '\0') {
        // A line that has ended takes the panel with it, so that no empty box is left up, unless
        // the next line comes before the frame's update: then only the text changes.
        SetSubtitle(screen, kEmptyText);
        subtitleScroll.Stop();
        if (subtitleOpen) {
            subtitleOpen = false;
            subtitleEnded = time.now;
        }
        return;
    }
    OpenSubtitle(time.now);
    // The text must be set before the control is asked for its lines left, as the scroll is begun
    // with that answer.
    SetSubtitle(screen, text);
    subtitleScroll.Begin(screen.SendMessage(kControlSubtitle, kStaticTextLinesLeft, 0, 0), time.now);
}

void AdventureBar::OpenSubtitle(const i64 now)
{
    if (subtitleEnded.has_value()) {
        // Still in its place: it stays.
        subtitleEnded.reset();
        subtitleOpen = true;
    } else if (!subtitleOpen) {
        subtitleOpen = true;
        subtitleSlide.Start(true, now);
    }
}

void AdventureBar::ShowDialogue(IGuiScreen& screen, const std::intptr_t count, const std::intptr_t texts)
{
    const GameTime time = GameTime::Read();
    dialogueOpen = true;
    dialogueSlide.Start(true, time.now);
    screen.SendMessage(kControlDialogue, kADialogueSetChoices, count, texts);
    // The choices replace the subtitle. If its line has just ended, the flag is already false and
    // OnUpdate slides the panel out.
    if (subtitleOpen) {
        subtitleOpen = false;
        subtitleSlide.Start(false, time.now);
    }
}

void AdventureBar::SetPhoneShown(IGuiScreen& screen, const bool shown)
{
    // A repeated message must not play the sound again.
    if (phoneShown == shown) {
        return;
    }
    phoneShown = shown;
    screen.SetGroupVisible(kGroupPhone, shown);
    sounds.PlaySound(shown ? kSoundPhoneOn : kSoundPhoneOff);
}

void AdventureBar::SetMapEnabled(IGuiScreen& screen, const bool enabled)
{
    // Remembered so that OnShow can send the same state to the button again.
    mapEnabled = enabled;
    screen.SendMessage(kControlMap, enabled ? kButtonEnable : kButtonDisable, 0, 0);
}

void AdventureBar::Flash(const std::intptr_t button)
{
    // Indexes are 0 map, 1 notebook and 2 encyclopedia; others are ignored. The range is tested
    // while still signed, because -1 would turn into a huge index. The sounds and the highlights
    // must keep the same order.
    if (button < 0 || button >= static_cast<std::intptr_t>(std::size(flashes))) {
        return;
    }
    const auto index = static_cast<std::size_t>(button);
    sounds.PlaySound(kFlashSounds[index]);
    flashes[index].Start();
}
