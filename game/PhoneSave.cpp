/*
 * Writes the phone's state to a save stream and restores it in two steps: ReadSection parses into
 * a plain structure, and ApplySection then changes the phone. A section that breaks off therefore
 * leaves the phone untouched. A waiting message or call is stored by name and received again on
 * loading, so its record has to be in the lists by then.
 */
#include "game/Phone.h"

#include "platform/SaveValues.h"

namespace {

// Undoes what saving does to a missing action, which is written as an empty text. SetEventActions
// would take an empty text for an action to run.
const char* TextOrNone(const char* text)
{
    return text[0] != '\0' ? text : nullptr;
}

}  // namespace

bool Phone::Save(Stream& stream) const
{
    // The enum's number goes into the file as it is, so renumbering PhoneState would change the
    // meaning of existing saves.
    const u32 stored = static_cast<u32>(state);
    if (!WriteU32(stream, kSaveVersion2) || !WriteU32(stream, stored)) {
        return false;
    }
    if (stored == kStateSmsWaiting || stored == kStateCallWaiting) {
        const char* name = stored == kStateSmsWaiting ? (currentSms != nullptr ? currentSms->name : "")
                                                      : (currentCall != nullptr ? currentCall->name : "");
        if (!WriteSaveText(stream, name) || !WriteSaveText(stream, eventVariable.text) ||
            !WriteSaveText(stream, eventNarration.text) || !WriteSaveText(stream, eventFunction.text)) {
            return false;
        }
    }
    return WriteU8(stream, status ? 1 : 0);
}

bool Phone::ReadSection(Stream& stream, PhoneSaveSection& section)
{
    u32 version = 0;
    if (!ReadU32(stream, version)) {
        return false;
    }
    PhoneSaveSection read;
    read.knownVersion = version == kSaveVersion0 || version == kSaveVersion1 || version == kSaveVersion2;
    if (!read.knownVersion) {
        // Gives the four bytes back, so whatever reads next starts at the same place. This counts
        // as success, with knownVersion false.
        stream.Seek(-4, kSeekFromCurrent);
        section = read;
        return true;
    }
    if (!ReadU32(stream, read.state)) {
        return false;
    }
    if (read.state == kStateSmsWaiting || read.state == kStateCallWaiting) {
        if (!ReadSaveText(stream, read.name) || !ReadSaveText(stream, read.variable) ||
            !ReadSaveText(stream, read.narration)) {
            return false;
        }
        // Version 0xF0F0 has neither the function text nor the status byte, 0xF0F1 adds the status
        // and 0xF0F2 the function.
        if (version == kSaveVersion2 && !ReadSaveText(stream, read.function)) {
            return false;
        }
    }
    read.hasStatus = version != kSaveVersion0;
    u8 stored = 0;
    if (read.hasStatus && !ReadU8(stream, stored)) {
        return false;
    }
    read.status = stored != 0;
    section = read;
    return true;
}

void Phone::ApplySection(const PhoneSaveSection& section)
{
    if (!section.knownVersion) {
        return;
    }
    // Ends of sounds and videos started before loading must not act on the restored state.
    ++generation;
    currentSms = nullptr;
    currentCall = nullptr;
    SetEventActions(nullptr, nullptr, nullptr);
    state = PhoneState::Idle;
    if (section.state == kStateSmsWaiting) {
        ReceiveSms(section.name, TextOrNone(section.variable), TextOrNone(section.narration),
                   TextOrNone(section.function));
        // The message tone is normally still playing, so the state is set here without waiting for
        // its end. If the tone could not play, OnEvent has already set it.
        if (currentSms != nullptr && state == PhoneState::Idle) {
            state = PhoneState::SmsWaiting;
        }
    } else if (section.state == kStateCallWaiting) {
        ReceiveCall(section.name, TextOrNone(section.variable), TextOrNone(section.narration),
                    TextOrNone(section.function));
        if (currentCall == nullptr) {
            state = PhoneState::Idle;
        }
    } else if (section.state == static_cast<u32>(PhoneState::BusyDial)) {
        state = PhoneState::BusyDial;
    }
    if (section.hasStatus) {
        SetStatus(section.status);
    }
}

bool Phone::Load(Stream& stream)
{
    PhoneSaveSection section;
    if (!ReadSection(stream, section)) {
        return false;
    }
    ApplySection(section);
    return true;
}
