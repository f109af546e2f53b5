#pragma once

#include "platform/DataBuffer.h"
#include "platform/Stream.h"

class ReadStop;

// A read-only copy of bytes in memory.
class MemoryFile : public Stream {
public:
    MemoryFile() = default;
    MemoryFile(MemoryFile&&) noexcept = default;
    MemoryFile& operator=(MemoryFile&&) noexcept = default;
    ~MemoryFile() override = default;

    // Reads the whole disk file at path; the mode is not used (the file is only read).
    bool Open(const char* path, i32 mode = kModeRead) override;
    // The content becomes the next count bytes of source, or the part that came; position 0.
    // False when the memory for them cannot be had, or when stop, asked before each read of a few
    // MiB, says so (the content is then empty).
    bool OpenFrom(Stream& source, u32 count, ReadStop* stop = nullptr);
    // Does nothing: the content stays until destruction.
    void Close() override {}
    u32 Read(void* buffer, u32 count) override;
    u32 Write(const void* buffer, u32 count) override;
    u32 Tell() const override;
    u32 GetSize() const override;
    // The result is clamped to 0..size.
    u32 Seek(i32 offset, i32 origin) override;

    const DataBuffer& Content() const { return content; }

private:
    i32 position = 0;
    DataBuffer content;
};
