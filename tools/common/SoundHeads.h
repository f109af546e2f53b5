#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// What other writers leave around the frames of a sound file: before the first, an ID3v2 tag as
// an encoder writes it with a cover picture, a false frame sync, and random bytes, each holding
// stray frame syncs of the kinds that sound files are scanned for (0xFF then 0xFB, 0xFA or 0xF7);
// after the last, an ID3v1 or APEv2 tag; and around them all, the chunks of a RIFF file. With
// silent frames of every version and layer to put between.
namespace sound_heads {

using Bytes = std::vector<unsigned char>;

// The smallest tag body that holds the cover with every stray sync.
inline constexpr std::size_t kSmallestTagBody = 8192;

// Seeded pseudo-random bytes: the same on every run.
class RandomBytes {
public:
    explicit RandomBytes(const std::uint32_t seed) : state(seed != 0 ? seed : 1) {}

    unsigned char Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<unsigned char>(state >> 24);
    }
    void Fill(Bytes& out, const std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            out.push_back(Next());
        }
    }

private:
    std::uint32_t state;
};

// Byte by byte: GCC's optimiser warns falsely on inserting short lists into a vector.
inline void PutBytes(Bytes& out, const std::initializer_list<unsigned char> bytes)
{
    for (const unsigned char byte : bytes) {
        out.push_back(byte);
    }
}

inline void PutText(Bytes& out, const std::string& text)
{
    for (const char c : text) {
        out.push_back(static_cast<unsigned char>(c));
    }
}

inline void PutSyncsafe(Bytes& out, const std::uint32_t value)
{
    for (int shift = 21; shift >= 0; shift -= 7) {
        out.push_back(static_cast<unsigned char>((value >> shift) & 0x7F));
    }
}

inline void PutU32BigEndian(Bytes& out, const std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

inline void Place(Bytes& out, const std::size_t offset, const Bytes& bytes)
{
    for (std::size_t i = 0; i < bytes.size() && offset + i < out.size(); ++i) {
        out[offset + i] = bytes[i];
    }
}

// Stray syncs that are no first frame, each with what stands where its frame would end: a header
// of MPEG-1 layer III at 128 kbit/s and 44100 Hz (417 bytes) followed by no header, a free-format
// bitrate, the MPEG-2 layer I form (276 bytes) followed by no header, the bitrate index 15, the
// rate index 3, and a frame at 48000 Hz (384 bytes) followed by a header at 44100 Hz.
inline void PlaceStraySyncs(Bytes& data, const std::size_t from, const std::size_t step)
{
    const Bytes header44 = {0xFF, 0xFB, 0x90, 0x44};
    Place(data, from, header44);
    Place(data, from + 417, {0x00});
    Place(data, from + step, {0xFF, 0xFA, 0x00, 0x00});
    Place(data, from + 2 * step, {0xFF, 0xF7, 0x80, 0x00});
    Place(data, from + 2 * step + 276, {0x00});
    Place(data, from + 3 * step, {0xFF, 0xFB, 0xF0, 0x00});
    Place(data, from + 4 * step, {0xFF, 0xFB, 0x9C, 0x00});
    Place(data, from + 5 * step, {0xFF, 0xFB, 0x94, 0x44});
    Place(data, from + 5 * step + 384, header44);
}

// A PNG-like picture of the given size: signature, header chunk, one data chunk of random bytes
// holding the stray syncs and two headers of one stream a frame apart, and the end chunk.
inline Bytes CoverPicture(const std::size_t bytes)
{
    Bytes picture = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    PutU32BigEndian(picture, 13);
    PutText(picture, "IHDR");
    PutU32BigEndian(picture, 300);
    PutU32BigEndian(picture, 300);
    PutBytes(picture, {8, 2, 0, 0, 0});
    PutU32BigEndian(picture, 0x2A4F7E31);
    const std::size_t dataBytes = bytes - picture.size() - 12 - 12;
    PutU32BigEndian(picture, static_cast<std::uint32_t>(dataBytes));
    PutText(picture, "IDAT");
    const std::size_t dataStart = picture.size();
    RandomBytes random(0x5EED1234);
    random.Fill(picture, dataBytes);
    const std::size_t step = dataBytes / 8;
    PlaceStraySyncs(picture, dataStart + step / 2, step);
    const std::size_t pair = dataStart + 6 * step + step / 2;
    Place(picture, pair, {0xFF, 0xFB, 0x90, 0x44});
    Place(picture, pair + 417, {0xFF, 0xFB, 0x90, 0x44});
    PutU32BigEndian(picture, 0x7D3C21AA);
    PutU32BigEndian(picture, 0);
    PutText(picture, "IEND");
    PutU32BigEndian(picture, 0xAE426082);
    return picture;
}

inline void PutTagFrame(Bytes& out, const std::string& id, const Bytes& body)
{
    PutText(out, id);
    PutSyncsafe(out, static_cast<std::uint32_t>(body.size()));
    PutBytes(out, {0, 0});
    out.insert(out.end(), body.begin(), body.end());
}

// The 10-byte header of an ID3v2.4 tag whose body is bodyBytes long ("ID3"), or its footer
// ("3DI"); the footer flag tells that the footer follows the body.
inline Bytes TagHeader(const std::string& id, const std::size_t bodyBytes, const bool footer)
{
    Bytes header;
    PutText(header, id);
    PutBytes(header, {0x04, 0x00, static_cast<unsigned char>(footer ? 0x10 : 0x00)});
    PutSyncsafe(header, static_cast<std::uint32_t>(bodyBytes));
    return header;
}

// An ID3v2.4 tag whose body (after its 10-byte header) is bodyBytes long: a text frame naming
// the encoder, a front cover picture frame and 1024 bytes of padding; with footer, the footer
// follows. bodyBytes is at least kSmallestTagBody.
inline Bytes CoverTag(const std::size_t bodyBytes, const bool footer)
{
    Bytes body;
    Bytes encoder = {0x03};
    PutText(encoder, "mp3gen");
    PutTagFrame(body, "TSSE", encoder);
    Bytes cover = {0x00};
    PutText(cover, "image/png");
    PutBytes(cover, {0x00, 0x03, 0x00});
    const std::size_t padding = 1024;
    const std::size_t pictureBytes = bodyBytes - body.size() - 10 - cover.size() - padding;
    const Bytes picture = CoverPicture(pictureBytes);
    cover.insert(cover.end(), picture.begin(), picture.end());
    PutTagFrame(body, "APIC", cover);
    body.resize(bodyBytes, 0);

    Bytes tag = TagHeader("ID3", bodyBytes, footer);
    tag.insert(tag.end(), body.begin(), body.end());
    if (footer) {
        const Bytes end = TagHeader("3DI", bodyBytes, footer);
        tag.insert(tag.end(), end.begin(), end.end());
    }
    return tag;
}

// A sync whose header the decoder refuses (free-format bitrate), then 100 zero bytes.
inline Bytes FalseSyncHead()
{
    Bytes head = {0xFF, 0xFB, 0x00, 0x00};
    head.resize(head.size() + 100, 0);
    return head;
}

// Seeded random bytes holding, every 64 KiB, the stray syncs of the cover picture.
inline Bytes RandomHead(const std::size_t bytes)
{
    Bytes head;
    RandomBytes random(0xC0FFEE01);
    random.Fill(head, bytes);
    const std::size_t block = 65536;
    for (std::size_t from = 0; from + block <= bytes; from += block) {
        PlaceStraySyncs(head, from + 1000, 9000);
    }
    return head;
}

enum class FrameVersion { kMpeg1, kMpeg2, kMpeg25 };

// The header fields of a frame: layer 1 to 3, the bitrate in kbit/s and the rate in Hz.
struct FrameKind {
    FrameVersion version = FrameVersion::kMpeg1;
    int layer = 3;
    int kbps = 128;
    int rate = 44100;
    bool mono = false;
    bool crc = false;
    bool padding = false;
};

// The standard's bitrate index of the kind, 0 when its version and layer have no such bitrate.
inline int BitrateIndex(const FrameKind& kind)
{
    static const int kMpeg1[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    };
    static const int kLowLayer1[15] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
    static const int kLowLayers23[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    if (kind.layer < 1 || kind.layer > 3) {
        return 0;
    }
    const int* const row = kind.version == FrameVersion::kMpeg1 ? kMpeg1[kind.layer - 1]
                                                                 : (kind.layer == 1 ? kLowLayer1 : kLowLayers23);
    for (int index = 1; index < 15; ++index) {
        if (row[index] == kind.kbps) {
            return index;
        }
    }
    return 0;
}

// The standard's rate index of the kind, -1 when its version has no such rate.
inline int RateIndex(const FrameKind& kind)
{
    static const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const int* const row = kRates[static_cast<int>(kind.version)];
    for (int index = 0; index < 3; ++index) {
        if (row[index] == kind.rate) {
            return index;
        }
    }
    return -1;
}

// Bytes of one frame of the kind, its padding slot included.
inline std::size_t FrameBytes(const FrameKind& kind)
{
    const long bits = 1000L * kind.kbps;
    if (kind.layer == 1) {
        return static_cast<std::size_t>((12 * bits / kind.rate + (kind.padding ? 1 : 0)) * 4);
    }
    const long factor = kind.layer == 3 && kind.version != FrameVersion::kMpeg1 ? 72 : 144;
    return static_cast<std::size_t>(factor * bits / kind.rate + (kind.padding ? 1 : 0));
}

// The four header bytes of a frame of the kind (joint stereo unless mono).
inline Bytes FrameHeader(const FrameKind& kind)
{
    static const unsigned char kVersionBits[3] = {3, 2, 0};
    const unsigned version = kVersionBits[static_cast<int>(kind.version)];
    const unsigned layer = static_cast<unsigned>(4 - kind.layer) & 3;
    return {0xFF,
            static_cast<unsigned char>(0xE0 | version << 3 | layer << 1 | (kind.crc ? 0 : 1)),
            static_cast<unsigned char>(BitrateIndex(kind) << 4 | RateIndex(kind) << 2 | (kind.padding ? 2 : 0)),
            static_cast<unsigned char>(kind.mono ? 0xC0 : 0x40)};
}

// A frame of the kind whose side information or allocations are all zero: it decodes to silence.
inline Bytes SilentFrame(const FrameKind& kind)
{
    const Bytes header = FrameHeader(kind);
    Bytes frame(std::max(FrameBytes(kind), header.size()), 0);
    std::copy(header.begin(), header.end(), frame.begin());
    return frame;
}

inline Bytes SilentFrames(const FrameKind& kind, const int count)
{
    Bytes frames;
    const Bytes frame = SilentFrame(kind);
    for (int i = 0; i < count; ++i) {
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    return frames;
}

// An ID3v1 tag: "TAG", then title, artist, album, year, comment and genre in 125 bytes.
inline Bytes Id3v1Tag()
{
    Bytes tag;
    PutText(tag, "TAG");
    Bytes fields(125, 0);
    const std::string title = "mp3gen tone";
    std::copy(title.begin(), title.end(), fields.begin());
    fields.back() = 12;
    tag.insert(tag.end(), fields.begin(), fields.end());
    return tag;
}

inline void PutU32LittleEndian(Bytes& out, const std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

// An APEv2 tag of one item ("Title"), its footer last; with header, its header first.
inline Bytes ApeTag(const bool header)
{
    Bytes item;
    const std::string value = "mp3gen tone";
    PutU32LittleEndian(item, static_cast<std::uint32_t>(value.size()));
    PutU32LittleEndian(item, 0);
    PutText(item, "Title");
    item.push_back(0);
    PutText(item, value);
    const auto frame = [&item, header](const bool isHeader) {
        Bytes bytes;
        PutText(bytes, "APETAGEX");
        PutU32LittleEndian(bytes, 2000);
        PutU32LittleEndian(bytes, static_cast<std::uint32_t>(item.size() + 32));
        PutU32LittleEndian(bytes, 1);
        PutU32LittleEndian(bytes, (header ? 0x80000000u : 0u) | (isHeader ? 0x20000000u : 0u));
        bytes.resize(bytes.size() + 8, 0);
        return bytes;
    };
    Bytes tag = header ? frame(true) : Bytes{};
    tag.insert(tag.end(), item.begin(), item.end());
    const Bytes footer = frame(false);
    tag.insert(tag.end(), footer.begin(), footer.end());
    return tag;
}

struct RiffChunk {
    std::string id;
    Bytes body;
};

// A RIFF "WAVE" file of the chunks, then a "data" chunk holding data. With pad, a chunk of odd
// size is followed by a pad byte, the zero RIFF asks for unless padByte says otherwise; without,
// as some writers leave it out.
inline Bytes RiffFile(const std::vector<RiffChunk>& chunks, const Bytes& data, const bool pad,
                      const unsigned char padByte = 0)
{
    Bytes body;
    PutText(body, "WAVE");
    for (const RiffChunk& chunk : chunks) {
        PutText(body, chunk.id);
        PutU32LittleEndian(body, static_cast<std::uint32_t>(chunk.body.size()));
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
        if (pad && chunk.body.size() % 2 != 0) {
            body.push_back(padByte);
        }
    }
    PutText(body, "data");
    PutU32LittleEndian(body, static_cast<std::uint32_t>(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    Bytes file;
    PutText(file, "RIFF");
    PutU32LittleEndian(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace sound_heads
