/*
 * Presents part of another pipe as a pipe of its own. Open fixes the window and keeps a plain
 * pointer to the source, which must outlive its use here. Reads and writes are cut by Left to the
 * rest of the window, and offset then advances by the bytes the source really moved.
 */
#include "audio/pipe/RangePipe.h"

#include <algorithm>

RangePipe::~RangePipe()
{
    Close();
}

i32 RangePipe::Open(DataPipe* const newSource, const i32 newOffset, const i32 newSize)
{
    Close();
    if (newSource == nullptr) {
        return -1;
    }
    const u32 sourceFlags = newSource->GetFlags();
    if ((sourceFlags & ~static_cast<u32>(kPipeGrowable)) == 0 || (sourceFlags & kPipeOpen) == 0) {
        return -1;
    }
    const i32 wantedOffset = std::max(0, newOffset);
    const i32 wantedSize = std::max(0, newSize);
    if ((sourceFlags & kPipeSeekable) != 0) {
        const i32 sourceLength = std::max(0, newSource->Control(kPipeGetLength, nullptr, 0));
        start = std::min(wantedOffset, sourceLength);
        // With a source length of 100, offset 90 and size 50 give start 90 and size 10; offset 150
        // gives start 100 and an empty window.
        size = std::min(wantedSize, sourceLength - start);
        offset = 0;
        source = newSource;
        Init(sourceFlags & ~static_cast<u32>(kPipeGrowable), 0, size);
        return 0;
    }
    // A sequential source cannot be moved to the window, so it must already stand there.
    if ((sourceFlags & kPipeReadable) == 0 ||
        newSource->Control(kPipeGetPosition, nullptr, 0) != wantedOffset) {
        return -1;
    }
    start = wantedOffset;
    size = wantedSize;
    offset = 0;
    source = newSource;
    Init(sourceFlags & ~static_cast<u32>(kPipeWritable | kPipeGrowable), 0, size);
    return 0;
}

i32 RangePipe::DoClose()
{
    Sync();
    source = nullptr;
    start = offset = size = 0;
    return 0;
}

u32 RangePipe::Left(const u32 count) const
{
    // A negative rest becomes 0 before the cast, which would turn it into a huge count. With size
    // 10 and offset 8, a count of 5 gives 2.
    return std::min(count, static_cast<u32>(std::max(0, size - offset)));
}

u32 RangePipe::DoRead(void* const buffer, const u32 count)
{
    const u32 wanted = Left(count);
    if (source == nullptr || wanted == 0) {
        return 0;
    }
    // The source's position is shared with its other users, so it is set again before each
    // transfer.
    if (IsSeekable() && source->Seek(start + offset) != start + offset) {
        return 0;
    }
    const u32 got = source->Read(buffer, wanted);
    offset += static_cast<i32>(got);
    return got;
}

u32 RangePipe::DoPeek(void* const buffer, const u32 count)
{
    const u32 wanted = Left(count);
    if (source == nullptr || wanted == 0) {
        return 0;
    }
    return source->Peek(buffer, wanted);
}

u32 RangePipe::DoWrite(const void* const buffer, const u32 count)
{
    const u32 wanted = Left(count);
    if (source == nullptr || wanted == 0) {
        return 0;
    }
    if (IsSeekable() && source->Seek(start + offset) != start + offset) {
        return 0;
    }
    const u32 got = source->Write(buffer, wanted);
    offset += static_cast<i32>(got);
    return got;
}

i32 RangePipe::DoSeek(const i32 target)
{
    // size itself is allowed as the end position, where Left gives 0.
    offset = std::clamp(target, 0, size);
    return offset;
}
