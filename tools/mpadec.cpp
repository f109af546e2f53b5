// tool-libs: audio
// mpadec INPUT OUTPUT.wav [--float]: decodes the MPEG audio of a sound file as the game finds and
// plays it (the "data" chunk of a RIFF file, else the stream from its first frame past an ID3v2
// tag) through the engine's own code into a 16-bit PCM (or 32-bit float) WAV file. A file the game
// would not play is said with the reason and exit status 1.
#include "audio/MpegLocator.h"
#include "audio/pipe/DataPipe.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr u32 kChunk = 1 << 16;
constexpr u64 kMaxData = 0xFFFFFFFFull - 64;

void PutU16(std::vector<u8>& out, const u32 value)
{
    out.push_back(static_cast<u8>(value));
    out.push_back(static_cast<u8>(value >> 8));
}

void PutU32(std::vector<u8>& out, const u32 value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

std::vector<u8> WavHeader(const u32 rate, const u32 channels, const bool floats, const u32 dataBytes)
{
    const u32 bytesPerSample = floats ? 4 : 2;
    std::vector<u8> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutU32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    PutU16(out, floats ? 3 : 1);
    PutU16(out, channels);
    PutU32(out, rate);
    PutU32(out, rate * channels * bytesPerSample);
    PutU16(out, channels * bytesPerSample);
    PutU16(out, bytesPerSample * 8);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, dataBytes);
    return out;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "mpadec: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--float") != 0)) {
        return Fail("usage: mpadec INPUT OUTPUT.wav [--float]");
    }
    const bool floats = argc == 4;
    MpegLocator locator(floats ? kMpegFloat : kMpeg16Bit);
    if (locator.Open(argv[1], false) != kAudioOk) {
        return Fail(std::string("the game plays no sound from ") + argv[1] + ": " +
                    MpegLocateFailureText(locator.Failure()));
    }
    DataPipe& decoder = locator.Decoder();
    const i32 rate = locator.GetRate();
    const bool stereo = locator.IsStereo();
    std::ofstream out(argv[2], std::ios::binary);
    if (!out) {
        return Fail(std::string("cannot write ") + argv[2]);
    }
    const u32 channels = stereo ? 2 : 1;
    std::vector<u8> header = WavHeader(static_cast<u32>(rate), channels, floats, 0);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::vector<u8> buffer(kChunk);
    u64 total = 0;
    for (;;) {
        const u32 got = decoder.Read(buffer.data(), kChunk);
        if (got == 0 || total + got > kMaxData) {
            break;
        }
        if (floats) {
            for (u32 i = 0; i + 4 <= got; i += 4) {
                f32 sample = 0.0f;
                std::memcpy(&sample, buffer.data() + i, 4);
                sample /= 32768.0f;
                std::memcpy(buffer.data() + i, &sample, 4);
            }
        }
        out.write(reinterpret_cast<const char*>(buffer.data()), got);
        total += got;
    }
    header = WavHeader(static_cast<u32>(rate), channels, floats, static_cast<u32>(total));
    out.seekp(0);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.close();
    if (!out) {
        return Fail(std::string("cannot write ") + argv[2]);
    }
    return 0;
}
