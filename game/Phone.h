#pragma once

#include "platform/Types.h"

class Stream;

// The in-game mobile phone. Stand-in until the phone is built: it reads no phone file, receives
// nothing and its save section holds nothing.
class Phone {
public:
    void LoadFile() {}
    void Open() {}
    void ReceiveSms(const char* /*sms*/, const char* /*variable*/, const char* /*narration*/, const char* /*function*/) {}
    void ReceiveCall(const char* /*call*/, const char* /*variable*/, const char* /*narration*/, const char* /*function*/) {}
    void SetStatus(bool /*status*/) {}
    bool Save(Stream& /*stream*/) const { return true; }
    bool Load(Stream& /*stream*/) { return true; }
};

extern Phone* g_phone;
