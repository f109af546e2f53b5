// tool-libs: graphics
// pantool: writes "KPN13" cube panoramas and prints what the engine reads from them.
//   pantool OUTPUT.kpn FACE0 FACE1 FACE2 FACE3 FACE4 FACE5 [--layer NAME FACE X Y IMAGE]... [--quality Q]
//   pantool dump PANORAMA.kpn
// The six faces are 768 x 768 BMP, TGA or JPEG pictures in face order: 0 front (N), 1 left (W),
// 2 back (S), 3 right (E), 4 top (T), 5 bottom (B). They become layer 0, named "base".
// A layer's IMAGE is a picture (a 32-bit one gives its alpha as mask), a "KIM10" image or a
// "KAN10" animation, with its top left at pixel (X, Y) of face FACE (0 to 5); it must fit the
// face. Options with the same NAME add faces to one layer; layers follow in the order named.

#include "graphics/AnimatedImage.h"
#include "graphics/ImageBytes.h"
#include "graphics/Panorama.h"
#include "graphics/TiledImage.h"
#include "graphics/TiledImageWriter.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/DiskFile.h"
#include "platform/MemoryFile.h"
#include "tools/common/PictureBytes.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<u8>;

constexpr i32 kDefaultQuality = 90;
// The index is the face number, so face 3 prints as E.
constexpr std::string_view kFaceLetters = "NWSETB";
// Length of the run of zero bytes that SerializePanorama puts between a layer's data size and its
// face flags.
constexpr u32 kSkippedBlockBytes = 25;
constexpr u8 kStillKind = 0;
constexpr u8 kAnimatedKind = 1;

// One placed picture. It is written as a kind byte, x and y as 16-bit numbers, then the picture's
// complete file bytes: 5 bytes ahead of each picture, and no length for the picture itself.
struct FaceRecord {
    u8 kind = kStillKind;
    u16 x = 0;
    u16 y = 0;
    Bytes picture;
};

// The index into faces is the face number. An empty slot becomes a 0 flag in the file and adds no
// record.
struct LayerRecord {
    std::string name;
    std::array<std::optional<FaceRecord>, kPanoramaFaceCount> faces;
};

// Returns the exit status, so that a caller can report and leave with one return statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "pantool: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: pantool OUTPUT.kpn FACE0 FACE1 FACE2 FACE3 FACE4 FACE5 [--layer NAME FACE X Y IMAGE]... "
                 "[--quality Q]\n"
                 "       pantool dump PANORAMA.kpn\n");
    return 1;
}

// Succeeds only when the whole buffer was written; a short write counts as failure. The size must
// fit 32 bits, which SerializePanorama checks before RunWrite gets here.
bool WriteFile(const std::string& path, const Bytes& bytes)
{
    DiskFile file;
    return file.Open(path.c_str(), kModeWriteCreate) &&
           file.Write(bytes.data(), static_cast<u32>(bytes.size())) == bytes.size();
}

// The size is compared first so that memcmp stays inside a file shorter than the prefix.
bool StartsWith(const DataBuffer& bytes, const std::string_view prefix)
{
    return bytes.Size() >= prefix.size() && std::memcmp(bytes.Data(), prefix.data(), prefix.size()) == 0;
}

// Takes a decimal number only when it fills the whole text and lies in low to high, both included.
// "12a", " 12", "+12", an empty text and a value too large for i32 are refused, and out then keeps
// its old value.
bool ParseNumber(const std::string_view text, const i32 low, const i32 high, i32& out)
{
    i32 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// The alpha channel of a 32-bit picture as a grey picture.
bool AlphaAsMask(const Bitmap& picture, Bitmap& out)
{
    if (!out.Create(picture.Width(), picture.Height(), 24)) {
        return false;
    }
    for (i32 y = 0; y < picture.Height(); ++y) {
        // Rows are stepped by each bitmap's own pitch, because 32-bit and 24-bit rows of equal
        // width differ in length.
        const u8* source = picture.Pixels() + static_cast<std::size_t>(y) * picture.Pitch();
        u8* target = out.Pixels() + static_cast<std::size_t>(y) * out.Pitch();
        for (i32 x = 0; x < picture.Width(); ++x) {
            // Byte 3 of a source pixel is its alpha. Repeating it in the three colour bytes makes
            // the grey: alpha 128 becomes 128, 128, 128.
            std::memset(target + 3 * x, source[4 * x + 3], 3);
        }
    }
    return true;
}

Bytes CopyOf(const DataBuffer& bytes)
{
    return Bytes(bytes.Data(), bytes.Data() + bytes.Size());
}

// The file as a face picture: "KIM10" and "KAN10" files as they are (checked by the engine's
// readers), other pictures encoded as a "KIM10" image. Width and height come back.
bool MakeFacePicture(const std::string& path, const i32 quality, FaceRecord& out, i32& width, i32& height,
                     std::string& error)
{
    MemoryFile stream;
    if (!stream.Open(path.c_str())) {
        error = "cannot read " + path;
        return false;
    }
    const DataBuffer& bytes = stream.Content();
    if (StartsWith(bytes, "KIM10")) {
        TiledImage image;
        // The reader must also end exactly at the end of the file. The bytes are copied whole into
        // the face records, which carry no picture length, so surplus bytes would stand where the
        // next face's record begins.
        if (!image.Read(stream, path.c_str()) || !image.IsComplete() || stream.Tell() != bytes.Size()) {
            error = path + ": not a valid KIM10 image";
            return false;
        }
        out.kind = kStillKind;
        width = image.Width();
        height = image.Height();
        out.picture = CopyOf(bytes);
        return true;
    }
    if (StartsWith(bytes, "KAN10")) {
        AnimatedImage animation;
        // Held to the same exact end as a still image. An animation without frames is refused
        // because it would leave the face nothing to show.
        if (!animation.Read(stream, path.c_str()) || stream.Tell() != bytes.Size() || animation.FrameCount() == 0) {
            error = path + ": not a valid KAN10 animation with frames";
            return false;
        }
        out.kind = kAnimatedKind;
        width = animation.Width();
        height = animation.Height();
        out.picture = CopyOf(bytes);
        return true;
    }
    Bitmap picture;
    if (!DecodePictureBytes(bytes, path.c_str(), picture)) {
        error = path + ": cannot be read as a KIM10, KAN10, BMP, TGA or JPEG picture";
        return false;
    }
    Bitmap mask;
    // Only a 32-bit picture gets a mask, even when its alpha is fully opaque. For other depths
    // mask stays without pixels and the encoder is given a null pointer below.
    if (picture.Bpp() == 32 && !AlphaAsMask(picture, mask)) {
        error = path + ": no memory for the mask";
        return false;
    }
    KimImage image;
    if (!BuildKimImage(picture, mask.HasPixels() ? &mask : nullptr, quality, image)) {
        error = path + ": the picture cannot be encoded";
        return false;
    }
    out.kind = kStillKind;
    width = picture.Width();
    height = picture.Height();
    out.picture = image.Serialize();
    return true;
}

void AppendU16(Bytes& out, const u16 value)
{
    u8 bytes[2];
    StoreU16(bytes, value);
    out.insert(out.end(), bytes, bytes + 2);
}

void AppendU32(Bytes& out, const u32 value)
{
    u8 bytes[4];
    StoreU32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

// Builds the file in memory: magic, layer count, then for each layer its name length, name, data
// size, zero block, six face flags and face records. Around its name and records a layer takes 2 +
// 4 + 25 + 6 = 37 bytes. The caller must keep the layer count and the name lengths within 16 bits,
// as they are narrowed here without a check.
bool SerializePanorama(const std::vector<LayerRecord>& layers, Bytes& out, std::string& error)
{
    out.assign({'K', 'P', 'N', '1', '3'});
    AppendU16(out, static_cast<u16>(layers.size()));
    for (const LayerRecord& layer : layers) {
        // The records are gathered apart first, because their total size has to be written ahead
        // of them.
        Bytes faceData;
        for (const std::optional<FaceRecord>& face : layer.faces) {
            if (face.has_value()) {
                faceData.push_back(face->kind);
                AppendU16(faceData, face->x);
                AppendU16(faceData, face->y);
                faceData.insert(faceData.end(), face->picture.begin(), face->picture.end());
            }
        }
        // Checked before the size is narrowed to 32 bits, where a larger one would wrap to a small
        // number.
        if (faceData.size() > 0xFFFFFFFFu) {
            error = "layer " + layer.name + " passes 4 GB";
            return false;
        }
        AppendU16(out, static_cast<u16>(layer.name.size()));
        out.insert(out.end(), layer.name.begin(), layer.name.end());
        // Counts the face records only, not the zero block or the six flags that come between.
        AppendU32(out, static_cast<u32>(faceData.size()));
        out.insert(out.end(), kSkippedBlockBytes, 0);
        // The flags run in the same face order as the records. Since a record does not name its
        // face, the flags are what ties them together: with 0, 1, 0, 0, 1, 0 the first record is
        // face 1 and the second is face 4.
        for (const std::optional<FaceRecord>& face : layer.faces) {
            out.push_back(face.has_value() ? 1 : 0);
        }
        out.insert(out.end(), faceData.begin(), faceData.end());
    }
    // Several layers can each pass the check above and still exceed the limit together; WriteFile
    // hands the total over as a 32-bit size.
    if (out.size() > 0xFFFFFFFFu) {
        error = "the panorama passes 4 GB";
        return false;
    }
    return true;
}

// Finds the layer by exact name or appends an empty one, so layers keep the order in which they
// were first named. The reference is good only until the next layer is appended, since the vector
// may move its elements.
LayerRecord& LayerNamed(std::vector<LayerRecord>& layers, const std::string& name)
{
    for (LayerRecord& layer : layers) {
        if (layer.name == name) {
            return layer;
        }
    }
    layers.push_back(LayerRecord{name, {}});
    return layers.back();
}

// The values of one --layer option, already range checked by ParseLayerOption; image is a path
// that is not opened until AddOverlay.
struct LayerOption {
    std::string name;
    i32 face = 0;
    i32 x = 0;
    i32 y = 0;
    std::string image;
};

// Adds one face to an overlay layer. The base layer must already be at the front of layers,
// because its name is compared here. A failure may leave a new layer without the face, so the
// caller has to give up, as RunWrite does.
bool AddOverlay(const LayerOption& option, const i32 quality, std::vector<LayerRecord>& layers, std::string& error)
{
    if (option.name.empty() || option.name.size() >= kNameFieldSize) {
        error = "a layer name has 1 to " + std::to_string(kNameFieldSize - 1) + " characters";
        return false;
    }
    // Without this check LayerNamed would return layer 0 and the overlay would land among the base
    // faces.
    if (option.name == layers.front().name) {
        error = "the name " + option.name + " belongs to the base layer";
        return false;
    }
    LayerRecord& layer = LayerNamed(layers, option.name);
    std::optional<FaceRecord>& slot = layer.faces[static_cast<std::size_t>(option.face)];
    if (slot.has_value()) {
        error = "layer " + option.name + " has face " + std::to_string(option.face) + " twice";
        return false;
    }
    FaceRecord record;
    i32 width = 0;
    i32 height = 0;
    if (!MakeFacePicture(option.image, quality, record, width, height, error)) {
        return false;
    }
    // The right and bottom edges may touch the border: at X 700 a picture 68 wide ends at 768 and
    // fits, one 69 wide does not.
    if (option.x + width > kPanoramaFacePixels || option.y + height > kPanoramaFacePixels) {
        error = option.image + " (" + std::to_string(width) + " x " + std::to_string(height) + " at " +
                std::to_string(option.x) + ", " + std::to_string(option.y) + ") does not fit the 768 x 768 face";
        return false;
    }
    // ParseLayerOption has limited both to 0 to 767, so the narrowing loses nothing.
    record.x = static_cast<u16>(option.x);
    record.y = static_cast<u16>(option.y);
    slot = std::move(record);
    return true;
}

// The six pictures of layer 0, each a still 768 x 768 face.
bool AddBaseFaces(const std::span<const std::string> paths, const i32 quality, LayerRecord& base, std::string& error)
{
    for (i32 face = 0; face < kPanoramaFaceCount; ++face) {
        const std::string& path = paths[static_cast<std::size_t>(face)];
        FaceRecord record;
        i32 width = 0;
        i32 height = 0;
        if (!MakeFacePicture(path, quality, record, width, height, error)) {
            return false;
        }
        // The position is left at 0, 0, which is why the picture has to cover the face exactly.
        if (record.kind != kStillKind || width != kPanoramaFacePixels || height != kPanoramaFacePixels) {
            error = path + ": a base face is a still picture of 768 x 768 pixels";
            return false;
        }
        base.faces[static_cast<std::size_t>(face)] = std::move(record);
    }
    return true;
}

// The five values after args[at]; false when one is missing or out of range.
bool ParseLayerOption(const std::vector<std::string>& args, const std::size_t at, LayerOption& out)
{
    // The last value sits at index at + 5, so an option at index 0 needs at least 6 arguments.
    if (at + 5 >= args.size()) {
        return false;
    }
    out.name = args[at + 1];
    out.image = args[at + 5];
    return ParseNumber(args[at + 2], 0, kPanoramaFaceCount - 1, out.face) &&
           ParseNumber(args[at + 3], 0, kPanoramaFacePixels - 1, out.x) &&
           ParseNumber(args[at + 4], 0, kPanoramaFacePixels - 1, out.y);
}

// Reads all arguments before any picture is opened, so options may stand before, between or after
// the file names, and one --quality applies to every picture that is encoded. If it is given
// twice, the last one counts.
int RunWrite(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    std::vector<LayerOption> options;
    i32 quality = kDefaultQuality;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--layer") {
            LayerOption option;
            if (!ParseLayerOption(args, i, option)) {
                return Fail("--layer takes NAME, a face from 0 to 5, X and Y from 0 to 767, and IMAGE");
            }
            options.push_back(option);
            // Steps over the five values; the loop's own increment steps over "--layer".
            i += 5;
        } else if (args[i] == "--quality" && i + 1 < args.size()) {
            // A "--quality" at the very end has no value, misses this branch and ends in the usage
            // text through the "--" check.
            if (!ParseNumber(args[++i], 1, 100, quality)) {
                return Fail("the quality must be a number from 1 to 100");
            }
        } else if (args[i].starts_with("--")) {
            return Usage();
        } else {
            files.push_back(args[i]);
        }
    }
    // Seven names: the output first, then the six faces in face order.
    if (files.size() != 1 + kPanoramaFaceCount) {
        return Usage();
    }
    // Layer 0 has to exist before the overlays are added: AddOverlay looks at the front layer, and
    // new names are appended behind it.
    std::vector<LayerRecord> layers(1);
    layers.front().name = "base";
    std::string error;
    // Overlays first: their mistakes show before the six faces are encoded.
    for (const LayerOption& option : options) {
        if (!AddOverlay(option, quality, layers, error)) {
            return Fail(error);
        }
    }
    if (!AddBaseFaces(std::span(files).subspan(1), quality, layers.front(), error)) {
        return Fail(error);
    }
    // The count is stored in 16 bits. The base layer is included, which leaves room for 65534
    // overlay names.
    if (layers.size() > 0xFFFF) {
        return Fail("a panorama has at most 65535 layers");
    }
    Bytes bytes;
    if (!SerializePanorama(layers, bytes, error)) {
        return Fail(error);
    }
    // The output is opened only once everything has been read, encoded and serialized, so a bad
    // input leaves an existing file as it was.
    if (!WriteFile(files[0], bytes)) {
        return Fail("cannot write " + files[0]);
    }
    return 0;
}

// The face must not be empty: its animation or its image is dereferenced without a test. RunDump
// makes sure of that before the call.
void PrintFace(const i32 number, const PanoramaFace& face)
{
    const BoundingBox& box = face.Bounds();
    std::printf("  face %d %c: ", number, kFaceLetters[static_cast<std::size_t>(number)]);
    if (face.IsAnimated()) {
        const AnimatedImage& animation = *face.Animation();
        std::printf("animated %d x %d, %d frames, %.3f s", animation.Width(), animation.Height(),
                    animation.FrameCount(), static_cast<double>(animation.Duration()));
    } else {
        const TiledImage& image = *face.Image();
        std::printf("still %d x %d, %d tiles%s", image.Width(), image.Height(), image.TileCount(),
                    image.HasAlpha() ? ", alpha" : "");
    }
    std::printf(", from (%.4f, %.4f, %.4f) to (%.4f, %.4f, %.4f)\n", static_cast<double>(box.min.x),
                static_cast<double>(box.min.y), static_cast<double>(box.min.z), static_cast<double>(box.max.x),
                static_cast<double>(box.max.y), static_cast<double>(box.max.z));
}

int RunDump(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        return Usage();
    }
    const std::string& path = args[0];
    MemoryFile file;
    if (!file.Open(path.c_str())) {
        return Fail("cannot read " + path);
    }
    Panorama panorama;
    if (!panorama.Read(file)) {
        return Fail(path + ": not a valid KPN13 panorama (wrong magic, or layers cut short or inconsistent)");
    }
    // Read has to use up the file; leftover bytes are an error and not just a remark.
    if (file.Tell() != file.GetSize()) {
        return Fail(path + ": " + std::to_string(file.GetSize() - file.Tell()) + " bytes follow the last layer");
    }
    std::printf("KPN13 panorama: %d layers\n", panorama.LayerCount());
    for (i32 index = 0; index < panorama.LayerCount(); ++index) {
        PanoramaLayer& layer = panorama.Layer(index);
        // The visibility and the pending size are printed before SetLayerVisible is called below,
        // so they show the layer as Read left it.
        std::printf("layer %d \"%s\": %s", index, layer.Name(), layer.IsVisible() ? "shown" : "hidden");
        if (!layer.IsDecoded()) {
            std::printf(", %u bytes of face records", layer.Pending().GetSize());
        }
        std::printf("\n");
        panorama.SetLayerVisible(index, true);
        for (i32 number = 0; number < kPanoramaFaceCount; ++number) {
            const PanoramaFace* const face = layer.Face(number);
            // A null face is one the layer does not have, and is skipped. A face that is there but
            // empty is an error, and ends the dump with the earlier lines already printed.
            if (face == nullptr) {
                continue;
            }
            if (face->IsEmpty()) {
                return Fail(path + ": layer " + std::to_string(index) + " face " + std::to_string(number) +
                            ": the face record cannot be read");
            }
            PrintFace(number, *face);
        }
    }
    return 0;
}

}  // namespace

int main(const int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Only the first argument is compared, so "dump" there is always the command; an output file
    // of that name needs a path such as "./dump". Anything else goes to RunWrite, which treats it
    // as a file name or an option.
    if (args[0] == "dump") {
        return RunDump(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    return RunWrite(args);
}
