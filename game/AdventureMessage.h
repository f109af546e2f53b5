#pragma once

#include "platform/Types.h"

// The numbered messages sent to the game's screens through IGuiHandler::OnMessage (msg, a, b):
// to the in-game interface "adventure", to the top screen of the game screens (the "intro"
// screen while the intro plays), to "obj_view" and to the message boxes. Codes not listed here
// carry no meaning.
enum AdventureMessage : i32 {
    // The subtitle panel slides open with an empty text.
    kMessageSubtitleOpen = 1,
    kMessageSubtitleHide = 2,
    // b: the subtitle text.
    kMessageSubtitleText = 3,
    // a: shown (not 0) or hidden, at once; the text is emptied.
    kMessageSubtitlePanel = 4,
    // a: the number of choices, b: the table of their texts; the dialogue choice panel opens.
    kMessageDialogueChoices = 5,
    kMessageDialogueClose = 6,
    kMessageSpecialNodeLeft = 7,
    kMessageSpecialNodeEntered = 8,
    kMessageInventoryOpen = 9,
    kMessageInventoryClose = 10,
    kMessageInventoryToggle = 11,
    // a: the drawer open (not 0) or closed, at once.
    kMessageInventorySet = 12,
    // To "obj_view". b: the model path.
    kMessageObjectPath = 14,
    // To "obj_view". b: three values, rotation x, rotation y and 0.
    kMessageObjectRotation = 15,
    // From a message box to the screen below it. a: 1 OK or 2 cancel, b: the reply code.
    kMessageBoxAnswer = 16,
    // To the message box. b: the caption, the text, the reply code.
    kMessageBoxCaption = 17,
    kMessageBoxText = 18,
    kMessageBoxReply = 19,
    kMessage20 = 20,
    // b: the node entered.
    kMessageNodeEntered = 21,
    kMessagePhoneOn = 22,
    kMessagePhoneOff = 23,
    kMessageMapEnabled = 24,
    kMessageMapDisabled = 25,
    // a: the button to flash, 0 map, 1 notebook, 2 encyclopedia.
    kMessageFlashButton = 26,
    // a: the interface bar shown (1) or hidden (0).
    kMessageInterface = 29,
    kMessageMovieFade = 49,
};
