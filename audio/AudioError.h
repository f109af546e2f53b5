#pragma once

#include "platform/Types.h"

// Results of the audio device layer; 0 is also the success value.
enum AudioError : u32 {
    kAudioOk = 0,
    kAudioBadHandle = 1,
    kAudioInvalidParameter = 2,
    kAudioInvalidCall = 3,
    kAudioBadDevice = 4,
    kAudioNoDevice = 5,
    kAudioDeviceBusy = 6,
    kAudioBadFormat = 7,
    kAudioNoMemory = 8,
    kAudioNoDeviceMemory = 9,
    kAudioFileNotFound = 10,
    kAudioBadFileFormat = 11,
};

inline constexpr u32 kAudioErrorCount = 12;

// The fixed text of a code; codes from 12 up give the text of code 0.
const char* AudioErrorText(u32 code);
