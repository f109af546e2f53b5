/*
 * Shows the pins of the known places and turns a click on one into a scene change. OnShow locks
 * the scene, makes each pin's control group visible according to its level variable and plays the
 * opening sound. OnEvent shows a pin's label while the mouse is over it; a click first goes
 * through Leave, which unlocks and closes, and then through Travel, which looks the pin up in the
 * level's map table. Pins are counted from 1 in the table and in the groups, while control ids
 * start at kFirstPin.
 */
#include "screens/MapHandler.h"

#include "game/IGame.h"
#include "game/LevelContent.h"
#include "gui/IGuiScreen.h"

#include <cstdio>

namespace {

// "pin-1" to "pin-25", "icon-1" to "icon-25" and "exit".
struct MapControlNames {
    // The table entries point into these two arrays, so the object has to stay where it was built;
    // a copy would still point at the first one's names. ControlNames keeps a single static
    // instance for that reason.
    char pins[MapTable::kPinCount][24];
    char labels[MapTable::kPinCount][24];
    ScreenControl table[2 * MapTable::kPinCount + 1];

    MapControlNames()
    {
        for (i32 index = 0; index < MapTable::kPinCount; ++index) {
            std::snprintf(pins[index], sizeof pins[index], "pin-%d", index + 1);
            std::snprintf(labels[index], sizeof labels[index], "icon-%d", index + 1);
            // Pins take the even places and labels the odd ones: index 2 fills entry 4 with
            // "pin-3", id 103, and entry 5 with "icon-3", id 203.
            table[2 * index] = {pins[index], MapHandler::kFirstPin + index};
            table[2 * index + 1] = {labels[index], MapHandler::kFirstLabel + index};
        }
        table[2 * MapTable::kPinCount] = {"exit", MapHandler::kExit};
    }
};

const MapControlNames& ControlNames()
{
    static const MapControlNames names;
    return names;
}

// The order has to match the Sound enum, whose values are used as indices for Play.
constexpr const char* kMapSounds[] = {"map_close.mp3", "map_open.mp3"};

bool IsPin(const i32 controlId)
{
    return controlId >= MapHandler::kFirstPin && controlId < MapHandler::kFirstPin + 99;
}

}  // namespace

MapHandler::MapHandler() : ScreenHandler(ControlNames().table) {}

bool MapHandler::OnShow()
{
    if (g_game != nullptr) {
        g_game->LockScreen(true);
    }
    if (IGuiScreen* const screen = Screen()) {
        screen->SetGroupVisible(kHiddenGroup, false);
        const MapTable& places = g_levelContent.Map();
        for (i32 pin = 1; pin <= MapTable::kPinCount; ++pin) {
            char variable[kNameFieldSize];
            // A pin without a variable name, or with a variable of 0, is hidden; so are all pins
            // when there is no game.
            const bool known = places.VariableName(pin, variable) && g_game != nullptr && g_game->GetVariable(variable) != 0;
            screen->SetGroupVisible(pin, known);
        }
    }
    sounds.Reserve(static_cast<i32>(std::size(kMapSounds)));
    for (const char* const file : kMapSounds) {
        sounds.AddFile(file);
    }
    sounds.Play(kSoundOpen);
    return true;
}

void MapHandler::OnEvent(const i32 controlId, const i32 code)
{
    IGuiScreen* const screen = Screen();
    if (screen == nullptr) {
        return;
    }
    if (controlId == kExit) {
        if (code == kGuiEventClick) {
            Leave();
        }
        return;
    }
    if (!IsPin(controlId)) {
        return;
    }
    if (code == kGuiEventMouseEnter || code == kGuiEventMouseLeave) {
        screen->SetVisible(controlId + kLabelOffset, code == kGuiEventMouseEnter);
    } else if (code == kGuiEventClick) {
        Leave();
        // Control 103 gives pin 3. The map is already closed here, also when the place turns out
        // to have no scene and Travel does nothing.
        Travel(controlId - kFirstPin + 1);
    }
}

void MapHandler::Leave() const
{
    if (g_game != nullptr) {
        g_game->LockScreen(false);
    }
    if (IGuiScreen* const screen = Screen()) {
        screen->Close();
    }
}

void MapHandler::Travel(const i32 pin) const
{
    const MapPlace* const place = g_levelContent.Map().Place(pin);
    if (place == nullptr || place->scene[0] == '\0' || g_game == nullptr) {
        return;
    }
    const char* scene = place->scene;
    const char* node = place->node[0] != '\0' ? place->node : nullptr;
    // A visit variable of exactly 1 sends the player to the visit scene instead, with no node,
    // since the place's node belongs to its ordinary scene.
    if (place->visitVariable[0] != '\0' && place->visitScene[0] != '\0' && g_game->GetVariable(place->visitVariable) == 1) {
        scene = place->visitScene;
        node = nullptr;
    }
    g_game->SetVariable("jump_map", 1);
    g_game->RequestSceneChange(scene, node);
}
