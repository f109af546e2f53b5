/*
 * Lets a pipe read from a Stream, either one it opens and owns or one lent by the caller. Opening
 * closes the earlier stream and passes size and flags to Init; the base class then drives the
 * hooks, which return 0 without a stream.
 */
#include "audio/pipe/FilePipe.h"

#include "platform/DiskFile.h"
#include "platform/FileHandle.h"

#include <algorithm>
#include <cstdint>
#include <new>

// Closing here still reaches this class's DoClose; from the base destructor it would not.
FilePipe::~FilePipe()
{
    Close();
}

void FilePipe::InitFromStream()
{
    // Pipe lengths are signed, so 3000000000 bytes count as 2147483647.
    const u32 size = std::min<u32>(stream->GetSize(), INT32_MAX);
    Init(kPipeReadable | kPipeSeekable, 0, static_cast<i32>(size));
}

i32 FilePipe::Open(const char* const path, const bool fromArchive)
{
    Close();
    std::unique_ptr<Stream> file;
    if (fromArchive) {
        file.reset(new (std::nothrow) FileHandle);
    } else {
        file.reset(new (std::nothrow) DiskFile);
    }
    // On failure the pipe stays closed, as the earlier stream is already gone.
    if (!file || path == nullptr || !file->Open(path, kModeRead)) {
        return -1;
    }
    ownedStream = std::move(file);
    stream = ownedStream.get();
    InitFromStream();
    return 0;
}

i32 FilePipe::OpenStream(Stream* const source)
{
    Close();
    if (source == nullptr) {
        return -1;
    }
    stream = source;
    InitFromStream();
    return 0;
}

i32 FilePipe::DoClose()
{
    // Needs the stream still set, because it seeks it back to the reader's position.
    Sync();
    stream = nullptr;
    ownedStream.reset();
    return 0;
}

u32 FilePipe::DoRead(void* const buffer, const u32 count)
{
    return stream != nullptr ? stream->Read(buffer, count) : 0;
}

u32 FilePipe::DoPeek(void* const buffer, const u32 count)
{
    if (stream == nullptr) {
        return 0;
    }
    const u32 got = stream->Read(buffer, count);
    const u32 back = stream->Tell() - std::min(got, stream->Tell());
    stream->Seek(static_cast<i32>(back), kSeekFromStart);
    return got;
}

i32 FilePipe::DoSeek(const i32 target)
{
    return stream != nullptr ? static_cast<i32>(stream->Seek(target, kSeekFromStart)) : 0;
}
