#pragma once

#include "platform/Types.h"

// The texts and captions of the message boxes. Stand-in until the messages file is read: the
// table holds no message.
class MessageTable {
public:
    bool Load() { return false; }
    // Null for an id without a message.
    const char* Text(i32 /*id*/) const { return nullptr; }
    const char* Caption(i32 /*id*/) const { return nullptr; }
};
