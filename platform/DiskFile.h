#pragma once

#include "compat/win32/Win32Types.h"
#include "platform/Stream.h"

// A plain operating-system file.
class DiskFile : public Stream {
public:
    DiskFile() = default;
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;
    ~DiskFile() override;

    // Modes 1, 2 and 4 of StreamMode; closes any open file first.
    bool Open(const char* path, i32 mode) override;
    void Close() override;
    u32 Read(void* buffer, u32 count) override;
    u32 Write(const void* buffer, u32 count) override;
    // Positions and sizes past 0xFFFFFFFF read as 0xFFFFFFFF.
    u32 Tell() const override;
    u32 GetSize() const override;
    u64 GetFullSize() const override;
    // The new position; 0xFFFFFFFF when the move fails (before the start) and the position stays.
    u32 Seek(i32 offset, i32 origin) override;
    // Returns once the bytes written are on the disk; false when that failed.
    bool Flush();

    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle = INVALID_HANDLE_VALUE;
};
