/*
 * Writes and reads a scene's saved state as one run of fields without a length, so both directions
 * must keep the same order and conditions. The back rotation is present only for a sub-view, and
 * the tagged dialogue id may close the section.
 */
#include "scene/SceneSaveState.h"

#include "platform/SaveValues.h"
#include "platform/Stream.h"

#include <cstring>

namespace {

constexpr char kDialogueTag[4] = {'D', 'L', 'G', '1'};

bool WriteRotation(Stream& stream, const f32 (&rotation)[3])
{
    for (const f32 angle : rotation) {
        if (!WriteF32(stream, angle)) {
            return false;
        }
    }
    return true;
}

bool ReadRotation(Stream& stream, f32 (&rotation)[3])
{
    for (f32& angle : rotation) {
        if (!ReadF32(stream, angle)) {
            return false;
        }
    }
    return true;
}

// Bytes that do not begin with the tag are left unread, for the owner of what follows.
bool ReadDialogueId(Stream& stream, char (&dialogueId)[kNameFieldSize])
{
    dialogueId[0] = '\0';
    // Too few bytes for a tag means there is no id, which counts as success with an empty id.
    if (BytesLeft(stream) < sizeof kDialogueTag) {
        return true;
    }
    // The position is kept so that four bytes belonging to something else can be given back by
    // seeking.
    const u32 start = stream.Tell();
    char tag[sizeof kDialogueTag] = {};
    if (stream.Read(tag, sizeof tag) != sizeof tag || std::memcmp(tag, kDialogueTag, sizeof tag) != 0) {
        stream.Seek(static_cast<i32>(start), kSeekFromStart);
        return true;
    }
    return ReadSaveText(stream, dialogueId);
}

}  // namespace

bool WriteSceneSaveState(Stream& stream, const SceneSaveState& state)
{
    if (!WriteU8(stream, state.inSubView ? 1 : 0) || !WriteSaveText(stream, state.backName)) {
        return false;
    }
    if (state.inSubView && !WriteRotation(stream, state.backRotation)) {
        return false;
    }
    if (!WriteSaveText(stream, state.currentName) || !WriteRotation(stream, state.currentRotation)) {
        return false;
    }
    // Without an id not even the tag is written, so the section ends after the current rotation.
    if (state.dialogueId[0] == '\0') {
        return true;
    }
    return stream.Write(kDialogueTag, sizeof kDialogueTag) == sizeof kDialogueTag &&
           WriteSaveText(stream, state.dialogueId);
}

bool ReadSceneSaveState(Stream& stream, SceneSaveState& state)
{
    // Reading goes into a local, so a failure halfway leaves the caller's state unchanged.
    SceneSaveState read;
    u8 inSubView = 0;
    if (!ReadU8(stream, inSubView) || !ReadSaveText(stream, read.backName)) {
        return false;
    }
    // Only 1 means a sub-view; with 0 or 2, say, no back rotation is consumed.
    read.inSubView = inSubView == 1;
    if (read.inSubView && !ReadRotation(stream, read.backRotation)) {
        return false;
    }
    if (!ReadSaveText(stream, read.currentName) || !ReadRotation(stream, read.currentRotation)) {
        return false;
    }
    if (!ReadDialogueId(stream, read.dialogueId)) {
        return false;
    }
    state = read;
    return true;
}
