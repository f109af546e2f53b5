#include "scene/SceneSaveState.h"

#include "platform/SaveValues.h"

namespace {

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

}  // namespace

bool WriteSceneSaveState(Stream& stream, const SceneSaveState& state)
{
    if (!WriteU8(stream, state.inSubView ? 1 : 0) || !WriteSaveText(stream, state.backName)) {
        return false;
    }
    if (state.inSubView && !WriteRotation(stream, state.backRotation)) {
        return false;
    }
    return WriteSaveText(stream, state.currentName) && WriteRotation(stream, state.currentRotation);
}

bool ReadSceneSaveState(Stream& stream, SceneSaveState& state)
{
    SceneSaveState read;
    u8 inSubView = 0;
    if (!ReadU8(stream, inSubView) || !ReadSaveText(stream, read.backName)) {
        return false;
    }
    read.inSubView = inSubView == 1;
    if (read.inSubView && !ReadRotation(stream, read.backRotation)) {
        return false;
    }
    if (!ReadSaveText(stream, read.currentName) || !ReadRotation(stream, read.currentRotation)) {
        return false;
    }
    state = read;
    return true;
}
