#pragma once

#include "platform/Stream.h"

class IVfsFile;

// A read-only file opened through the global file system: from a package or from disk.
class FileHandle : public Stream {
public:
    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() override;

    // The mode is not used; true when the file system found the path.
    bool Open(const char* path, i32 mode = kModeRead) override;
    void Close() override;
    u32 Read(void* buffer, u32 count) override;
    u32 Write(const void* buffer, u32 count) override;
    u32 Tell() const override;
    u32 GetSize() const override;
    u64 GetFullSize() const override;
    u32 Seek(i32 offset, i32 origin) override;
    void Rewind() override;
    void SeekEnd() override;

    // The path it was opened with, for messages; empty while closed.
    const char* Name() const { return openedPath; }

    bool IsOpen() const { return file != nullptr; }

private:
    IVfsFile* file = nullptr;
    char openedPath[kPathFieldSize] = {};
};
