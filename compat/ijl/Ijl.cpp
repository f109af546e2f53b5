/*
 * Reads and writes JPEG streams between buffers the caller owns, using libjpeg. ijlRead and
 * ijlWrite check the properties, then hand them to functions that each create, use and destroy one
 * libjpeg object. A fatal libjpeg error jumps back into the function that set the trap, which
 * destroys the object and returns a failure. Nothing is kept from one call to the next, so ijlFree
 * has nothing to release.
 */
#include "compat/ijl/Ijl.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace {

constexpr IJLibVersion kVersion = {1, 5, 0, "Caldrevin JPEG layer (libjpeg-turbo)", "1.5"};
constexpr int kDefaultQuality = 75;

// libjpeg's fatal errors jump back here instead of ending the process.
struct ErrorTrap {
    // Must stay the first member: libjpeg stores a pointer to it, which JumpToTrap casts back to
    // the whole trap.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JumpToTrap(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr /*info*/, int /*level*/) {}

void IgnoreOutput(j_common_ptr /*info*/) {}

// jpeg_std_error fills in the defaults, so the replacements have to follow it. With emit_message
// silenced, damage that libjpeg only warns about does not fail a read.
jpeg_error_mgr* InstallTrap(ErrorTrap& trap)
{
    jpeg_error_mgr* manager = jpeg_std_error(&trap.manager);
    manager->error_exit = JumpToTrap;
    manager->emit_message = IgnoreMessage;
    manager->output_message = IgnoreOutput;
    return manager;
}

// A destination of fixed size; running out of room is an error.
struct FixedDestination {
    // First member, because DestinationOf casts libjpeg's pointer to it back to the whole struct.
    jpeg_destination_mgr manager;
    std::uint8_t* start;
    std::size_t size;
    std::size_t written;
    // Volatile because it changes between setjmp and longjmp and is read after the jump, when a
    // plain local's value would be indeterminate.
    volatile bool overflow;
};

FixedDestination* DestinationOf(j_compress_ptr info)
{
    return reinterpret_cast<FixedDestination*>(info->dest);
}

void StartDestination(j_compress_ptr info)
{
    FixedDestination* destination = DestinationOf(info);
    destination->manager.next_output_byte = destination->start;
    destination->manager.free_in_buffer = destination->size;
}

boolean DestinationFull(j_compress_ptr info)
{
    // The flag is set before the jump so that WriteImage can tell a full buffer from other errors.
    // error_exit does not come back, so the return is there for the signature.
    DestinationOf(info)->overflow = true;
    info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    return FALSE;
}

void FinishDestination(j_compress_ptr info)
{
    FixedDestination* destination = DestinationOf(info);
    // With room for 10000 bytes and 2500 still free, 7500 were written.
    destination->written = destination->size - destination->manager.free_in_buffer;
}

// Bytes from one row to the next: a width of 5 with 1 padding byte gives 3 * 5 + 1 = 16.
std::size_t DibStride(const JPEG_CORE_PROPERTIES& properties)
{
    return 3 * static_cast<std::size_t>(properties.DIBWidth) + static_cast<std::size_t>(properties.DIBPadBytes);
}

bool HasPicture(const JPEG_CORE_PROPERTIES& properties)
{
    return properties.DIBBytes != nullptr && properties.DIBWidth > 0 && properties.DIBHeight > 0 &&
           properties.DIBPadBytes >= 0 && properties.DIBChannels == 3 && properties.DIBColor == IJL_BGR;
}

struct StreamParams {
    int width;
    int height;
    int channels;
};

// The functions below call setjmp: they hold no object with a destructor and change no local
// after it.

bool ReadHeader(const JPEG_CORE_PROPERTIES& properties, StreamParams& out)
{
    // Zeroed so that jpeg_destroy_decompress can run even when creating the object is what failed.
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    info.err = InstallTrap(trap);
    // setjmp returns 0 when it sets the trap and 1 when JumpToTrap comes back. It precedes the
    // first libjpeg call that can fail.
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, properties.JPGBytes, properties.JPGSizeBytes);
    jpeg_read_header(&info, TRUE);
    out.width = static_cast<int>(info.image_width);
    out.height = static_cast<int>(info.image_height);
    out.channels = info.num_components;
    jpeg_destroy_decompress(&info);
    return true;
}

bool ReadImage(const JPEG_CORE_PROPERTIES& properties, const std::size_t stride)
{
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    info.err = InstallTrap(trap);
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, properties.JPGBytes, properties.JPGSizeBytes);
    jpeg_read_header(&info, TRUE);
    // The rows go straight into the caller's picture, so a stream of another size is refused
    // before it could write outside the picture.
    if (info.image_width != static_cast<JDIMENSION>(properties.DIBWidth) ||
        info.image_height != static_cast<JDIMENSION>(properties.DIBHeight)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // jpeg_read_header picks a default output colour space, so this choice must come after it and
    // before decompression starts. libjpeg-turbo then writes BGR without a separate swap.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        // Each row is decoded in place, and the stride steps over the padding at its end.
        JSAMPROW row = properties.DIBBytes + static_cast<std::size_t>(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

IJLERR WriteImage(JPEG_CORE_PROPERTIES& properties, const std::size_t stride)
{
    jpeg_compress_struct info{};
    ErrorTrap trap{};
    FixedDestination destination{};
    destination.manager.init_destination = StartDestination;
    destination.manager.empty_output_buffer = DestinationFull;
    destination.manager.term_destination = FinishDestination;
    destination.start = properties.JPGBytes;
    destination.size = properties.JPGSizeBytes;
    info.err = InstallTrap(trap);
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_compress(&info);
        return destination.overflow ? IJL_BUFFER_TOO_SMALL : IJL_ERR_DATA;
    }
    jpeg_create_compress(&info);
    // jpeg_create_compress clears the struct but keeps err, so the destination is set after it and
    // the error manager before.
    info.dest = &destination.manager;
    info.image_width = static_cast<JDIMENSION>(properties.DIBWidth);
    info.image_height = static_cast<JDIMENSION>(properties.DIBHeight);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_YCbCr);
    // jpeg_set_colorspace sets sampling factors of its own, so these follow it. Luma at 2 by 2
    // against chroma at 1 by 1 stores one chroma sample for 4 pixels: a 640 by 480 picture gets
    // chroma planes of 320 by 240.
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int component = 1; component < 3; ++component) {
        info.comp_info[component].h_samp_factor = 1;
        info.comp_info[component].v_samp_factor = 1;
    }
    // TRUE holds the quantisation values to 255, the limit for baseline JPEG, even at low quality.
    jpeg_set_quality(&info, properties.jquality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = properties.DIBBytes + static_cast<std::size_t>(info.next_scanline) * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // JPGSizeBytes is the buffer's room on entry and the stream's length on success, so a caller
    // reusing the buffer has to set the room again. jpeg_finish_compress must run first, as it
    // calls FinishDestination. A failed write leaves the field alone.
    properties.JPGSizeBytes = static_cast<std::uint32_t>(destination.written);
    return IJL_OK;
}

IJLERR ReadParams(JPEG_CORE_PROPERTIES& properties)
{
    StreamParams params{};
    // The header is read into a local, so a failure leaves the caller's fields unchanged.
    if (!ReadHeader(properties, params)) {
        return IJL_ERR_DATA;
    }
    properties.JPGWidth = params.width;
    properties.JPGHeight = params.height;
    properties.JPGChannels = params.channels;
    return IJL_OK;
}

IJLERR ReadWholeImage(const JPEG_CORE_PROPERTIES& properties)
{
    if (!HasPicture(properties) || properties.JPGColor == IJL_OTHER) {
        return IJL_INVALID_JPEG_PROPERTIES;
    }
    return ReadImage(properties, DibStride(properties)) ? IJL_OK : IJL_ERR_DATA;
}

IJLERR WriteWholeImage(JPEG_CORE_PROPERTIES& properties)
{
    // WriteImage neither scales nor offers another colour layout, so properties asking for either
    // are refused rather than ignored.
    const bool fitsStream = properties.JPGBytes != nullptr && properties.JPGWidth == properties.DIBWidth &&
                            properties.JPGHeight == properties.DIBHeight && properties.JPGChannels == 3 &&
                            properties.JPGColor == IJL_YCBCR && properties.JPGSubsampling == IJL_411;
    if (!HasPicture(properties) || !fitsStream) {
        return IJL_INVALID_JPEG_PROPERTIES;
    }
    return WriteImage(properties, DibStride(properties));
}

}  // namespace

const IJLibVersion* ijlGetLibVersion()
{
    return &kVersion;
}

IJLERR ijlInit(JPEG_CORE_PROPERTIES* properties)
{
    if (properties == nullptr) {
        return IJL_INVALID_JPEG_PROPERTIES;
    }
    *properties = JPEG_CORE_PROPERTIES{};
    // These defaults pass the checks in WriteWholeImage; the caller still supplies the buffers,
    // the room and matching sizes.
    properties->DIBChannels = 3;
    properties->DIBColor = IJL_BGR;
    properties->JPGChannels = 3;
    properties->JPGColor = IJL_YCBCR;
    properties->JPGSubsampling = IJL_411;
    properties->jquality = kDefaultQuality;
    return IJL_OK;
}

IJLERR ijlRead(JPEG_CORE_PROPERTIES* properties, const IJLIOTYPE ioType)
{
    if (properties == nullptr) {
        return IJL_INVALID_JPEG_PROPERTIES;
    }
    if (ioType == IJL_JBUFF_READPARAMS) {
        return ReadParams(*properties);
    }
    if (ioType == IJL_JBUFF_READWHOLEIMAGE) {
        return ReadWholeImage(*properties);
    }
    return IJL_INVALID_JPEG_PROPERTIES;
}

IJLERR ijlWrite(JPEG_CORE_PROPERTIES* properties, const IJLIOTYPE ioType)
{
    if (properties == nullptr || ioType != IJL_JBUFF_WRITEWHOLEIMAGE) {
        return IJL_INVALID_JPEG_PROPERTIES;
    }
    return WriteWholeImage(*properties);
}

IJLERR ijlFree(JPEG_CORE_PROPERTIES* properties)
{
    return properties != nullptr ? IJL_OK : IJL_INVALID_JPEG_PROPERTIES;
}
