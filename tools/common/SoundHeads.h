#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// What other writers leave before the first frame of a sound file: an ID3v2 tag as an encoder
// writes it with a cover picture, a false frame sync, and random bytes. Each holds stray frame
// syncs of the kinds that sound files are scanned for (0xFF then 0xFB, 0xFA or 0xF7).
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

}  // namespace sound_heads
