#pragma once

#include "platform/Types.h"

// Control ids of the "adventure" screen (the interface bar).
enum AdventureControl : i32 {
    kControlMenu = 10,
    kControlInventory = 11,
    kControlMap = 12,
    kControlNote = 13,
    kControlEncyclopedia = 14,
    kControlDrawer = 15,
    kControlSubtitle = 16,
    kControlDialogue = 17,
    kControlFirstSlot = 18,
    kControlLastSlot = 24,
    kControlDrawerLeft = 26,
    kControlDrawerRight = 27,
    kControlPhoneGreen = 31,
    kControlPhoneRed = 32,
    kControlPhoneCenter = 33,
    kControlMapHighlight = 35,
    kControlNoteHighlight = 36,
    kControlPediaHighlight = 37,
    kControlDebugNodeName = 200,
};

// Control groups of the screen file.
enum AdventureGroup : i32 {
    kGroupBar = 1,
    kGroupDrawer = 3,
    kGroupSubtitle = 4,
    kGroupDialogue = 5,
    kGroupPhone = 6,
};

// The bar's sounds, in the order they are added.
enum AdventureSound : i32 {
    kSoundClick = 0,
    kSoundInventoryOpen = 1,
    kSoundInventoryClose = 2,
    kSoundCallStart = 3,
    kSoundPhoneOff = 4,
    kSoundPhoneOn = 5,
    kSoundPhoneButton = 6,
    kSoundEncyclopediaBell = 7,
    kSoundNoteBell = 8,
    kSoundMapSign = 9,
    kSoundDrawerScroll = 10,
    kAdventureSoundCount = 11,
};
