#include "movie/VideoDecoder.h"

#include "platform/Bitmap.h"

#include <xvid.h>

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
    // Without a fixed size the library reports the size of every configuration header it meets,
    // so that a stream of another size can be refused before a picture of it is written.
    xvid_dec_create_t create {};
    create.version = XVID_VERSION;
    create.width = 0;
    create.height = 0;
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
        if (stats.type == XVID_TYPE_VOL) {
            if (stats.data.vol.width != width || stats.data.vol.height != height) {
                sizeRefused = true;
                return false;
            }
        } else if (stats.type > XVID_TYPE_NOTHING) {
            return true;
        }
        if (answer == 0) {
            return false;
        }
        used += static_cast<u32>(answer);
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
