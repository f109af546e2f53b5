/*
 * Lays out the state and the decoding steps of a Layer III frame decoder. Side information is held
 * per granule and channel, compressed main data collects in a byte buffer with a guard behind it,
 * and the spectral lines, scalefactors and hybrid filters are members, so they outlast a single
 * call. The decoded lines end as 18 time steps of 32 subbands, the form the synthesis filter
 * takes.
 */
#pragma once

#include "audio/mpeg/MpegAudioDecoder.h"
#include "audio/mpeg/MpegHybridFilter.h"

struct MpegBandTable;
class MpegBitReader;

// Side information of one granule and channel.
struct MpegGranuleChannel {
    // A length in bits that covers scalefactors and Huffman data together, so bits spent on
    // scalefactors are no longer there for the Huffman codes.
    u32 part23Length = 0;
    // Counts pairs of lines: 288 pairs already fill the 576 lines, while the 9-bit field can hold
    // up to 511.
    u32 bigValues = 0;
    u32 globalGain = 0;
    u32 scalefacCompress = 0;
    bool windowSwitching = false;
    u32 blockType = 0;
    bool mixedBlock = false;
    u32 tableSelect[3] = {};
    u32 subblockGain[3] = {};
    u32 region0Count = 0;
    u32 region1Count = 0;
    bool preflag = false;
    u32 scalefacScale = 0;
    bool count1TableB = false;
    u32 region1Start = 0;
    u32 region2Start = 0;
};

struct MpegSideInfo {
    u32 mainDataBegin = 0;
    // Indexed by channel and scalefactor band group. A set flag makes the second granule reuse the
    // first granule's scalefactors of that group, so those must survive between the granules.
    u32 scfsi[2][4] = {};
    MpegGranuleChannel granule[2][2];
};

// Layer III of MPEG-1, MPEG-2 at the lower sampling frequencies and MPEG 2.5.
class MpegLayer3Decoder : public MpegAudioDecoder {
public:
    static constexpr i32 kLines = 576;

    MpegLayer3Decoder();
    ~MpegLayer3Decoder() override;

    bool DecodeFrame(u8* output) override;
    void SkipFrames(i32 k) override;
    bool Init(i32 version, i32 bitrate, i32 rate, bool stereo) override;

    // The per-line equaliser: 576 gains, or null (or gains of exactly 1) to switch it off.
    void SetLineEq(const f32* gains);

private:
    static constexpr u32 kReservoirBytes = 4096;
    // part2_3_length values and big values of corrupt side information can read up to about 3.9 KB
    // past the main data; the zeroed guard keeps every such read inside the buffer.
    static constexpr u32 kReservoirGuard = 4096;

    enum MapKind : i32 { kMapLong = 0, kMapShort = 1, kMapMixed = 2 };

    bool ReadFrame(MpegSideInfo* side, bool& dataComplete);
    void ReadGranuleChannel(MpegGranuleChannel& gc);
    void AppendMainData(u32 mainDataBegin, bool& dataComplete);
    void BuildMaps();

    void DecodeGranule(const MpegSideInfo& side, i32 granule, u32& bitPosition);
    bool DecodeChannel(const MpegSideInfo& side, i32 granule, i32 channel, u32 start);
    u32 ReadScalefactorsMpeg1(const MpegSideInfo& side, i32 granule, i32 channel, MpegBitReader& reader);
    u32 ReadScalefactorsLsf(const MpegGranuleChannel& gc, i32 channel, MpegBitReader& reader);
    bool DecodeHuffman(const MpegGranuleChannel& gc, i32 channel, MpegBitReader& reader, u32 end);
    void Requantise(const MpegGranuleChannel& gc, i32 channel);
    void Stereo(const MpegGranuleChannel& right);
    void IntensityLong(i32 firstBand, i32 lastBand, bool midSide);
    void IntensityShort(i32 firstBand, i32 window, bool midSide);
    void ApplyIntensity(u32 first, u32 count, u32 stride, u32 position, bool midSide);
    void MidSide(u32 first, u32 count, u32 stride);
    void Hybrid(const MpegGranuleChannel& gc, i32 channel);
    void ApplyLineEq(f32* lines, u32 longLines) const;
    void Silence(i32 channel);
    MapKind KindOf(const MpegGranuleChannel& gc) const;
    i32 LastNonZeroLine(u32 first, u32 count, u32 stride) const;
    // Halves with each downsampling step: 576, 288 or 144 lines, which is 18 for each subband the
    // synthesis still uses.
    u32 KeptLines() const { return kLines >> synthesis.Downsample(); }

    const MpegBandTable* bands = nullptr;
    alignas(32) u8 reservoir[kReservoirBytes + kReservoirGuard] = {};
    u32 reservoirFill = 0;
    u32 frameMainBytes = 0;
    alignas(32) f32 lines[2][kLines] = {};
    u32 nonZero[2] = {};
    MpegHybridFilter hybrid[2];
    // Time step, then channel, then subband, so one entry of the first index has the shape
    // MpegSynthesis::Synthesize takes.
    alignas(32) f32 subbandSamples[18][2][32] = {};
    // One map per MapKind; line numbers reach 575 and so need 16 bits.
    u16 reorder[3][kLines] = {};
    u8 scaleLong[2][22] = {};
    u8 scaleShort[2][13][3] = {};
    u32 intensityScale = 0;
    f32 lineGain[kLines] = {};
    f32 tripleGain[kLines / 3] = {};
    bool lineEqOn = false;
};
