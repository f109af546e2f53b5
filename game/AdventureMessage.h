#pragma once

#include "platform/Types.h"

// Numbered messages the game sends to its screens.
enum AdventureMessage : i32 {
    kMessageSubtitleOpen = 1,
    kMessageSubtitleHide = 2,
    kMessageSubtitleText = 3,
    kMessageSubtitlePanel = 4,
    kMessageSpecialNodeLeft = 7,
    kMessageSpecialNodeEntered = 8,
    kMessageInventoryOpen = 9,
    kMessageInventoryClose = 10,
    kMessageInventoryToggle = 11,
    kMessageInventorySet = 12,
    kMessageObjectPath = 14,
    kMessageObjectRotation = 15,
    kMessageBoxCaption = 17,
    kMessageBoxText = 18,
    kMessageBoxReply = 19,
    kMessage20 = 20,
    kMessageNodeEntered = 21,
    kMessagePhoneOn = 22,
    kMessagePhoneOff = 23,
    kMessageMapEnabled = 24,
    kMessageMapDisabled = 25,
    kMessageFlashButton = 26,
    kMessageInterface = 29,
    kMessageMovieFade = 49,
};
