#include "movie/VideoDecoder.h"

#include "platform/Bitmap.h"

#include <xvid.h>

#include <algorithm>
#include <mutex>

namespace {

constexpr i32 kBytesPerPixel = 3;

// The library's global set-up chooses its processor-specific routines; it runs once, so that a
// decoder that is decoding on another thread never sees them replaced.
void InitLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xvid_gbl_init_t init {};
        init.version = XVID_VERSION;
        init.cpu_flags = 0;
        xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    });
}

// MPEG-4 video object layer start codes: 00 00 01 20 to 00 00 01 2F.
bool HoldsLayerHeader(const u8* const bytes, const u32 length)
{
    for (u32 at = 0; at + 3 < length; ++at) {
        if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1 && (bytes[at + 3] & 0xF0) == 0x20) {
            return true;
        }
    }
    return false;
}

} // namespace

VideoDecoder::~VideoDecoder()
{
    Destroy();
}

bool VideoDecoder::Create(const i32 newWidth, const i32 newHeight)
{
    Destroy();
    width = newWidth;
    height = newHeight;
    sizeRefused = false;
    InitLibrary();
    // At a fixed size the library skips a configuration header of another size instead of
    // allocating for it; Decode then refuses the stream.
    xvid_dec_create_t create {};
    create.version = XVID_VERSION;
    create.width = width;
    create.height = height;
    if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) != 0) {
        return false;
    }
    handle = create.handle;
    return handle != nullptr;
}

bool VideoDecoder::FitsTarget(const Bitmap& target) const
{
    return target.HasPixels() && target.Bpp() == 24 && target.Width() == width && target.Height() == height &&
           target.Pitch() == kBytesPerPixel * width;
}

bool VideoDecoder::Decode(const u8* const bytes, const u32 length, Bitmap& target)
{
    if (handle == nullptr || sizeRefused || bytes == nullptr || !FitsTarget(target)) {
        return false;
    }
    u32 used = 0;
    while (used < length) {
        xvid_dec_frame_t frame {};
        frame.version = XVID_VERSION;
        frame.bitstream = const_cast<u8*>(bytes + used);
        frame.length = static_cast<int>(length - used);
        frame.output.csp = XVID_CSP_BGR;
        frame.output.plane[0] = target.Pixels();
        frame.output.stride[0] = kBytesPerPixel * width;
        xvid_dec_stats_t stats {};
        stats.version = XVID_VERSION;
        const int answer = xvid_decore(handle, XVID_DEC_DECODE, &frame, &stats);
        if (answer < 0) {
            return false;
        }
        const u32 consumed = std::min(static_cast<u32>(answer), length - used);
        // A layer header the library passed over without reporting it declared another size.
        const bool skippedLayer = stats.type == XVID_TYPE_NOTHING && HoldsLayerHeader(bytes + used, consumed);
        const bool otherLayer = stats.type == XVID_TYPE_VOL &&
                                (stats.data.vol.width != width || stats.data.vol.height != height);
        if (skippedLayer || otherLayer) {
            sizeRefused = true;
            return false;
        }
        if (stats.type > XVID_TYPE_NOTHING) {
            return true;
        }
        if (consumed == 0) {
            return false;
        }
        used += consumed;
    }
    return false;
}

void VideoDecoder::Destroy()
{
    if (handle != nullptr) {
        xvid_decore(handle, XVID_DEC_DESTROY, nullptr, nullptr);
        handle = nullptr;
    }
}
