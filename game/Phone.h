#pragma once

#include "platform/Types.h"

class Stream;

// The phone section of a save file, read without touching the phone.
struct PhoneSaveSection {
    // False for a section of another version: the phone stays as it is.
    bool knownVersion = false;
    u32 state = 0;
    // The waiting text message or call (states 1 and 3); empty texts stand for none.
    char name[kNameFieldSize] = {};
    char variable[kNameFieldSize] = {};
    char narration[kNameFieldSize] = {};
    char function[kNameFieldSize] = {};
    bool hasStatus = false;
    bool status = false;
};

// The in-game mobile phone. Stand-in until the phone is built: it reads no phone file and
// receives nothing, so its save section is state 0 with status 0 in the phone's layout.
class Phone {
public:
    static constexpr u32 kSaveVersion0 = 0xF0F0;
    static constexpr u32 kSaveVersion1 = 0xF0F1;
    static constexpr u32 kSaveVersion2 = 0xF0F2;
    static constexpr u32 kStateSmsWaiting = 1;
    static constexpr u32 kStateCallWaiting = 3;

    void LoadFile() {}
    void Open() {}
    void ReceiveSms(const char* /*sms*/, const char* /*variable*/, const char* /*narration*/, const char* /*function*/) {}
    void ReceiveCall(const char* /*call*/, const char* /*variable*/, const char* /*narration*/, const char* /*function*/) {}
    void SetStatus(bool /*status*/) {}
    // The interface bar's phone panel: its green, red and page buttons, and its drawing.
    void PressGreen() {}
    void PressRed() {}
    void ScrollPage() {}
    void Update() {}

    // u32 version 0xF0F2, u32 state, the four texts in states 1 and 3, u8 status.
    bool Save(Stream& stream) const;
    // Versions 0xF0F0 to 0xF0F2; another version moves the stream back by its four bytes and
    // reads nothing more. False when the section ends early.
    static bool ReadSection(Stream& stream, PhoneSaveSection& section);
    // Receives the waiting message or call again and sets the status the section holds.
    void ApplySection(const PhoneSaveSection& section);
    // ReadSection, then ApplySection; nothing changes when the section does not read.
    bool Load(Stream& stream);
};

extern Phone* g_phone;
