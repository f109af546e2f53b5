#pragma once

#include "audio/pipe/DataPipe.h"

// A window of another pipe: the bytes from an offset, at most a size.
class RangePipe : public DataPipe {
public:
    RangePipe() = default;
    ~RangePipe() override;

    // 0, or -1 when the source is not open, or a sequential source is not readable or does not
    // stand at offset. On a seekable source the window is clamped to the source's length.
    i32 Open(DataPipe* source, i32 offset, i32 size);

protected:
    i32 DoClose() override;
    u32 DoRead(void* buffer, u32 count) override;
    u32 DoPeek(void* buffer, u32 count) override;
    u32 DoWrite(const void* buffer, u32 count) override;
    i32 DoSeek(i32 position) override;

private:
    u32 Left(u32 count) const;

    DataPipe* source = nullptr;
    i32 start = 0;
    i32 offset = 0;
    i32 size = 0;
};
