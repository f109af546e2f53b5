#pragma once

#include "audio/pipe/DataPipe.h"
#include "platform/Stream.h"

#include <memory>

// A readable, seekable pipe over an engine stream.
class FilePipe : public DataPipe {
public:
    FilePipe() = default;
    ~FilePipe() override;

    // Opens path through the file system and its packages (fromArchive) or straight from disk;
    // the pipe owns the stream. 0, or -1 when the file does not open.
    i32 Open(const char* path, bool fromArchive);
    // Reads the given open stream, which the pipe does not own. 0.
    i32 OpenStream(Stream* stream);

protected:
    i32 DoClose() override;
    u32 DoRead(void* buffer, u32 count) override;
    u32 DoPeek(void* buffer, u32 count) override;
    i32 DoSeek(i32 position) override;

private:
    void InitFromStream();

    Stream* stream = nullptr;
    std::unique_ptr<Stream> ownedStream;
};
