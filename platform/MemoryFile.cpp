/*
 * Serves reads from a copy of a stream's bytes held in memory. Open passes a disk file to
 * OpenFrom, which fills the content and puts the position at 0. Read and Seek then move that
 * position between 0 and the content's size.
 */
#include "platform/MemoryFile.h"

#include "platform/DiskFile.h"
#include "platform/ReadStop.h"
#include "platform/StreamSeek.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <cstring>

namespace {

// Positions are i32.
constexpr u32 kLargestContent = 0x7FFFFFFF;
// Read calls move this much at most, so that a stop is seen between them.
constexpr u32 kReadPiece = 8u << 20;

}  // namespace

bool MemoryFile::Open(const char* path, i32 /*mode*/)
{
    DiskFile file;
    if (!file.Open(path, kModeRead) || !FitsWholeRead(file, path)) {
        return false;
    }
    return OpenFrom(file, file.GetSize());
}

bool MemoryFile::OpenFrom(Stream& source, const u32 count, ReadStop* const stop)
{
    position = 0;
    // The source's remaining bytes cap the request, so an oversized count claims no memory that
    // nothing would fill.
    const u32 wanted = std::min({count, BytesLeft(source), kLargestContent});
    if (!content.Resize(wanted)) {
        return false;
    }
    u32 moved = 0;
    while (moved < wanted) {
        // A 20 MiB copy asks three times, before pieces of 8, 8 and 4 MiB.
        if (stop != nullptr && stop->Now()) {
            content.Free();
            return false;
        }
        const u32 piece = std::min(wanted - moved, kReadPiece);
        const u32 came = source.Read(content.Data() + moved, piece);
        moved += came;
        if (came < piece) {
            break;
        }
    }
    // After a short read only the bytes that came stay, and the result is still true.
    content.Truncate(moved);
    return true;
}

u32 MemoryFile::Read(void* buffer, const u32 count)
{
    // Cannot wrap while position is at most the size: with 10 bytes and position 8, a count of 5
    // moves 2.
    const u32 left = content.Size() - static_cast<u32>(position);
    const u32 moved = std::min(count, left);
    if (moved > 0) {
        std::memcpy(buffer, content.Data() + position, moved);
        position += static_cast<i32>(moved);
    }
    return moved;
}

u32 MemoryFile::Write(const void* /*buffer*/, u32 /*count*/)
{
    return 0;
}

u32 MemoryFile::Tell() const
{
    return static_cast<u32>(position);
}

u32 MemoryFile::GetSize() const
{
    return content.Size();
}

u32 MemoryFile::Seek(const i32 offset, const i32 origin)
{
    position = static_cast<i32>(SeekTarget(position, content.Size(), offset, origin));
    return static_cast<u32>(position);
}
