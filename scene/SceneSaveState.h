#pragma once

#include "platform/Types.h"

class Stream;

// The scene's section of a save file: the current node, and the node a sub-view was opened from.
struct SceneSaveState {
    bool inSubView = false;
    char backName[kNameFieldSize] = {};
    f32 backRotation[3] = {};
    char currentName[kNameFieldSize] = {};
    f32 currentRotation[3] = {};
    // The id of the open dialogue, when the current node is one; empty otherwise and in saves
    // written before dialogues were kept.
    char dialogueId[kNameFieldSize] = {};
};

bool WriteSceneSaveState(Stream& stream, const SceneSaveState& state);
// The dialogue id follows the rotation behind the tag "DLG1", only when there is one; a section
// without it reads as before.
// False when the stream ends early or a name is longer than its field allows; names are cut at
// 99 characters but consumed whole.
bool ReadSceneSaveState(Stream& stream, SceneSaveState& state);
