/*
 * Guards reads that take the rest of a stream into memory by refusing sizes above a fixed limit.
 */
#include "platform/WholeFile.h"

#include "compat/win32/Win32Stderr.h"
#include "platform/DataBuffer.h"
#include "platform/Stream.h"

bool FitsWholeRead(const Stream& stream, const char* const name)
{
    const u64 size = FullBytesLeft(stream);
    if (size <= kLargestWholeFile) {
        return true;
    }
    const bool named = name != nullptr && name[0] != '\0';
    SayOnStderr("caldrevin: %s%s%s holds %llu bytes, more than the %u a file read whole may hold; not read\n",
                named ? "\"" : "a file", named ? name : "", named ? "\"" : "", static_cast<unsigned long long>(size),
                kLargestWholeFile);
    return false;
}

bool ReadWhole(Stream& stream, const char* const name, DataBuffer& out)
{
    // The size check runs first; when it refuses, && stops there, so neither the stream nor out is
    // touched.
    return FitsWholeRead(stream, name) && out.Read(stream, BytesLeft(stream));
}
