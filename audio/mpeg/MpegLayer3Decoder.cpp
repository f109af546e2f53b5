/*
 * Decodes Layer III frames from bits to synthesis steps. ReadFrame parses the side information and
 * appends the frame's main data to a reservoir, because a frame's data may begin in earlier
 * frames. For each granule the channels are then decoded in turn (scalefactors, Huffman codes,
 * requantisation), joined by the stereo stage, and sent through the hybrid filter to give 18 steps
 * of subband samples. The spectral lines and the bound of their non-zero part are shared by all
 * these stages, so their order matters; reservoir, scalefactors and filter state outlive a call.
 */
#include "audio/mpeg/MpegLayer3Decoder.h"

#include "audio/mpeg/MpegBitReader.h"
#include "audio/mpeg/MpegHuffman.h"
#include "audio/mpeg/MpegLayer3Tables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// The largest pair value is the escape 15 plus 13 extra bits, 15 + 8191 = 8206, and pow43 has an
// entry for each value up to it.
constexpr u32 kMaxHuffmanValue = 15 + 8191;
constexpr f32 kInvSqrt2 = 0.70710677f;

// Requantisation and stereo tables of the standards.
struct Layer3Tables {
    f32 pow43[kMaxHuffmanValue + 1];
    f32 globalGain[256];
    f32 scaleStep[64];
    f32 intensity[7][2];
    f32 intensityLsf[2][16][2];

    Layer3Tables()
    {
        for (u32 x = 0; x <= kMaxHuffmanValue; ++x) {
            pow43[x] = static_cast<f32>(std::pow(static_cast<f64>(x), 4.0 / 3.0));
        }
        for (i32 g = 0; g < 256; ++g) {
            // A gain of 210 is neutral and every 4 units double the amplitude: 214 gives 2, 206
            // gives 0.5.
            globalGain[g] = static_cast<f32>(std::pow(2.0, (g - 210) / 4.0));
        }
        for (i32 k = 0; k < 64; ++k) {
            // Each step lowers the amplitude by the square root of 2, so step 2 gives 0.5.
            scaleStep[k] = static_cast<f32>(std::pow(2.0, -k / 2.0));
        }
        for (i32 position = 0; position < 7; ++position) {
            // Position 0 puts the whole signal in the right channel, 3 gives both 0.5, and 6 puts
            // practically all of it in the left, as the tangent becomes huge there.
            const f64 ratio = std::tan(position * std::numbers::pi / 12.0);
            intensity[position][0] = static_cast<f32>(ratio / (1.0 + ratio));
            intensity[position][1] = static_cast<f32>(1.0 / (1.0 + ratio));
        }
        for (i32 scale = 0; scale < 2; ++scale) {
            const f64 base = scale == 0 ? std::pow(2.0, -0.25) : std::pow(2.0, -0.5);
            for (i32 position = 0; position < 16; ++position) {
                f64 left = 1.0;
                f64 right = 1.0;
                // Odd positions attenuate the left channel and even ones the right, while the
                // other stays at 1. With scale 0, position 3 gives the left 2^-0.5, about 0.707,
                // and position 4 gives the right the same.
                if ((position & 1) != 0) {
                    left = std::pow(base, (position + 1) / 2);
                } else if (position > 0) {
                    right = std::pow(base, position / 2);
                }
                intensityLsf[scale][position][0] = static_cast<f32>(left);
                intensityLsf[scale][position][1] = static_cast<f32>(right);
            }
        }
    }
};

const Layer3Tables& Tables()
{
    static const Layer3Tables tables;
    return tables;
}

}  // namespace

MpegLayer3Decoder::MpegLayer3Decoder()
{
    // Builds both shared tables now, so that the first decoded frame does not have to.
    Tables();
    MpegHuffman::Instance();
}

MpegLayer3Decoder::~MpegLayer3Decoder()
{
    Close();
}

bool MpegLayer3Decoder::Init(const i32 streamVersion, const i32 bitrate, const i32 rate, const bool)
{
    if (layer != kLayer3 || rate <= 0) {
        return false;
    }
    const i32 k = streamVersion == kMpeg1 ? 144 : 72;
    const i64 slots = static_cast<i64>(k) * bitrate;
    const i32 perFrame = static_cast<i32>(slots / rate);
    // The 38 bytes match the most that ReadFrame takes off a frame: 4 of header, 2 of checksum and
    // 32 of side information. The lower limit of 1 prevents a division by zero for very short
    // frames.
    const i32 divisor = std::max(1, perFrame - 38);
    // Shorter frames need more of their predecessors to refill the reservoir. MPEG-1 at 128000
    // bit/s and 44100 Hz has 417 bytes a frame, so 510 / 379 + 4 = 5 frames; at 32000 bit/s it has
    // 104, so 510 / 66 + 4 = 11.
    const i32 preroll = (streamVersion == kMpeg1 ? 510 : 254) / divisor + 4;
    SetLengthTerms(1, perFrame, static_cast<i32>(slots % rate), rate, preroll,
                   streamVersion == kMpeg1 ? 1152 : 576);
    // BuildMaps reads the band bounds, so they have to be chosen before it runs.
    bands = &MpegLayer3Bands(streamVersion, rateIndex);
    BuildMaps();
    hybrid[0].Reset();
    hybrid[1].Reset();
    // Equaliser gains do not survive Init; SetLineEq has to be called again.
    lineEqOn = false;
    reservoirFill = 0;
    return true;
}

void MpegLayer3Decoder::BuildMaps()
{
    // Starts from the identity, which remains in force for long blocks and for the lines of a
    // mixed block below short band 3.
    for (u32 i = 0; i < kLines; ++i) {
        reorder[kMapLong][i] = static_cast<u16>(i);
        reorder[kMapShort][i] = static_cast<u16>(i);
        reorder[kMapMixed][i] = static_cast<u16>(i);
    }
    for (i32 band = 0; band < 13; ++band) {
        const u32 start = 3 * static_cast<u32>(bands->shortBounds[band]);
        const u32 width = static_cast<u32>(bands->shortBounds[band + 1] - bands->shortBounds[band]);
        for (u32 window = 0; window < 3; ++window) {
            for (u32 j = 0; j < width; ++j) {
                // The stream sends a short band window by window, while the decoder keeps the
                // three windows interleaved. In a band from 4 to 8, start is 12 and width 4, so
                // the third line of window 1 moves from 12 + 4 + 2 = 18 to 12 + 3 * 2 + 1 = 19.
                const u16 target = static_cast<u16>(start + 3 * j + window);
                reorder[kMapShort][start + window * width + j] = target;
                if (band >= 3) {
                    reorder[kMapMixed][start + window * width + j] = target;
                }
            }
        }
    }
}

// Null gains, or gains that are all exactly 1, switch the equaliser off and save the
// multiplication.
void MpegLayer3Decoder::SetLineEq(const f32* const gains)
{
    if (gains == nullptr || std::all_of(gains, gains + kLines, [](const f32 g) { return g == 1.0f; })) {
        lineEqOn = false;
        return;
    }
    // With downsampling the gains are averaged in groups to cover the fewer lines that remain: a
    // shift of 1 gives 288 means of two. The shift is read here, so a later change of it needs a
    // new call.
    const u32 group = 1u << synthesis.Downsample();
    const u32 count = kLines / group;
    std::fill(lineGain, lineGain + kLines, 1.0f);
    for (u32 i = 0; i < count; ++i) {
        f32 sum = 0.0f;
        for (u32 j = 0; j < group; ++j) {
            sum += gains[i * group + j];
        }
        lineGain[i] = sum / static_cast<f32>(group);
    }
    for (u32 i = 0; i < kLines / 3; ++i) {
        tripleGain[i] = (lineGain[3 * i] + lineGain[3 * i + 1] + lineGain[3 * i + 2]) / 3.0f;
    }
    lineEqOn = true;
}

void MpegLayer3Decoder::ReadGranuleChannel(MpegGranuleChannel& gc)
{
    const bool lsf = version != kMpeg1;
    gc.part23Length = GetBits(12);
    gc.bigValues = GetBits(9);
    gc.globalGain = GetBits(8);
    gc.scalefacCompress = GetBits(lsf ? 9 : 4);
    gc.windowSwitching = GetBits(1) != 0;
    // Two lines belong to each big value, and the limit of 288 keeps the count within the 576
    // lines of a granule.
    const u32 bigLines = std::min(gc.bigValues, 288u) * 2;
    if (gc.windowSwitching) {
        gc.blockType = GetBits(2);
        gc.mixedBlock = GetBits(1) != 0;
        gc.tableSelect[0] = GetBits(5);
        gc.tableSelect[1] = GetBits(5);
        gc.tableSelect[2] = 0;
        for (u32& gain : gc.subblockGain) {
            gain = GetBits(3);
        }
        // The standard's fixed counts: region 0 holds 8 short bands' windows (3 short bands) of a
        // short block, else 7 + 1 long bands; region 2 is empty.
        const bool shortOnly = gc.blockType == 2 && !gc.mixedBlock;
        gc.region0Count = shortOnly ? 8 : 7;
        gc.region1Count = 36;
        gc.region1Start = shortOnly ? 3 * static_cast<u32>(bands->shortBounds[3])
                                    : static_cast<u32>(bands->longBounds[8]);
        gc.region2Start = kLines;
    } else {
        gc.blockType = 0;
        gc.mixedBlock = false;
        for (u32& table : gc.tableSelect) {
            table = GetBits(5);
        }
        gc.subblockGain[0] = gc.subblockGain[1] = gc.subblockGain[2] = 0;
        gc.region0Count = GetBits(4);
        gc.region1Count = GetBits(3);
        // The counts are stored one less than the number of bands, hence + 1 here and + 2 for both
        // regions together. Their sum can pass the last band, so the index is held at 22.
        gc.region1Start = static_cast<u32>(bands->longBounds[std::min(gc.region0Count + 1, 22u)]);
        gc.region2Start = static_cast<u32>(bands->longBounds[std::min(gc.region0Count + gc.region1Count + 2, 22u)]);
    }
    // Clipping both starts to the end of the big values makes regions beyond it empty. This is
    // also how region 2 vanishes under window switching, where it starts at kLines.
    gc.region1Start = std::min(gc.region1Start, bigLines);
    gc.region2Start = std::min(gc.region2Start, bigLines);
    // Only MPEG-1 sends this flag as a bit; otherwise it follows from the scalefactor code, and no
    // bit may be taken.
    gc.preflag = lsf ? gc.scalefacCompress >= 500 : GetBits(1) != 0;
    gc.scalefacScale = GetBits(1);
    gc.count1TableB = GetBits(1) != 0;
}

// Passing null for side reads just the main data offset and still feeds the reservoir, which is
// enough for frames that are skipped. The result is false only when no header could be read;
// missing earlier data is reported through dataComplete instead.
bool MpegLayer3Decoder::ReadFrame(MpegSideInfo* const side, bool& dataComplete)
{
    if (!ReadHeader()) {
        return false;
    }
    const bool lsf = version != kMpeg1;
    const i32 channels = header.Channels();
    const u32 sideBytes = lsf ? (channels == 1 ? 9 : 17) : (channels == 1 ? 17 : 32);
    const u32 headerBytes = 4 + (header.crc ? 2 : 0);
    const u32 frameBytes = header.FrameBytes();
    // A frame too short for its own header and side information counts as having no main data,
    // where the unsigned subtraction would otherwise wrap round.
    frameMainBytes = frameBytes > headerBytes + sideBytes ? frameBytes - headerBytes - sideBytes : 0;
    const u32 sideStart = BitPosition();
    const u32 mainDataBegin = GetBits(lsf ? 8 : 9);
    if (side != nullptr) {
        side->mainDataBegin = mainDataBegin;
        SkipBits(lsf ? (channels == 1 ? 1 : 2) : (channels == 1 ? 5 : 3));
        if (!lsf) {
            for (i32 ch = 0; ch < channels; ++ch) {
                for (u32& flag : side->scfsi[ch]) {
                    flag = GetBits(1);
                }
            }
        }
        const i32 granules = lsf ? 1 : 2;
        for (i32 gr = 0; gr < granules; ++gr) {
            for (i32 ch = 0; ch < channels; ++ch) {
                ReadGranuleChannel(side->granule[gr][ch]);
            }
        }
    }
    // Moves to the end of the side information whether or not it was parsed, because
    // AppendMainData copies from the current position.
    SetBitPosition(sideStart + sideBytes * 8);
    AppendMainData(mainDataBegin, dataComplete);
    SkipToFrameEnd();
    return true;
}

void MpegLayer3Decoder::AppendMainData(const u32 mainDataBegin, bool& dataComplete)
{
    // The offset counts back from the end of the data collected so far. When fewer bytes are held,
    // as after a reset, this frame cannot be decoded, but its bytes are still stored for the next
    // ones.
    dataComplete = mainDataBegin <= reservoirFill;
    const u32 keep = std::min(mainDataBegin, reservoirFill);
    // Brings the bytes that this frame reuses to the front, so its main data starts at bit 0 of
    // the reservoir. With 800 bytes held and an offset of 200, the last 200 move; 379 new bytes
    // then make 579. The areas may overlap, hence memmove.
    std::memmove(reservoir, reservoir + reservoirFill - keep, keep);
    reservoirFill = keep;
    const u32 count = std::min(frameMainBytes, kReservoirBytes - reservoirFill);
    std::memcpy(reservoir + reservoirFill, FrameData() + BitPosition() / 8, count);
    reservoirFill += count;
    // The bit reader looks ahead of its position, so zeros follow the last byte instead of old
    // data. The buffer must have room for this guard beyond kReservoirBytes.
    std::memset(reservoir + reservoirFill, 0, kReservoirGuard);
}

bool MpegLayer3Decoder::DecodeFrame(u8* const output)
{
    MpegSideInfo side;
    bool dataComplete = false;
    if (!ReadFrame(&side, dataComplete)) {
        return false;
    }
    synthesis.SetOutput(output);
    const i32 granules = version == kMpeg1 ? 2 : 1;
    // Runs on through both granules and all channels, whose data lie one after another in the
    // reservoir.
    u32 bitPosition = 0;
    for (i32 gr = 0; gr < granules; ++gr) {
        if (dataComplete) {
            DecodeGranule(side, gr, bitPosition);
        } else {
            // Silent granules still pass through Hybrid and the synthesis below, so the frame
            // keeps its length and the overlap of the previous granule can fade out.
            Silence(0);
            Silence(1);
        }
        const i32 channels = header.Channels();
        for (i32 ch = 0; ch < channels; ++ch) {
            Hybrid(side.granule[gr][ch], ch);
        }
        for (i32 slot = 0; slot < 18; ++slot) {
            synthesis.Synthesize(subbandSamples[slot]);
        }
    }
    return true;
}

void MpegLayer3Decoder::DecodeGranule(const MpegSideInfo& side, const i32 granule, u32& bitPosition)
{
    const i32 channels = header.Channels();
    for (i32 ch = 0; ch < channels; ++ch) {
        const MpegGranuleChannel& gc = side.granule[granule][ch];
        if (!DecodeChannel(side, granule, ch, bitPosition)) {
            Silence(ch);
        }
        // Advances by the declared length and not by what was read, so a channel that fails, or
        // leaves bits unused, does not displace the next one.
        bitPosition += gc.part23Length;
    }
    if (header.mode == kModeJointStereo && channels == 2) {
        // Needs both channels already requantised; the right one decides the block kind and
        // supplies the intensity positions.
        Stereo(side.granule[granule][1]);
    }
}

void MpegLayer3Decoder::Silence(const i32 channel)
{
    std::memset(lines[channel], 0, sizeof(lines[channel]));
    nonZero[channel] = 0;
}

MpegLayer3Decoder::MapKind MpegLayer3Decoder::KindOf(const MpegGranuleChannel& gc) const
{
    if (!gc.windowSwitching || gc.blockType != 2) {
        return kMapLong;
    }
    return gc.mixedBlock ? kMapMixed : kMapShort;
}

bool MpegLayer3Decoder::DecodeChannel(const MpegSideInfo& side, const i32 granule, const i32 channel,
                                      const u32 start)
{
    const MpegGranuleChannel& gc = side.granule[granule][channel];
    // Block type 0 is reserved when window switching is on, so the channel is refused and
    // DecodeGranule silences it.
    if (gc.windowSwitching && gc.blockType == 0) {
        return false;
    }
    MpegBitReader reader(reservoir, start);
    const u32 part2Bits = version == kMpeg1 ? ReadScalefactorsMpeg1(side, granule, channel, reader)
                                            : ReadScalefactorsLsf(gc, channel, reader);
    // The declared length covers scalefactors and Huffman codes together, so scalefactors alone
    // can never exceed it in a valid stream.
    if (part2Bits > gc.part23Length) {
        return false;
    }
    if (!DecodeHuffman(gc, channel, reader, start + gc.part23Length)) {
        return false;
    }
    Requantise(gc, channel);
    return true;
}

u32 MpegLayer3Decoder::ReadScalefactorsMpeg1(const MpegSideInfo& side, const i32 granule,
                                             const i32 channel, MpegBitReader& reader)
{
    const MpegGranuleChannel& gc = side.granule[granule][channel];
    const u32 start = reader.Position();
    const u32 slen1 = kMpegSlen[0][gc.scalefacCompress];
    const u32 slen2 = kMpegSlen[1][gc.scalefacCompress];
    u8* const longFactors = scaleLong[channel];
    auto& shortFactors = scaleShort[channel];
    const MapKind kind = KindOf(gc);
    if (kind != kMapLong) {
        i32 firstShort = 0;
        if (kind == kMapMixed) {
            // The 8 long bands of a mixed block reach as far as the first 3 short bands, which is
            // why the short ones begin at 3.
            for (i32 band = 0; band < 8; ++band) {
                longFactors[band] = static_cast<u8>(reader.Get(slen1));
            }
            firstShort = 3;
        }
        for (i32 band = firstShort; band < 12; ++band) {
            for (i32 window = 0; window < 3; ++window) {
                shortFactors[band][window] = static_cast<u8>(reader.Get(band < 6 ? slen1 : slen2));
            }
        }
        // The top band has no scalefactor in the stream. Zero makes Requantise apply only the
        // gains there, and replaces any value left from before.
        shortFactors[12][0] = shortFactors[12][1] = shortFactors[12][2] = 0;
        return reader.Position() - start;
    }
    constexpr i32 kGroupStart[5] = {0, 6, 11, 16, 21};
    for (i32 group = 0; group < 4; ++group) {
        // In the second granule a set flag means the group keeps the factors of the first. They
        // are still in scaleLong, so nothing is read and nothing may clear them between the
        // granules.
        if (granule == 1 && side.scfsi[channel][group] != 0) {
            continue;
        }
        const u32 bits = group < 2 ? slen1 : slen2;
        for (i32 band = kGroupStart[group]; band < kGroupStart[group + 1]; ++band) {
            longFactors[band] = static_cast<u8>(reader.Get(bits));
        }
    }
    longFactors[21] = 0;
    return reader.Position() - start;
}

u32 MpegLayer3Decoder::ReadScalefactorsLsf(const MpegGranuleChannel& gc, const i32 channel,
                                           MpegBitReader& reader)
{
    const u32 start = reader.Position();
    // Only the right channel of a frame with intensity stereo uses the other split of the code,
    // since its factors serve as intensity positions.
    const bool intensityChannel = channel == 1 && header.mode == kModeJointStereo &&
                                  (header.modeExtension & 1) != 0;
    u32 slen[4] = {};
    i32 table = 0;
    const u32 compress = gc.scalefacCompress;
    if (intensityChannel) {
        const u32 reduced = compress >> 1;
        // The lowest bit chooses the attenuation base that ApplyIntensity uses later in the same
        // granule.
        intensityScale = compress & 1;
        // The code packs the bit widths as mixed digits. Code 101 gives reduced = 50 and scale 1,
        // and the widths are 50 / 36 = 1, 14 / 6 = 2 and 14 % 6 = 2.
        if (reduced < 180) {
            slen[0] = reduced / 36;
            slen[1] = (reduced % 36) / 6;
            slen[2] = (reduced % 36) % 6;
            table = 3;
        } else if (reduced < 244) {
            const u32 x = reduced - 180;
            slen[0] = (x % 64) >> 4;
            slen[1] = (x % 16) >> 2;
            slen[2] = x % 4;
            table = 4;
        } else {
            const u32 x = reduced - 244;
            slen[0] = x / 3;
            slen[1] = x % 3;
            table = 5;
        }
    } else if (compress < 400) {
        // Code 213 splits into 13 and 5, which gives the widths 13 / 5 = 2, 13 % 5 = 3, 5 >> 2 = 1
        // and 213 % 4 = 1.
        slen[0] = (compress >> 4) / 5;
        slen[1] = (compress >> 4) % 5;
        slen[2] = (compress % 16) >> 2;
        slen[3] = compress % 4;
        table = 0;
    } else if (compress < 500) {
        const u32 x = compress - 400;
        slen[0] = (x >> 2) / 5;
        slen[1] = (x >> 2) % 5;
        slen[2] = x % 4;
        table = 1;
    } else {
        const u32 x = compress - 500;
        slen[0] = x / 3;
        slen[1] = x % 3;
        table = 2;
    }
    const MapKind kind = KindOf(gc);
    const u8* const partitions = kMpegLsfPartitions[table][kind == kMapLong ? 0 : (kind == kMapShort ? 1 : 2)];
    // The factors are read by partition first and spread over the bands afterwards, because
    // partitions and bands are divided differently. Places that no partition fills stay 0.
    u8 values[45] = {};
    u32 count = 0;
    for (i32 p = 0; p < 4; ++p) {
        for (u32 i = 0; i < partitions[p] && count < 45; ++i) {
            values[count++] = static_cast<u8>(reader.Get(slen[p]));
        }
    }
    u8* const longFactors = scaleLong[channel];
    auto& shortFactors = scaleShort[channel];
    u32 next = 0;
    if (kind == kMapLong) {
        for (i32 band = 0; band < 21; ++band) {
            longFactors[band] = values[next++];
        }
        longFactors[21] = 0;
    } else {
        i32 firstShort = 0;
        if (kind == kMapMixed) {
            // A mixed block has 6 long bands here, against 8 in MPEG-1; Requantise and Stereo make
            // the same distinction.
            for (i32 band = 0; band < 6; ++band) {
                longFactors[band] = values[next++];
            }
            firstShort = 3;
        }
        for (i32 band = firstShort; band < 12; ++band) {
            for (i32 window = 0; window < 3; ++window) {
                shortFactors[band][window] = values[next++];
            }
        }
        shortFactors[12][0] = shortFactors[12][1] = shortFactors[12][2] = 0;
    }
    return reader.Position() - start;
}

bool MpegLayer3Decoder::DecodeHuffman(const MpegGranuleChannel& gc, const i32 channel,
                                      MpegBitReader& reader, const u32 end)
{
    const MpegHuffman& huffman = MpegHuffman::Instance();
    const Layer3Tables& t = Tables();
    const u16* const map = reorder[KindOf(gc)];
    // Codes arrive in stream order and are stored through the map, so the later stages find the
    // windows of short blocks interleaved.
    f32* const out = lines[channel];
    const u32 bigLines = std::min(gc.bigValues, 288u) * 2;
    const u32 regionEnd[3] = {gc.region1Start, gc.region2Start, bigLines};
    u32 line = 0;
    for (i32 region = 0; region < 3; ++region) {
        // An empty region is passed over before its table is looked at, so an undefined table
        // number does no harm there.
        if (line >= regionEnd[region]) {
            continue;
        }
        const u32 table = gc.tableSelect[region];
        if (!huffman.IsDefined(table)) {
            return false;
        }
        const u32 linbits = huffman.Linbits(table);
        if (linbits == 0) {
            // No escapes: both signs come from one look at the stream, without branches.
            while (line < regionEnd[region]) {
                u32 x = 0;
                u32 y = 0;
                huffman.DecodePair(table, reader, x, y);
                const u32 hasX = x != 0 ? 1u : 0u;
                const u32 hasY = y != 0 ? 1u : 0u;
                const u32 signs = reader.Peek32();
                const u32 signX = (signs >> 31) & hasX;
                // The sign of y follows that of x only if x is not zero. Shifting by hasX picks
                // the first bit for y when x = 0 and the second otherwise, and zero values consume
                // no bit.
                const u32 signY = ((signs << hasX) >> 31) & hasY;
                reader.Skip(hasX + hasY);
                out[map[line]] = std::bit_cast<f32>(std::bit_cast<u32>(t.pow43[x]) | signX << 31);
                out[map[line + 1]] = std::bit_cast<f32>(std::bit_cast<u32>(t.pow43[y]) | signY << 31);
                line += 2;
            }
            continue;
        }
        while (line < regionEnd[region]) {
            u32 x = 0;
            u32 y = 0;
            huffman.DecodePair(table, reader, x, y);
            f32 xv = 0.0f;
            f32 yv = 0.0f;
            if (x != 0) {
                // A value of 15 is an escape: the extra bits are added to it and come before the
                // sign.
                if (x == 15 && linbits != 0) {
                    x += reader.Get(linbits);
                }
                xv = reader.GetBit() != 0 ? -t.pow43[x] : t.pow43[x];
            }
            if (y != 0) {
                if (y == 15 && linbits != 0) {
                    y += reader.Get(linbits);
                }
                yv = reader.GetBit() != 0 ? -t.pow43[y] : t.pow43[y];
            }
            out[map[line]] = xv;
            out[map[line + 1]] = yv;
            line += 2;
        }
    }
    // The rest of the granule's bits hold groups of four values of 0 or 1, read until the declared
    // end or until fewer than four lines are left.
    while (line + 4 <= kLines && reader.Position() < end) {
        const u32 quad = huffman.DecodeQuad(gc.count1TableB, reader);
        // Each value present takes the next sign bit: read from one look at the stream.
        const u32 signs = reader.Peek32();
        u32 used = 0;
        for (u32 i = 0; i < 4; ++i) {
            const u32 present = (quad >> (3 - i)) & 1;
            // The highest of the four bits belongs to the first line. Quad 1010 sets the first and
            // third lines and uses two sign bits.
            const u32 sign = ((signs << used) >> 31) & present;
            out[map[line + i]] = std::bit_cast<f32>((std::bit_cast<u32>(1.0f) * present) | sign << 31);
            used += present;
        }
        reader.Skip(used);
        line += 4;
        // A group that runs past the end was read partly from foreign bits. Stepping back lets the
        // loop below overwrite it with zeros.
        if (reader.Position() > end) {
            line -= 4;
            break;
        }
    }
    for (u32 i = line; i < kLines; ++i) {
        out[map[i]] = 0.0f;
    }
    // Bound of the non-zero lines in the reordered order.
    u32 bound = line;
    // Interleaving spreads the windows over the whole band, so the last line read in stream order
    // is not the highest one stored. The bound is therefore raised to the end of its short band.
    if (KindOf(gc) != kMapLong && line > 0) {
        bound = kLines;
        for (i32 band = 0; band < 13; ++band) {
            const u32 bandEnd = 3 * static_cast<u32>(bands->shortBounds[band + 1]);
            if (line <= bandEnd) {
                bound = bandEnd;
                break;
            }
        }
    }
    nonZero[channel] = bound;
    return true;
}

void MpegLayer3Decoder::Requantise(const MpegGranuleChannel& gc, const i32 channel)
{
    const Layer3Tables& t = Tables();
    f32* const out = lines[channel];
    // Lines above the bound are zero and those above KeptLines() are not used after downsampling,
    // so neither needs scaling.
    const u32 limit = std::min(nonZero[channel], KeptLines());
    const f32 gain = t.globalGain[gc.globalGain];
    const u32 multiplier = 1 + gc.scalefacScale;
    const MapKind kind = KindOf(gc);
    i32 longBands = 22;
    i32 firstShort = 13;
    if (kind == kMapShort) {
        longBands = 0;
        firstShort = 0;
    } else if (kind == kMapMixed) {
        longBands = version == kMpeg1 ? 8 : 6;
        firstShort = 3;
    }
    for (i32 band = 0; band < longBands; ++band) {
        const u32 first = static_cast<u32>(bands->longBounds[band]);
        if (first >= limit) {
            return;
        }
        const u32 last = std::min(static_cast<u32>(bands->longBounds[band + 1]), limit);
        const u32 pretab = gc.preflag ? kMpegPretab[band] : 0;
        // A scalefactor of 3 with a pretab of 1 gives step 4 and a factor of 0.25, or step 8 and
        // 0.0625 when scalefacScale is 1. The limit of 63 keeps the index inside the table.
        const u32 step = std::min(multiplier * (scaleLong[channel][band] + pretab), 63u);
        const f32 factor = gain * t.scaleStep[step];
        for (u32 i = first; i < last; ++i) {
            out[i] *= factor;
        }
    }
    for (i32 band = firstShort; band < 13; ++band) {
        const u32 first = 3 * static_cast<u32>(bands->shortBounds[band]);
        if (first >= limit) {
            return;
        }
        const u32 width = static_cast<u32>(bands->shortBounds[band + 1] - bands->shortBounds[band]);
        for (u32 window = 0; window < 3; ++window) {
            // One unit of subblock gain is worth 4 steps, a quarter of the amplitude, and applies
            // to one window alone.
            const u32 step = std::min(multiplier * scaleShort[channel][band][window] + 4 * gc.subblockGain[window], 63u);
            const f32 factor = gain * t.scaleStep[step];
            for (u32 j = 0; j < width; ++j) {
                out[first + 3 * j + window] *= factor;
            }
        }
    }
}

// Looks only at the right channel, where intensity coding leaves zeros. The stride is 1 for long
// bands and 3 for one window of a short band; -1 means that all lines are zero.
i32 MpegLayer3Decoder::LastNonZeroLine(const u32 first, const u32 count, const u32 stride) const
{
    for (i32 j = static_cast<i32>(count) - 1; j >= 0; --j) {
        if (lines[1][first + static_cast<u32>(j) * stride] != 0.0f) {
            return j;
        }
    }
    return -1;
}

void MpegLayer3Decoder::MidSide(const u32 first, const u32 count, const u32 stride)
{
    const u32 limit = KeptLines();
    for (u32 j = 0; j < count; ++j) {
        const u32 i = first + j * stride;
        if (i >= limit) {
            return;
        }
        const f32 mid = lines[0][i];
        const f32 side = lines[1][i];
        // The division by the square root of 2 keeps the energy: mid 1 and side 1 become about
        // 1.414 on the left and 0 on the right. Both inputs are copied first, as the results
        // overwrite them.
        lines[0][i] = (mid + side) * kInvSqrt2;
        lines[1][i] = (mid - side) * kInvSqrt2;
    }
}

void MpegLayer3Decoder::ApplyIntensity(const u32 first, const u32 count, const u32 stride,
                                       const u32 position, const bool midSide)
{
    // Position 7 marks a band without intensity coding, which is handled as mid/side if that is on
    // and otherwise left as it is.
    if (position == 7) {
        if (midSide) {
            MidSide(first, count, stride);
        }
        return;
    }
    const Layer3Tables& t = Tables();
    f32 leftFactor = 0.0f;
    f32 rightFactor = 0.0f;
    if (version == kMpeg1) {
        if (position > 6) {
            return;
        }
        leftFactor = t.intensity[position][0];
        rightFactor = t.intensity[position][1];
    } else {
        const u32 clamped = std::min(position, 15u);
        leftFactor = t.intensityLsf[intensityScale][clamped][0];
        rightFactor = t.intensityLsf[intensityScale][clamped][1];
    }
    const u32 limit = KeptLines();
    for (u32 j = 0; j < count; ++j) {
        const u32 i = first + j * stride;
        if (i >= limit) {
            return;
        }
        // The left channel carries the common signal, and the right one is overwritten with its
        // scaled copy.
        const f32 value = lines[0][i];
        lines[0][i] = value * leftFactor;
        lines[1][i] = value * rightFactor;
    }
}

void MpegLayer3Decoder::IntensityLong(const i32 firstBand, const i32 lastBand, const bool midSide)
{
    i32 lastNonZeroBand = -1;
    // Searches from the top for the highest band in which the right channel has a signal.
    // Intensity applies only above it, so the search must finish before ApplyIntensity writes to
    // that channel.
    for (i32 band = lastBand - 1; band >= firstBand && lastNonZeroBand < 0; --band) {
        const u32 first = static_cast<u32>(bands->longBounds[band]);
        const u32 count = static_cast<u32>(bands->longBounds[band + 1]) - first;
        if (LastNonZeroLine(first, count, 1) >= 0) {
            lastNonZeroBand = band;
        }
    }
    for (i32 band = firstBand; band < lastBand; ++band) {
        const u32 first = static_cast<u32>(bands->longBounds[band]);
        const u32 count = static_cast<u32>(bands->longBounds[band + 1]) - first;
        if (band <= lastNonZeroBand) {
            if (midSide) {
                MidSide(first, count, 1);
            }
            continue;
        }
        // The top band has no position of its own and takes that of the band below. The right
        // channel's scalefactors can serve as positions because its lines are zero here, so
        // Requantise had no effect on them.
        const i32 source = band == 21 ? 20 : band;
        ApplyIntensity(first, count, 1, scaleLong[1][source], midSide);
    }
}

void MpegLayer3Decoder::IntensityShort(const i32 firstBand, const i32 window, const bool midSide)
{
    // Each window has its own limit. If the window is silent throughout, this start value lets
    // every band from firstBand take intensity.
    i32 lastNonZeroBand = firstBand - 1;
    for (i32 band = 12; band >= firstBand; --band) {
        const u32 width = static_cast<u32>(bands->shortBounds[band + 1] - bands->shortBounds[band]);
        const u32 first = 3 * static_cast<u32>(bands->shortBounds[band]) + static_cast<u32>(window);
        if (LastNonZeroLine(first, width, 3) >= 0) {
            lastNonZeroBand = band;
            break;
        }
    }
    for (i32 band = firstBand; band < 13; ++band) {
        const u32 width = static_cast<u32>(bands->shortBounds[band + 1] - bands->shortBounds[band]);
        const u32 first = 3 * static_cast<u32>(bands->shortBounds[band]) + static_cast<u32>(window);
        if (band <= lastNonZeroBand) {
            if (midSide) {
                MidSide(first, width, 3);
            }
            continue;
        }
        const i32 source = band == 12 ? 11 : band;
        ApplyIntensity(first, width, 3, scaleShort[1][source][window], midSide);
    }
}

void MpegLayer3Decoder::Stereo(const MpegGranuleChannel& right)
{
    // Bit 1 of the mode extension turns on mid/side and bit 0 intensity; with both, each band gets
    // one or the other.
    const bool midSide = (header.modeExtension & 2) != 0;
    const bool intensity = (header.modeExtension & 1) != 0;
    const u32 bound = std::max(nonZero[0], nonZero[1]);
    if (!intensity) {
        if (midSide) {
            MidSide(0, std::min(bound, KeptLines()), 1);
        }
    } else {
        const MapKind kind = KindOf(right);
        if (kind == kMapLong) {
            IntensityLong(0, 22, midSide);
        } else {
            const i32 firstShort = kind == kMapMixed ? 3 : 0;
            bool shortPartSilent = true;
            // A window is tested before IntensityShort fills its right channel, or the copied
            // signal would count as its own. The windows do not share lines, so handling one
            // leaves the test of the next intact.
            for (i32 window = 0; window < 3; ++window) {
                for (i32 band = firstShort; band < 13 && shortPartSilent; ++band) {
                    const u32 width = static_cast<u32>(bands->shortBounds[band + 1] - bands->shortBounds[band]);
                    const u32 first = 3 * static_cast<u32>(bands->shortBounds[band]) + static_cast<u32>(window);
                    shortPartSilent = LastNonZeroLine(first, width, 3) < 0;
                }
                IntensityShort(firstShort, window, midSide);
            }
            if (kind == kMapMixed) {
                const i32 longBands = version == kMpeg1 ? 8 : 6;
                // In a mixed block the long bands can take intensity only if the right channel is
                // silent in the whole short part above them; otherwise they are plain mid/side.
                if (shortPartSilent) {
                    IntensityLong(0, longBands, midSide);
                } else if (midSide) {
                    MidSide(0, static_cast<u32>(bands->longBounds[longBands]), 1);
                }
            }
        }
    }
    // Either channel may now have a signal wherever one of them had it before, so both take the
    // larger bound; with the smaller one Hybrid could drop lines.
    nonZero[0] = nonZero[1] = bound;
}

void MpegLayer3Decoder::ApplyLineEq(f32* const channelLines, const u32 longLines) const
{
    const u32 kept = KeptLines();
    for (u32 i = 0; i < kept; ++i) {
        channelLines[i] *= i < longLines ? tripleGain[i / 3] : lineGain[i];
    }
}

void MpegLayer3Decoder::Hybrid(const MpegGranuleChannel& gc, const i32 channel)
{
    f32* const channelLines = lines[channel];
    const i32 limit = MpegHybridFilter::kSubbands >> synthesis.Downsample();
    const MapKind kind = KindOf(gc);
    // Rounds up to whole subbands of 18 lines: 100 lines occupy 6 subbands.
    i32 nonZeroSubbands = std::min(limit, static_cast<i32>((nonZero[channel] + 17) / 18));
    i32 longSubbands = 0;
    u32 longLines = kLines;
    if (kind == kMapLong) {
        const i32 boundaries = std::min(nonZeroSubbands, limit - 1);
        MpegHybridFilter::ReduceAliases(channelLines, boundaries);
        // Alias reduction mixes lines across each boundary, so the first empty subband above may
        // receive a signal and has to be transformed too.
        nonZeroSubbands = std::min(limit, nonZeroSubbands + 1);
    } else if (kind == kMapMixed) {
        longSubbands = 2;
        longLines = 36;
        if (nonZeroSubbands >= 1) {
            // Only the boundary between the two long subbands is smoothed. It can carry a signal
            // from subband 0 into subband 1, hence at least 2 subbands, unless fewer are kept.
            MpegHybridFilter::ReduceAliases(channelLines, 1);
            nonZeroSubbands = std::max(nonZeroSubbands, std::min(limit, 2));
        }
    } else {
        longLines = 0;
    }
    if (lineEqOn) {
        ApplyLineEq(channelLines, longLines);
    }
    const i32 blockType = gc.windowSwitching ? static_cast<i32>(gc.blockType) : 0;
    // Consecutive time slots of a channel lie 2 * 32 values apart, because subbandSamples holds
    // both channels of a slot side by side.
    hybrid[channel].Transform(channelLines, blockType, longSubbands, nonZeroSubbands, limit,
                              &subbandSamples[0][channel][0], 2 * 32);
}

// Prepares decoding from a new position, with k frames of the preroll already counted as done. The
// early frames only refill the reservoir, and the last two are decoded without output to settle
// the filters. With a preroll of 5 and k = 0, three frames are read and two decoded; with k = 4,
// one is decoded.
void MpegLayer3Decoder::SkipFrames(const i32 k)
{
    reservoirFill = 0;
    const i32 preroll = PrerollFrames();
    i32 done = k;
    bool dataComplete = false;
    while (done < preroll - 2) {
        if (!ReadFrame(nullptr, dataComplete)) {
            break;
        }
        ++done;
    }
    // Clears the overlap of the hybrid filters and pushes old samples out of the synthesis window,
    // whose 512 taps span sixteen steps of 32. It has to come before the decoded frames, or it
    // would erase what they build up.
    if (k != preroll) {
        hybrid[0].Reset();
        hybrid[1].Reset();
        synthesis.SetOutput(nullptr);
        for (i32 step = 0; step < 16; ++step) {
            synthesis.Synthesize(nullptr);
        }
    }
    while (done < preroll) {
        if (!DecodeFrame(nullptr)) {
            break;
        }
        ++done;
    }
}
