#pragma once

#include "platform/Stream.h"

#include <vector>

// Bytes written to memory, to reach a file in one pass; writes at the position, growing the end.
class WriteBuffer : public Stream {
public:
    // Empties the buffer; the path and mode are not used.
    bool Open(const char* path, i32 mode) override;
    // Does nothing: the bytes stay.
    void Close() override {}
    // Nothing is read back.
    u32 Read(void* buffer, u32 count) override;
    // The count written; 0 when the memory for them cannot be had.
    u32 Write(const void* buffer, u32 count) override;
    u32 Tell() const override;
    u32 GetSize() const override;
    // The result is clamped to 0..size.
    u32 Seek(i32 offset, i32 origin) override;

    const u8* Data() const { return bytes.data(); }

private:
    std::vector<u8> bytes;
    u32 position = 0;
};
