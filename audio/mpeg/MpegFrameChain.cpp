#include "audio/mpeg/MpegFrameChain.h"

#include "audio/mpeg/MpegHeader.h"
#include "audio/pipe/DataPipe.h"

#include <array>
#include <cstring>

namespace {

constexpr u32 kBlockBytes = 16384;
// Longer than any frame with its header: MPEG-1 layer II at 384 kbit/s and 32000 Hz, 1729 bytes.
constexpr u32 kFrameViewBytes = 2048;
constexpr u32 kHeaderBytes = 4;

// A header whose second byte is 0xFF and whose third byte could be a second byte: the decoder's
// sync takes the later 0xFF and so misses that frame.
bool SyncSlipsPast(const u8* const header)
{
    return header[1] == 0xFF && header[2] >= 0xE0;
}

} // namespace

i64 CountChainedFrames(DataPipe& pipe, const i64 most)
{
    if ((pipe.GetFlags() & kPipeSeekable) == 0) {
        return 0;
    }
    const i32 back = pipe.Control(kPipeGetPosition, nullptr, 0);
    pipe.Seek(0);
    std::array<u8, kBlockBytes + kFrameViewBytes> window;
    u32 held = 0;
    u32 at = 0;
    bool ended = false;
    MpegHeader first;
    i64 frames = 0;
    while (frames < most) {
        if (held - at < kFrameViewBytes && !ended) {
            std::memmove(window.data(), window.data() + at, held - at);
            held -= at;
            at = 0;
            while (held < window.size() && !ended) {
                const u32 got = pipe.Read(window.data() + held, static_cast<u32>(window.size()) - held);
                held += got;
                ended = got == 0;
            }
        }
        MpegHeader header;
        if (held - at < kHeaderBytes || !header.Parse(window.data() + at) || SyncSlipsPast(window.data() + at) ||
            (frames != 0 && !header.Continues(first))) {
            break;
        }
        const u32 length = header.FrameBytes();
        if (length > held - at) {
            break;
        }
        if (frames == 0) {
            first = header;
        }
        at += length;
        ++frames;
    }
    pipe.Seek(back);
    return frames;
}
