/*
 * Unpacks the four bytes of an MPEG audio frame header into fields and derives the bitrate, sample
 * rate and frame size from them. Only the raw indices are stored; the derived values are looked up
 * on each call, so one of the parse methods has to succeed before they mean anything. The lookups
 * answer 0 for a combination without a value, and Parse turns that 0 into a rejection.
 */
#include "audio/mpeg/MpegHeader.h"

namespace {

// ISO/IEC 11172-3 bitrates (kbit/s) per layer, and ISO/IEC 13818-3 lower sampling frequencies.
constexpr i32 kBitratesMpeg1[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};
constexpr i32 kBitratesLowLayer1[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
constexpr i32 kBitratesLowLayer23[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr i32 kSampleRates[3] = {44100, 48000, 32000};

constexpr i32 kVersionOfBits[4] = {kMpeg25, kMpegVersionReserved, kMpeg2, kMpeg1};
constexpr i32 kLayerOfBits[4] = {kLayerReserved, kLayer3, kLayer2, kLayer1};

}  // namespace

i32 MpegSampleRate(const i32 version, const i32 rateIndex)
{
    if (version < kMpeg1 || version > kMpeg25 || rateIndex < 0 || rateIndex > 2) {
        return 0;
    }
    // The version number doubles as a shift, because each later version halves the rates: 44100
    // becomes 22050 for kMpeg2 and 11025 for kMpeg25.
    return kSampleRates[rateIndex] >> version;
}

i32 MpegBitrateKbps(const i32 version, const i32 layer, const i32 bitrateIndex)
{
    if (layer < kLayer1 || layer > kLayer3 || bitrateIndex < 0 || bitrateIndex > 15) {
        return 0;
    }
    if (version == kMpeg1) {
        return kBitratesMpeg1[layer][bitrateIndex];
    }
    if (version == kMpeg2 || version == kMpeg25) {
        return layer == kLayer1 ? kBitratesLowLayer1[bitrateIndex] : kBitratesLowLayer23[bitrateIndex];
    }
    return 0;
}

bool MpegHeader::Parse(const u8* const bytes)
{
    if (bytes[0] != 0xFF || bytes[1] < 0xE0) {
        return false;
    }
    // From here on the fields are overwritten before they are checked, so a false result can leave
    // a mix of new and rejected values behind.
    version = kVersionOfBits[(bytes[1] >> 3) & 3];
    layer = kLayerOfBits[(bytes[1] >> 1) & 3];
    crc = (bytes[1] & 1) == 0;
    bitrateIndex = bytes[2] >> 4;
    rateIndex = (bytes[2] >> 2) & 3;
    padding = ((bytes[2] >> 1) & 1) != 0;
    mode = bytes[3] >> 6;
    modeExtension = (bytes[3] >> 4) & 3;
    if (version == kMpegVersionReserved || layer == kLayerReserved) {
        return false;
    }
    if (version == kMpeg25 && layer != kLayer3) {
        return false;
    }
    return SampleRate() != 0 && BitrateKbps() != 0;
}

bool MpegHeader::ParseFreeBitrate(const u8* const bytes)
{
    if ((bytes[2] >> 4) != 0) {
        return false;
    }
    // Index 1 has a non-zero bitrate in every table, so Parse can check the remaining fields
    // without tripping over the free bitrate.
    const u8 indexed[4] = {bytes[0], bytes[1], static_cast<u8>(bytes[2] | 0x10), bytes[3]};
    if (!Parse(indexed)) {
        return false;
    }
    // With the index back at 0, BitrateKbps gives 0 and FrameBytes no longer tells the length of
    // the frame.
    bitrateIndex = 0;
    return true;
}

i32 MpegHeader::BitrateKbps() const
{
    return MpegBitrateKbps(version, layer, bitrateIndex);
}

i32 MpegHeader::SampleRate() const
{
    return MpegSampleRate(version, rateIndex);
}

u32 MpegHeader::FrameBytes() const
{
    const i32 rate = SampleRate();
    if (rate == 0) {
        return 0;
    }
    const u32 bitrate = static_cast<u32>(BitrateKbps());
    const u32 pad = padding ? 1 : 0;
    if (layer == kLayer1) {
        return (12000 * bitrate / static_cast<u32>(rate) + pad) * 4;
    }
    // The smaller factor matches the 576 samples of these frames. With 144000, 128 kbit/s at 44100
    // Hz gives 417 bytes, or 418 with padding.
    const u32 factor = (layer == kLayer3 && version != kMpeg1) ? 72000 : 144000;
    return factor * bitrate / static_cast<u32>(rate) + pad;
}

i32 MpegHeader::SamplesPerFrame() const
{
    if (layer == kLayer1) {
        return 384;
    }
    return (layer == kLayer3 && version != kMpeg1) ? 576 : 1152;
}

bool MpegHeader::Continues(const MpegHeader& first) const
{
    // Bitrate, padding and the kind of two-channel mode may change from frame to frame, so they
    // are not compared.
    return version == first.version && layer == first.layer && rateIndex == first.rateIndex &&
           (mode == kModeMono) == (first.mode == kModeMono);
}
