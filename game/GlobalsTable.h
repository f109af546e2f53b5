#pragma once

#include "platform/Types.h"

class Stream;

// The documents the player has taken. Stand-in until the document table is built: taking a
// document records nothing and the save section holds nothing.
class GlobalsTable {
public:
    void Add(const char* /*levelDir*/, const char* /*name*/) {}
    void Clear() {}
    bool Save(Stream& /*stream*/) const { return true; }
    bool Load(Stream& /*stream*/) { return true; }
};

extern GlobalsTable* g_globals;
