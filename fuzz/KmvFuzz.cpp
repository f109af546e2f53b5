// "KMV10" movies: the header, then every chunk's frames through the video decoder at the header's
// size, as the movie players read them.
#include "fuzz/FuzzHarness.h"
#include "movie/KmvFormat.h"
#include "movie/VideoDecoder.h"
#include "platform/Bitmap.h"
#include "tests/platform/files/StringStream.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    StringStream stream(std::string(FuzzHarness::AsText(data, size)));
    KmvHeader header;
    if (!ReadKmvHeader(stream, header)) {
        return 0;
    }
    VideoDecoder decoder;
    Bitmap picture;
    if (!decoder.Create(header.width, header.height) || !picture.Create24(header.width, header.height)) {
        return 0;
    }
    static std::vector<u8> chunk(kMovieChunkBufferSize);
    u32 chunkSize = 0;
    while (ReadKmvChunk(stream, header.audioOffset, chunk.data(), kMovieChunkBufferSize, chunkSize)) {
        KmvFrameRecord record;
        for (u32 offset = 0; offset < chunkSize && ReadKmvFrameRecord(chunk.data(), chunkSize, offset, record);
             offset = record.next) {
            decoder.Decode(record.bytes, record.size, picture);
        }
    }
    return 0;
}
