/*
 * Connects the "adventure" page to the bar: it names the page's controls, loads the sounds and
 * passes each callback on to the bar. The callbacks that need the page do nothing while Screen()
 * is null. The bar plays its sounds back through this handler, so the sounds are loaded in OnShow.
 */
#include "screens/AdventureHandler.h"

#include "screens/AdventureControls.h"

namespace {

// Pairs the control names of the page with the ids the bar switches on. Slots 1 to 7 must keep
// consecutive ids, 18 to 24, because the bar subtracts the first to find the position.
constexpr ScreenControl kControls[] = {
    {"menu", kControlMenu},
    {"inventory", kControlInventory},
    {"map", kControlMap},
    {"note", kControlNote},
    {"encyclopedia", kControlEncyclopedia},
    {"drawer", kControlDrawer},
    {"subtitle", kControlSubtitle},
    {"dialogue", kControlDialogue},
    {"slot_1", kControlFirstSlot},
    {"slot_2", kControlFirstSlot + 1},
    {"slot_3", kControlFirstSlot + 2},
    {"slot_4", kControlFirstSlot + 3},
    {"slot_5", kControlFirstSlot + 4},
    {"slot_6", kControlFirstSlot + 5},
    {"slot_7", kControlLastSlot},
    {"drawer_left", kControlDrawerLeft},
    {"drawer_right", kControlDrawerRight},
    {"phone_b1", kControlPhoneGreen},
    {"phone_b2", kControlPhoneRed},
    {"phone_center", kControlPhoneCenter},
    {"map_hi", kControlMapHighlight},
    {"note_hi", kControlNoteHighlight},
    {"pedia_hi", kControlPediaHighlight},
    {"debug_nodename", kControlDebugNodeName},
};

// In the order of AdventureSound.
constexpr const char* kSoundFiles[kAdventureSoundCount] = {
    "click_on_button.mp3",   "inventory_open.mp3",  "inventory_close.mp3",      "telephone_callstart.mp3",
    "telephone_off.mp3",     "telephone_on.mp3",    "telephone_pushbutton.mp3", "encyclo_bell.mp3",
    "jegyzet_bell.mp3",      "map_sign.mp3",        "inventory_lapoz.mp3",
};

}  // namespace

// The bar's constructor just stores the reference, so it may be given a handler that is still
// being built.
AdventureHandler::AdventureHandler() : ScreenHandler(kControls), bar(*this) {}

bool AdventureHandler::OnShow()
{
    if (IGuiScreen* const screen = Screen()) {
        bar.OnShow(*screen);
    }
    sounds.Reserve(kAdventureSoundCount);
    // The order matters: the bar asks for sounds by their AdventureSound number.
    for (const char* const file : kSoundFiles) {
        sounds.AddFile(file);
    }
    return true;
}

void AdventureHandler::OnEvent(const i32 controlId, const i32 code)
{
    if (IGuiScreen* const screen = Screen()) {
        bar.OnEvent(*screen, controlId, code);
    }
}

void AdventureHandler::OnChar(const i32 ch)
{
    if (IGuiScreen* const screen = Screen()) {
        bar.OnChar(*screen, ch);
    }
}

void AdventureHandler::OnUpdate()
{
    if (IGuiScreen* const screen = Screen()) {
        bar.OnUpdate(*screen);
    }
}

void AdventureHandler::OnDraw()
{
    // Needs no page, so it runs even without a screen.
    bar.OnDraw();
}

i32 AdventureHandler::OnMessage(const i32 msg, const std::intptr_t a, const std::intptr_t b)
{
    if (IGuiScreen* const screen = Screen()) {
        return bar.OnMessage(*screen, msg, a, b);
    }
    return 0;
}
