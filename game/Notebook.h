#pragma once

#include "platform/Types.h"

class Stream;

// The notes the player finds. Stand-in until the notebook is built: it reads no notes file,
// records nothing and its save section holds nothing.
class Notebook {
public:
    void LoadFile() {}
    void Clear() {}
    void AddNote(const char* id, i32 day, bool flash);
    bool Save(Stream& /*stream*/) const { return true; }
    bool Load(Stream& /*stream*/) { return true; }
};

extern Notebook* g_notebook;
