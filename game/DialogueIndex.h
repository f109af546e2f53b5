#pragma once

#include "platform/Types.h"

// The level's dialogue files by dialogue id. Stand-in until the dialogue index is built: it
// reads nothing and knows no dialogue.
class DialogueIndex {
public:
    void Load(const char* /*levelDir*/) {}
    // The dialogue file's path in out; null for an unknown id.
    const char* GetPath(char (&/*out*/)[kPathFieldSize], const char* /*name*/) const { return nullptr; }
};

// The current level's index, set when an adventure starts.
extern DialogueIndex* g_dialogueIndex;
