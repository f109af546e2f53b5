// tool-libs: graphics
// framegen: generated pictures and sound for movies of the sample data and the tests.
//   framegen frames FOLDER --size WxH --count N [--pattern logo|halves]
//       FOLDER/frame_NNNN.bmp: "logo" a moving disc over a shifting gradient, "halves" red above
//       blue in every frame
//   framegen tone OUTPUT.wav --seconds S [--hz F]   a 44100 Hz 16-bit mono sine tone

#include "graphics/BmpCodec.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes numbered 24-bit BMP frames or one WAV file from command-line arguments. main hands the
// whole argv to Frames or Tone and returns their result, 0 on success and 1 after a message on
// standard error. Frames draws every picture into the same Bitmap, so a drawing function has to
// set each pixel or the previous frame shows through; SaveBmp then encodes it in memory and writes
// it. Tone builds the complete file in a byte vector and writes it in one call.
constexpr i32 kMaxCount = 100000;
constexpr i32 kSampleRate = 44100;
// Keeps the sizes in Tone far inside u32: 600 seconds are 26,460,000 samples or 52,920,000 bytes,
// all held in memory.
constexpr i32 kMaxSeconds = 600;
// The peak is 9830.1, so a rounded sample fits i16.
constexpr double kToneAmplitude = 0.3 * 32767.0;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "framegen: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: framegen frames FOLDER --size WxH --count N [--pattern logo|halves]\n"
                 "       framegen tone OUTPUT.wav --seconds S [--hz F]\n");
    return 1;
}

// The whole text must be the number: "12x", "+12" and an empty text fail. A number outside low to
// high also returns false but has already been stored in value, so callers must not use value
// after a failure.
bool ParseInt(const std::string_view text, i32& value, const i32 low, const i32 high)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// Splits at the first x, so "320x240" gives 320 and 240, while "320x" fails on its empty height
// after width has been set.
bool ParseSize(const std::string_view text, i32& width, i32& height)
{
    const std::size_t cross = text.find('x');
    return cross != std::string_view::npos && ParseInt(text.substr(0, cross), width, 1, kMaxBitmapSide) &&
           ParseInt(text.substr(cross + 1), height, 1, kMaxBitmapSide);
}

u8 ToByte(const double value)
{
    // The clamp must come before the cast: near the disc's centre in the last logo frame red
    // reaches about 342, which would wrap to 86 instead of staying at 255.
    return static_cast<u8>(std::lround(std::clamp(value, 0.0, 255.0)));
}

void SetPixel(Bitmap& picture, const i32 x, const i32 y, const u8 red, const u8 green, const u8 blue)
{
    // Expects a 24-bit picture, three bytes to a pixel in the order blue, green, red. Rows are
    // stepped by Pitch, which may exceed 3 * width.
    u8* const pixel = picture.Pixels() + static_cast<std::size_t>(y) * picture.Pitch() + static_cast<std::size_t>(x) * 3;
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
}

void DrawHalves(Bitmap& picture)
{
    for (i32 y = 0; y < picture.Height(); ++y) {
        // With an odd height the middle row is blue: of 5 rows, 0 and 1 are red and 2 to 4 blue.
        const bool top = y < picture.Height() / 2;
        for (i32 x = 0; x < picture.Width(); ++x) {
            SetPixel(picture, x, y, top ? 255 : 0, 0, top ? 0 : 255);
        }
    }
}

void DrawLogo(Bitmap& picture, const i32 frame, const i32 count)
{
    // Runs from 0 in the first frame to 1 in the last; frame 2 of 5 gives 0.5. A single frame
    // would divide zero by zero, so it gets phase 0.
    const double phase = count > 1 ? static_cast<double>(frame) / (count - 1) : 0.0;
    const double width = picture.Width();
    const double height = picture.Height();
    const double centreX = width * (0.15 + 0.7 * phase);
    // One full sine wave over the movie: at height 240 the centre goes from 120 to 168, back
    // through 120 to 72, and ends at 120.
    const double centreY = height * (0.5 + 0.2 * std::sin(phase * 2.0 * std::numbers::pi));
    const double radius = std::min(width, height) * 0.2;
    for (i32 y = 0; y < picture.Height(); ++y) {
        for (i32 x = 0; x < picture.Width(); ++x) {
            // width and height are doubles here, so these divisions keep their fractions.
            const double across = x / width;
            const double down = y / height;
            double red = 40.0 + 120.0 * across * phase;
            double green = 30.0 + 60.0 * down;
            double blue = 90.0 + 120.0 * (1.0 - across);
            const double distance = std::hypot(x - centreX, y - centreY);
            if (distance < radius) {
                // Falls from 1 at the centre to 0 at the rim, so the disc fades into the gradient
                // without a hard edge.
                const double light = 1.0 - distance / radius;
                red += 200.0 * light;
                green += 180.0 * light;
                blue += 60.0 * light;
            }
            SetPixel(picture, x, y, ToByte(red), ToByte(green), ToByte(blue));
        }
    }
}

bool SaveBmp(const fs::path& path, const Bitmap& picture)
{
    DataBuffer buffer;
    // Encoding comes before the file is opened, so a failed encode does not truncate an existing
    // file.
    if (!BmpCodec().Encode(buffer, picture)) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
    return static_cast<bool>(out);
}

int Frames(const int argc, char** const argv)
{
    if (argc < 3) {
        return Usage();
    }
    const fs::path folder = argv[2];
    i32 width = 0;
    i32 height = 0;
    i32 count = 0;
    std::string pattern = "logo";
    // Options are read in pairs. A last word without a partner ends the loop unread and is caught
    // below, where it makes argc even.
    for (int index = 3; index + 1 < argc; index += 2) {
        const std::string_view option = argv[index];
        const std::string_view value = argv[index + 1];
        // A known option with a bad value falls through all the tests to the "bad option" message.
        if (option == "--size" && ParseSize(value, width, height)) {
            continue;
        }
        if (option == "--count" && ParseInt(value, count, 1, kMaxCount)) {
            continue;
        }
        if (option == "--pattern" && (value == "logo" || value == "halves")) {
            pattern = value;
            continue;
        }
        return Fail("bad option " + std::string(option) + " " + std::string(value));
    }
    // Zero means the option was not given, since the parsers accept nothing below 1.
    if (width == 0 || count == 0 || argc % 2 == 0) {
        return Usage();
    }
    std::error_code created;
    fs::create_directories(folder, created);
    if (created) {
        return Fail("cannot make the folder " + folder.string());
    }
    Bitmap picture;
    if (!picture.Create(width, height, 24)) {
        return Fail("no memory for a " + std::to_string(width) + " x " + std::to_string(height) + " picture");
    }
    for (i32 frame = 0; frame < count; ++frame) {
        if (pattern == "halves") {
            DrawHalves(picture);
        } else {
            DrawLogo(picture, frame, count);
        }
        char name[32] = {};
        // Four digits are a minimum: frame 99999, the highest possible, takes five and still fits
        // the buffer.
        std::snprintf(name, sizeof(name), "frame_%04d.bmp", frame);
        if (!SaveBmp(folder / name, picture)) {
            return Fail("cannot write " + (folder / name).string());
        }
    }
    return 0;
}

void AppendU16(std::vector<u8>& out, const u32 value)
{
    // Low byte first whatever the host's byte order, as WAV needs: 0x1234 becomes 34 12.
    out.push_back(static_cast<u8>(value));
    out.push_back(static_cast<u8>(value >> 8));
}

void AppendU32(std::vector<u8>& out, const u32 value)
{
    AppendU16(out, value & 0xFFFF);
    AppendU16(out, value >> 16);
}

// The array type admits only four-character literals, whose closing zero is not copied.
void AppendTag(std::vector<u8>& out, const char (&tag)[5])
{
    out.insert(out.end(), tag, tag + 4);
}

int Tone(const int argc, char** const argv)
{
    if (argc < 3) {
        return Usage();
    }
    const fs::path output = argv[2];
    i32 seconds = 0;
    i32 hertz = 440;
    for (int index = 3; index + 1 < argc; index += 2) {
        const std::string_view option = argv[index];
        const std::string_view value = argv[index + 1];
        if (option == "--seconds" && ParseInt(value, seconds, 1, kMaxSeconds)) {
            continue;
        }
        // The upper limit is half the sample rate, 22050 Hz, the highest frequency such samples
        // can represent.
        if (option == "--hz" && ParseInt(value, hertz, 20, kSampleRate / 2)) {
            continue;
        }
        return Fail("bad option " + std::string(option) + " " + std::string(value));
    }
    if (seconds == 0 || argc % 2 == 0) {
        return Usage();
    }
    const u32 samples = static_cast<u32>(seconds) * kSampleRate;
    const u32 dataBytes = samples * 2;
    std::vector<u8> wave;
    AppendTag(wave, "RIFF");
    // The RIFF size leaves out its own 8-byte head: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data head make 36. One second has 88200 data bytes, so 88236 is stored.
    AppendU32(wave, 36 + dataBytes);
    AppendTag(wave, "WAVE");
    AppendTag(wave, "fmt ");
    // A 16-byte format body follows: PCM, one channel, sample rate, bytes per second, bytes per
    // sample frame and bits per sample.
    AppendU32(wave, 16);
    AppendU16(wave, 1);
    AppendU16(wave, 1);
    AppendU32(wave, kSampleRate);
    AppendU32(wave, kSampleRate * 2);
    AppendU16(wave, 2);
    AppendU16(wave, 16);
    AppendTag(wave, "data");
    AppendU32(wave, dataBytes);
    for (u32 sample = 0; sample < samples; ++sample) {
        const double value = kToneAmplitude * std::sin(2.0 * std::numbers::pi * hertz * sample / kSampleRate);
        // Going through i16 keeps the two's complement bits of negative samples: -1 is stored as
        // FF FF.
        AppendU16(wave, static_cast<u16>(static_cast<i16>(std::lround(value))));
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
    if (!out) {
        return Fail("cannot write " + output.string());
    }
    return 0;
}

} // namespace

int main(const int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    const std::string_view command = argv[1];
    if (command == "frames") {
        return Frames(argc, argv);
    }
    if (command == "tone") {
        return Tone(argc, argv);
    }
    return Usage();
}
