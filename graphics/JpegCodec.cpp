/*
 * Converts between 24-bit bitmaps and JPEG bytes through the library, one session per attempt.
 * Encoding guesses a buffer size and repeats the whole write with a doubled buffer while the
 * library reports it too small. Decoding reads the header first, checks the declared size against
 * the limits, and then allocates the bitmap and reads the pixels into it.
 */
#include "graphics/JpegCodec.h"

#include "compat/ijl/Ijl.h"
#include "graphics/PictureSize.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"

#include <algorithm>
#include <limits>

namespace {

constexpr u64 kSmallestBuffer = 3072;
constexpr u64 kLargestBuffer = std::numeric_limits<u32>::max();
// Huffman-coded data spends at least one bit on every 8 x 8 block (512 pixels a byte); twice that
// is still far below what a file declaring a huge picture over a few bytes asks for.
constexpr u64 kMostPixelsPerByte = 1024;

// One library session: initialised on construction, freed on every way out.
class IjlSession {
public:
    IjlSession() : ready(ijlInit(&properties) == IJL_OK) {}
    // A copy would free the same library state twice.
    IjlSession(const IjlSession&) = delete;
    IjlSession& operator=(const IjlSession&) = delete;
    ~IjlSession() { ijlFree(&properties); }

    bool Ready() const { return ready; }
    JPEG_CORE_PROPERTIES& Properties() { return properties; }

private:
    // Has to stay declared before ready: members are initialised in this order, and ijlInit must
    // fill the structure after it has been zeroed.
    JPEG_CORE_PROPERTIES properties{};
    bool ready;
};

// Stores the pixel pointer without copying, so the bitmap must keep its pixels until the library
// call is done.
void SetPicture(JPEG_CORE_PROPERTIES& properties, const Bitmap& picture, u8* pixels)
{
    properties.DIBBytes = pixels;
    properties.DIBWidth = picture.Width();
    properties.DIBHeight = picture.Height();
    properties.DIBChannels = 3;
    // Bytes to skip at the end of each row: a width of 5 with a pitch of 16 leaves 1.
    properties.DIBPadBytes = picture.Pitch() - 3 * picture.Width();
}

IJLERR EncodeInto(DataBuffer& out, const Bitmap& in, const i32 quality)
{
    IjlSession session;
    if (!session.Ready()) {
        return IJL_INVALID_JPEG_PROPERTIES;
    }
    JPEG_CORE_PROPERTIES& properties = session.Properties();
    // The library only reads the picture when writing.
    SetPicture(properties, in, const_cast<u8*>(in.Pixels()));
    properties.DIBColor = IJL_BGR;
    properties.JPGBytes = out.Data();
    properties.JPGSizeBytes = out.Size();
    properties.JPGWidth = in.Width();
    properties.JPGHeight = in.Height();
    properties.JPGChannels = 3;
    properties.JPGColor = IJL_YCBCR;
    properties.JPGSubsampling = IJL_411;
    properties.jquality = quality;
    const IJLERR result = ijlWrite(&properties, IJL_JBUFF_WRITEWHOLEIMAGE);
    if (result == IJL_OK) {
        // The size field goes in as the buffer's capacity and comes back as the length written, so
        // the unused tail is cut off.
        out.Truncate(properties.JPGSizeBytes);
    }
    return result;
}

// Negative sides count as 0, and the 64-bit product cannot overflow.
u64 DeclaredPixels(const JPEG_CORE_PROPERTIES& properties)
{
    const u64 width = static_cast<u64>(std::max(properties.JPGWidth, 0));
    const u64 height = static_cast<u64>(std::max(properties.JPGHeight, 0));
    return width * height;
}

// A 100-byte file may declare up to 102400 pixels, for example 320 x 320.
bool BytesCanHold(const JPEG_CORE_PROPERTIES& properties, const u32 size)
{
    return DeclaredPixels(properties) <= u64{size} * kMostPixelsPerByte;
}

}  // namespace

u64 JpegFirstBufferSize(const i32 pitch, const i32 height)
{
    // Widened before multiplying so large pictures do not overflow: pitch 300 and height 200 give
    // 90000, while pitch 32 and height 10 give 480 and are raised to 3072.
    const u64 scaled = static_cast<u64>(std::max(pitch, 0)) * static_cast<u64>(std::max(height, 0)) * 3 / 2;
    return std::max(kSmallestBuffer, scaled);
}

bool JpegCodec::SetQuality(const i32 value)
{
    quality = value;
    return true;
}

void JpegCodec::LimitSize(const i32 width, const i32 height)
{
    maxWidth = width;
    maxHeight = height;
}

void JpegCodec::LimitPixels(const u64 pixels)
{
    maxPixels = pixels;
}

bool JpegCodec::Encode(DataBuffer& out, const Bitmap& in) const
{
    if (!in.HasPixels() || in.Bpp() != 24) {
        return false;
    }
    // A 64-bit size lets the doubling pass the 32-bit limit and end the loop instead of wrapping
    // round to a small value.
    for (u64 size = JpegFirstBufferSize(in.Pitch(), in.Height()); size <= kLargestBuffer; size *= 2) {
        if (!out.Resize(static_cast<u32>(size))) {
            return false;
        }
        const IJLERR result = EncodeInto(out, in, quality);
        // More room helps just this one error; success and other failures end the search at once.
        if (result != IJL_BUFFER_TOO_SMALL) {
            return result == IJL_OK;
        }
    }
    return false;
}

bool JpegCodec::Decode(const DataBuffer& in, Bitmap& out) const
{
    IjlSession session;
    if (!session.Ready()) {
        return false;
    }
    JPEG_CORE_PROPERTIES& properties = session.Properties();
    // The library only reads the stream when decoding.
    properties.JPGBytes = const_cast<u8*>(in.Data());
    properties.JPGSizeBytes = in.Size();
    // The order matters: the JPG fields are filled by the header read, and the caller's limits
    // come before PictureSizeFits so that their refusals stay silent.
    if (ijlRead(&properties, IJL_JBUFF_READPARAMS) != IJL_OK || properties.JPGWidth > maxWidth ||
        properties.JPGHeight > maxHeight || DeclaredPixels(properties) > maxPixels ||
        !PictureSizeFits(properties.JPGWidth, properties.JPGHeight, PictureName()) ||
        !BytesCanHold(properties, in.Size())) {
        return false;
    }
    const bool knownColour = properties.JPGChannels == 1 || properties.JPGChannels == 3;
    // One channel is read as grey and three as YCbCr, both written out as blue-green-red. Another
    // count, such as 4, is marked IJL_OTHER on both sides.
    properties.JPGColor = properties.JPGChannels == 1 ? IJL_G : (knownColour ? IJL_YCBCR : IJL_OTHER);
    properties.DIBColor = knownColour ? IJL_BGR : IJL_OTHER;
    if (!out.Create(properties.JPGWidth, properties.JPGHeight, 24)) {
        return false;
    }
    // Has to follow Create, which settles the pixel address and pitch passed here.
    SetPicture(properties, out, out.Pixels());
    if (ijlRead(&properties, IJL_JBUFF_READWHOLEIMAGE) != IJL_OK) {
        // The read may have stopped halfway, so the caller gets no partly filled bitmap.
        out.Free();
        return false;
    }
    return true;
}
