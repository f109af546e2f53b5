#include "game/Phone.h"

#include "platform/SaveValues.h"

Phone* g_phone = nullptr;

namespace {

const char* TextOrNone(const char* text)
{
    return text[0] != '\0' ? text : nullptr;
}

}  // namespace

bool Phone::Save(Stream& stream) const
{
    constexpr u32 kIdle = 0;
    constexpr u8 kNoStatus = 0;
    return WriteU32(stream, kSaveVersion2) && WriteU32(stream, kIdle) && WriteU8(stream, kNoStatus);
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
        if (version == kSaveVersion2 && !ReadSaveText(stream, read.function)) {
            return false;
        }
    }
    read.hasStatus = version != kSaveVersion0;
    u8 status = 0;
    if (read.hasStatus && !ReadU8(stream, status)) {
        return false;
    }
    read.status = status != 0;
    section = read;
    return true;
}

void Phone::ApplySection(const PhoneSaveSection& section)
{
    if (!section.knownVersion) {
        return;
    }
    if (section.state == kStateSmsWaiting) {
        ReceiveSms(section.name, TextOrNone(section.variable), TextOrNone(section.narration),
                   TextOrNone(section.function));
    } else if (section.state == kStateCallWaiting) {
        ReceiveCall(section.name, TextOrNone(section.variable), TextOrNone(section.narration),
                    TextOrNone(section.function));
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
