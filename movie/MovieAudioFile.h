#pragma once

#include "platform/DiskFile.h"
#include "platform/Stream.h"

#include <mutex>

// The sound track of a movie: a window on the movie file from the audio offset to the end, with a
// file handle of its own. Its lock serialises the track's reads with the movie's chunk reads.
class MovieAudioFile final : public Stream {
public:
    MovieAudioFile() = default;
    MovieAudioFile(const MovieAudioFile&) = delete;
    MovieAudioFile& operator=(const MovieAudioFile&) = delete;
    ~MovieAudioFile() override = default;

    // Opens the file and seeks to the audio offset; false when it cannot be opened or is shorter
    // than the offset.
    bool Open(const char* path, u32 audioOffset);
    // Closes the file handle.
    void CloseFile();

    // Does nothing and reports success: the window is opened with Open(path, offset).
    bool Open(const char* path, i32 mode) override;
    // Does nothing.
    void Close() override;
    u32 Read(void* buffer, u32 count) override;
    // Returns 0.
    u32 Write(const void* buffer, u32 count) override;
    u32 Tell() const override;
    u32 GetSize() const override;
    // The new position relative to the window, clamped to 0..size.
    u32 Seek(i32 offset, i32 origin) override;

    std::mutex& FileLock() { return lock; }

private:
    DiskFile file;
    u32 offset = 0;
    mutable std::mutex lock;
};
