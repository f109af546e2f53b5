// tool-libs: gui
// masktool: writes "KSM10" mask sets of translation overlays, and reads them back.
//   masktool write OUTPUT.ksm ID,X,Y,PICTURE [ID,X,Y,PICTURE...]
//   masktool info FILE.ksm
// Each PICTURE (BMP, TGA or JPEG) is one region's mask: its non-black pixels are the region. It
// is stored as a JPEG at (X, Y) under the region id ID (0 to 255). info reads the set through the
// engine's reader and lists each record with the size of its decoded mask.

#include "tools/common/ToolFiles.h"
#include "graphics/JpegCodec.h"
#include "gui/TransData.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "tools/common/PictureBytes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// JPEG is lossy, and a lower quality would blur the border between black and non-black pixels that
// outlines a region.
constexpr i32 kMaskQuality = 95;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "masktool: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: masktool write OUTPUT.ksm ID,X,Y,PICTURE [ID,X,Y,PICTURE...]\n"
                 "       masktool info FILE.ksm\n");
    return 1;
}

// Accepts whole numbers from 0 to the given limit with nothing after them. The output changes only
// on success.
bool ParseNumber(const std::string_view text, const i32 high, i32& out)
{
    i32 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > high) {
        return false;
    }
    out = value;
    return true;
}

// Bridges the byte vectors used for files and records to the DataBuffer that the codecs work on.
bool ToBuffer(const std::vector<u8>& bytes, DataBuffer& buffer)
{
    if (!buffer.Resize(static_cast<u32>(bytes.size()))) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), buffer.Data());
    return true;
}

// A BMP, TGA or JPEG file, chosen by its first bytes.
bool DecodePicture(const std::vector<u8>& bytes, const std::string& path, Bitmap& out)
{
    DataBuffer buffer;
    return !bytes.empty() && ToBuffer(bytes, buffer) && DecodePictureBytes(buffer, path.c_str(), out);
}

// The colours of a 24- or 32-bit picture as a 24-bit one.
bool To24Bits(const Bitmap& in, Bitmap& out)
{
    if (!out.Create(in.Width(), in.Height(), 24)) {
        return false;
    }
    // Bytes per source pixel, 3 or 4. Copying three bytes drops the fourth of a 32-bit pixel:
    // pixel 2 is copied from offset 8 to offset 6. Row starts come from each bitmap's own pitch,
    // since rows may be padded differently.
    const i32 step = in.Bpp() / 8;
    for (i32 y = 0; y < in.Height(); ++y) {
        const u8* source = in.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(in.Pitch());
        u8* target = out.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.Pitch());
        for (i32 x = 0; x < in.Width(); ++x) {
            std::memcpy(target + 3 * x, source + step * x, 3);
        }
    }
    return true;
}

// "ID,X,Y,PICTURE" into a record with the picture coded as a JPEG.
bool MakeRecord(const std::string& argument, MaskRecord& record, std::string& error)
{
    // A view into the argument that shrinks from the front as each field is taken, so the argument
    // must outlive it.
    std::string_view rest = argument;
    i32 fields[3] = {};
    // The limits match the 8-bit id and 16-bit coordinates of the record, so the casts further
    // down lose nothing.
    const i32 highs[3] = {255, 0xFFFF, 0xFFFF};
    for (i32 index = 0; index < 3; ++index) {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos || !ParseNumber(rest.substr(0, comma), highs[index], fields[index])) {
            error = "bad record '" + argument + "' (ID 0-255, X and Y 0-65535, then the picture)";
            return false;
        }
        rest.remove_prefix(comma + 1);
    }
    // Only the first three commas split the text, so the picture's path may contain commas:
    // "3,10,20,a,b.bmp" names the file "a,b.bmp".
    const std::string path(rest);
    std::vector<u8> bytes;
    Bitmap picture;
    Bitmap colours;
    // The checks run left to right, each using the result of the one before. All pictures are
    // brought to 24 bits, so the encoder sees one format whatever the source was.
    if (!ReadFile(path, bytes) || !DecodePicture(bytes, path, picture) || !To24Bits(picture, colours)) {
        error = "cannot read the picture " + path;
        return false;
    }
    JpegCodec codec;
    codec.SetQuality(kMaskQuality);
    DataBuffer coded;
    if (!codec.Encode(coded, colours)) {
        error = "cannot code the picture " + path;
        return false;
    }
    record.id = static_cast<u8>(fields[0]);
    record.x = static_cast<u16>(fields[1]);
    record.y = static_cast<u16>(fields[2]);
    record.image.assign(coded.Data(), coded.Data() + coded.Size());
    return true;
}

// The first argument is the output and the others are records, kept in the order given. All of
// them are built before the output is opened, so one bad record leaves an existing file alone.
int RunWrite(const std::vector<std::string>& args)
{
    if (args.size() < 2) {
        return Usage();
    }
    std::vector<MaskRecord> records;
    for (std::size_t index = 1; index < args.size(); ++index) {
        MaskRecord record;
        std::string error;
        if (!MakeRecord(args[index], record, error)) {
            return Fail(error);
        }
        records.push_back(std::move(record));
    }
    std::vector<u8> out;
    if (!SerializeMaskSet(records, out)) {
        return Fail("too many records or pictures too large");
    }
    if (!WriteFile(args[0], out.data(), out.size())) {
        return Fail("cannot write " + args[0]);
    }
    return 0;
}

// Reads the records back and decodes each mask, so it checks the pictures as well as the layout.
// Lines printed before a broken mask remain.
int RunInfo(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        return Usage();
    }
    std::vector<u8> bytes;
    if (!ReadFile(args[0], bytes)) {
        return Fail("cannot read " + args[0]);
    }
    ByteStream stream(bytes);
    std::vector<MaskRecord> records;
    if (!ReadMaskSet(stream, records)) {
        return Fail(args[0] + " is not a KSM10 mask set, has no records or ends inside a record");
    }
    std::printf("KSM10 mask set: %zu records\n", records.size());
    for (const MaskRecord& record : records) {
        DataBuffer buffer;
        Bitmap mask;
        if (!ToBuffer(record.image, buffer) || !JpegCodec().Decode(buffer, mask)) {
            return Fail("the mask of region " + std::to_string(record.id) + " is not a JPEG picture");
        }
        // The small integer fields would be promoted to int when passed to printf, so they are
        // cast to match %u.
        std::printf("region %u at %u,%u: %zu bytes, mask %dx%d\n", static_cast<unsigned>(record.id),
                    static_cast<unsigned>(record.x), static_cast<unsigned>(record.y), record.image.size(),
                    mask.Width(), mask.Height());
    }
    return 0;
}

}  // namespace

int main(const int argc, char** argv)
{
    // This must come before the argument list is built: with no command, argv + 2 would lie beyond
    // argv + argc. With a command alone the list is simply empty.
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "write") {
        return RunWrite(args);
    }
    if (command == "info") {
        return RunInfo(args);
    }
    return Usage();
}
