/*
 * Opens MPEG data for the decoder tests, drains the decoder and turns its output into samples that
 * can be compared. OpenedStream stacks a FilePipe on a stream and the decoder on that pipe, so
 * Open has to come before ReadAll. The bytes gathered carry no type: AsFloats or AsShorts has to
 * match the format given to Open, after which SnrDb can compare two float results.
 */
#pragma once

#include "audio/mpeg/MpegAudioDecoder.h"
#include "audio/mpeg/MpegAudioPipe.h"
#include "audio/pipe/FilePipe.h"
#include "tests/audio/pipe/TestPipes.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

inline std::string MpegFixture(const std::string& name)
{
    return std::string(CALDREVIN_BINARY_DIR) + "/fixtures/audio/mpeg/" + name;
}

inline std::vector<u8> LoadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A decoder opened on bytes in memory, or on a stream that stays the caller's.
struct OpenedStream {
    explicit OpenedStream(std::vector<u8> bytes) : stream(std::move(bytes)) { file.OpenStream(&stream); }
    // The member stream stays empty here; source is read through its address and must outlive this
    // object.
    explicit OpenedStream(Stream& source) : stream({}) { file.OpenStream(&source); }
    i32 Open(const i32 format = kMpegFloat, const i32 downsample = 0, const i32 channels = 0)
    {
        return decoder.Open(&file, &rate, &stereo, format, downsample, channels);
    }
    std::vector<u8> ReadAll(const u32 piece = 65536)
    {
        std::vector<u8> out;
        std::vector<u8> buffer(piece);
        for (;;) {
            const u32 got = decoder.Read(buffer.data(), piece);
            if (got == 0) {
                break;
            }
            out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the decoder goes before the pipe it reads, and
    // the pipe before its stream.
    VectorStream stream;
    FilePipe file;
    MpegAudioPipe decoder;
    i32 rate = 0;
    bool stereo = false;
};

inline std::vector<f32> AsFloats(const std::vector<u8>& bytes)
{
    // The division drops a partial sample at the end: 10 bytes give 2 floats.
    std::vector<f32> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

inline std::vector<i16> AsShorts(const std::vector<u8>& bytes)
{
    std::vector<i16> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// Signal-to-noise ratio in dB of test against reference over their common length.
inline double SnrDb(const std::vector<f32>& reference, const std::vector<f32>& test)
{
    const size_t n = std::min(reference.size(), test.size());
    double signal = 0.0;
    double noise = 0.0;
    for (size_t i = 0; i < n; ++i) {
        signal += static_cast<double>(reference[i]) * reference[i];
        const double d = static_cast<double>(reference[i]) - test[i];
        noise += d * d;
    }
    // Equal inputs, or inputs with no common length, have no noise to divide by; they get a fixed
    // 200 dB.
    if (noise == 0.0) {
        return 200.0;
    }
    return 10.0 * std::log10(signal / noise);
}
