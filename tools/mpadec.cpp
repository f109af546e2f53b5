// tool-libs: audio
// mpadec INPUT OUTPUT.wav [--float]: decodes MPEG audio (raw, or the "data" chunk of a RIFF file)
// through the engine's decoder into a 16-bit PCM (or 32-bit float) WAV file. A raw stream that does
// not begin with a frame is decoded from its first frame as a sound file's is found: past an ID3v2
// tag, the first frame of layer III or of the MPEG-2 layer I form followed by another.
#include "audio/MpegLocator.h"
#include "audio/mpeg/MpegAudioPipe.h"
#include "audio/mpeg/MpegProbe.h"
#include "audio/pipe/FilePipe.h"
#include "audio/pipe/RangePipe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr u32 kChunk = 1 << 16;
constexpr u64 kMaxData = 0xFFFFFFFFull - 64;

i32 Remaining(DataPipe& pipe)
{
    return std::max(0, pipe.Control(kPipeGetRemaining, nullptr, 0));
}

// Positions a range pipe over the body of the RIFF file's "data" chunk.
bool OpenRiffData(FilePipe& file, RangePipe& range)
{
    file.Read(nullptr, static_cast<u32>(std::min(12, Remaining(file))));
    for (;;) {
        char id[4] = {};
        if (file.Read(id, 4) != 4) {
            return false;
        }
        u8 sizeBytes[4] = {};
        if (file.Read(sizeBytes, 4) != 4) {
            return false;
        }
        const u32 declared = static_cast<u32>(sizeBytes[0]) | (static_cast<u32>(sizeBytes[1]) << 8) |
                             (static_cast<u32>(sizeBytes[2]) << 16) | (static_cast<u32>(sizeBytes[3]) << 24);
        const i32 size = static_cast<i32>(std::min<u32>(declared, static_cast<u32>(Remaining(file))));
        if (std::memcmp(id, "data", 4) == 0) {
            return range.Open(&file, file.Control(kPipeGetPosition, nullptr, 0), size) == 0;
        }
        const i32 padded = std::min(size + (size & 1), Remaining(file));
        file.SeekRelative(padded);
    }
}

bool BeginsWithFrame(FilePipe& file)
{
    MpegStreamInfo info;
    return MpegProbe(file, info);
}

// Positions a range pipe over the stream from its first frame to the end of the file.
bool OpenFromFirstFrame(FilePipe& file, RangePipe& range)
{
    const i32 first = FindFirstFrame(file);
    return first >= 0 && range.Open(&file, first, file.Control(kPipeGetLength, nullptr, 0) - first) == 0;
}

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
    FilePipe file;
    if (file.Open(argv[1], false) != 0) {
        return Fail(std::string("cannot open ") + argv[1]);
    }
    RangePipe range;
    DataPipe* source = &file;
    u8 magic[4] = {};
    if (file.Peek(magic, 4) == 4 && std::memcmp(magic, "RIFF", 4) == 0) {
        if (!OpenRiffData(file, range)) {
            return Fail("no \"data\" chunk in the RIFF file");
        }
        source = &range;
    } else if (!BeginsWithFrame(file)) {
        if (!OpenFromFirstFrame(file, range)) {
            return Fail("no MPEG audio stream found");
        }
        source = &range;
    }
    MpegAudioPipe decoder;
    i32 rate = 0;
    bool stereo = false;
    if (decoder.Open(source, &rate, &stereo, floats ? 0 : 1, 0, 0) != 0) {
        return Fail("no MPEG audio stream found");
    }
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
