/*
 * Presents the part of a file from offset onwards as a stream that starts at position 0. Methods
 * that touch the file hold the lock for the whole call, and the movie reader takes the same lock
 * through FileLock.
 */
#include "movie/MovieAudioFile.h"

#include "platform/StreamSeek.h"

#include <algorithm>

bool MovieAudioFile::Open(const char* const path, const u32 audioOffset)
{
    const std::lock_guard guard(lock);
    offset = audioOffset;
    if (!file.Open(path, kModeRead) || file.GetSize() < audioOffset || !SeekTo(file, audioOffset)) {
        file.Close();
        return false;
    }
    return true;
}

void MovieAudioFile::CloseFile()
{
    const std::lock_guard guard(lock);
    file.Close();
}

bool MovieAudioFile::Open(const char* /*path*/, const i32 /*mode*/)
{
    return true;
}

void MovieAudioFile::Close() {}

u32 MovieAudioFile::Read(void* const buffer, const u32 count)
{
    const std::lock_guard guard(lock);
    return file.Read(buffer, count);
}

u32 MovieAudioFile::Write(const void* /*buffer*/, const u32 /*count*/)
{
    return 0;
}

u32 MovieAudioFile::Tell() const
{
    const std::lock_guard guard(lock);
    const u32 position = file.Tell();
    // A file position before the window counts as 0 instead of wrapping.
    return position > offset ? position - offset : 0;
}

u32 MovieAudioFile::GetSize() const
{
    const std::lock_guard guard(lock);
    const u32 size = file.GetSize();
    return size > offset ? size - offset : 0;
}

u32 MovieAudioFile::Seek(const i32 delta, const i32 origin)
{
    const std::lock_guard guard(lock);
    // Asks the file directly: this class's GetSize and Tell take the same non-recursive lock and
    // would deadlock here.
    const i64 size = file.GetSize() > offset ? file.GetSize() - offset : 0;
    i64 base = 0;
    if (origin == kSeekFromCurrent) {
        base = file.Tell() > offset ? file.Tell() - offset : 0;
    } else if (origin == kSeekFromEnd) {
        base = size;
    }
    // With offset 1000 and a file of 5000 bytes the size is 4000; -500 from the end gives 3500,
    // which is byte 4500 of the file.
    const i64 position = std::clamp<i64>(base + delta, 0, size);
    SeekTo(file, offset + static_cast<u32>(position));
    return static_cast<u32>(position);
}
