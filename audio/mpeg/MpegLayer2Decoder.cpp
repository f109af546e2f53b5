/*
 * Decodes Layer II frames as twelve groups of three synthesis steps. For each frame an allocation
 * table is chosen from rate and bitrate, ReadSideInfo reads allocations and scalefactors, and
 * PrepareFrame condenses them into a list of code slots plus step and scale arrays. ReadSamples
 * then walks that list once for each group, so the list must match the bit order exactly. When the
 * side information asks for more bits than the frame has left, 36 silent steps take the place of
 * the samples.
 */
#include "audio/mpeg/MpegLayer2Decoder.h"


#include <cstring>

namespace {

constexpr i32 kGroups = 12;

// The three codes of every word of a grouped triple (3, 5 or 9 levels in 5, 7 or 10 bits), as
// remainders and quotients by the level count give them.
class GroupedCodeTable {
public:
    GroupedCodeTable()
    {
        Fill(0, 3, 5);
        Fill(1, 5, 7);
        Fill(2, 9, 10);
    }

    static u8 IndexOf(const u32 levels) { return levels == 3 ? 0 : (levels == 5 ? 1 : 2); }

    const u8* Codes(const u8 table, const u32 word) const { return entries[table][word]; }

private:
    void Fill(const i32 table, const u32 levels, const u32 bits)
    {
        // Fills every word of the given width, also those beyond levels^3, and the remainder keeps
        // each code below the level count. With 3 levels, word 14 splits into 2, 1 and 1, since 14
        // = 2 + 3 * 1 + 9 * 1.
        for (u32 word = 0; word < (1u << bits); ++word) {
            u32 rest = word;
            for (u8& code : entries[table][word]) {
                code = static_cast<u8>(rest % levels);
                rest /= levels;
            }
        }
    }

    u8 entries[3][1024][3] = {};
};

const GroupedCodeTable& GroupedCodes()
{
    // Built on the first call and shared by all decoders; the language makes this initialisation
    // happen once even with several threads.
    static const GroupedCodeTable table;
    return table;
}

}  // namespace

MpegLayer2Decoder::~MpegLayer2Decoder()
{
    Close();
}

bool MpegLayer2Decoder::Init(const i32, const i32 bitrate, const i32 rate, const bool)
{
    if (layer != kLayer2 || rate <= 0) {
        return false;
    }
    kernels = &MpegSelectedKernels();
    // At 192000 bit/s and 44100 Hz the quotient is 626 bytes and the remainder 41400; both are
    // passed on, so the fraction of a byte is not lost.
    const i64 slots = 144LL * bitrate;
    SetLengthTerms(1, static_cast<i32>(slots / rate), static_cast<i32>(slots % rate), rate, 1, 1152);
    return true;
}

MpegAllocationTableId MpegLayer2Decoder::ChooseTable(const i32 streamVersion, const i32 rate,
                                                     const i32 bitrateKbps, const i32 channels)
{
    if (streamVersion != kMpeg1) {
        return kAllocationLowRate;
    }
    // The choice rests on the bitrate of one channel, so channels must not be 0. For example 192
    // kbit/s in stereo at 44100 Hz gives 96 and kAllocation30, while the same 96 at 48000 Hz gives
    // kAllocation27.
    const i32 perChannel = bitrateKbps / channels;
    if (rate == 48000) {
        if (perChannel >= 56) {
            return kAllocation27;
        }
        return perChannel <= 48 ? kAllocation8 : kAllocation12;
    }
    if (perChannel >= 56 && perChannel <= 80) {
        return kAllocation27;
    }
    if (perChannel >= 96) {
        return kAllocation30;
    }
    if (rate == 44100 && perChannel <= 48) {
        return kAllocation8;
    }
    return kAllocation12;
}

bool MpegLayer2Decoder::ReadSideInfo(const MpegAllocationTable& table, const i32 channels, const i32 bound)
{
    // The frame holds all allocations first, then all selections, then all scalefactors, which is
    // why three separate loops are needed. Entries from table.subbands upwards keep older values,
    // but the loops that use them stop at the same limit.
    for (i32 sb = 0; sb < table.subbands; ++sb) {
        const u32 width = table.widths[sb];
        if (sb < bound) {
            for (i32 ch = 0; ch < channels; ++ch) {
                allocation[ch][sb] = static_cast<u8>(GetBits(width));
            }
        } else {
            allocation[0][sb] = allocation[1][sb] = static_cast<u8>(GetBits(width));
        }
    }
    u8 selection[2][32] = {};
    i64 bits = 0;
    for (i32 sb = 0; sb < table.subbands; ++sb) {
        for (i32 ch = 0; ch < channels; ++ch) {
            // Above the bound both channels have the same allocation, yet each still sends its own
            // selection and scalefactors.
            if (allocation[ch][sb] != 0) {
                selection[ch][sb] = static_cast<u8>(GetBits(2));
            }
        }
    }
    for (i32 sb = 0; sb < table.subbands; ++sb) {
        for (i32 ch = 0; ch < channels; ++ch) {
            const u32 code = allocation[ch][sb];
            if (code == 0) {
                continue;
            }
            u8* const factors = scalefactor[ch][sb];
            // The selection tells which of the frame's three parts share a scalefactor: 0 sends
            // three, 1 shares the first two, 2 uses one for all, and 3 shares the last two.
            switch (selection[ch][sb]) {
            case 0:
                factors[0] = static_cast<u8>(GetBits(6));
                factors[1] = static_cast<u8>(GetBits(6));
                factors[2] = static_cast<u8>(GetBits(6));
                break;
            case 1:
                factors[0] = factors[1] = static_cast<u8>(GetBits(6));
                factors[2] = static_cast<u8>(GetBits(6));
                break;
            case 2:
                factors[0] = factors[1] = factors[2] = static_cast<u8>(GetBits(6));
                break;
            default:
                factors[0] = static_cast<u8>(GetBits(6));
                factors[1] = factors[2] = static_cast<u8>(GetBits(6));
                break;
            }
            if (sb < bound || ch == 0) {
                const MpegQuantClass& quant = kMpegQuantClasses[table.classes[sb][code - 1]];
                // A grouped word carries three samples at once. A grouped class of 5 bits costs 12
                // * 5 = 60 bits a frame, an ungrouped one of 3 bits 12 * 3 * 3 = 108. Scalefactors
                // are already read here, so they are not counted.
                bits += kGroups * (quant.grouped ? quant.bits : 3 * quant.bits);
            }
        }
    }
    return bits <= BitsLeftInFrame();
}

// What stays fixed through the frame: the code slots in bit order, the steps, and the
// scalefactors of the three parts. Unallocated subbands keep code 0 and step 0.
void MpegLayer2Decoder::PrepareFrame(const MpegAllocationTable& table, const i32 channels, const i32 bound)
{
    const f32* const scalefactors = MpegScalefactors();
    // ReadSamples writes only the subbands that have a slot, so values left from the previous
    // frame would be heard again without this clearing.
    std::memset(centred, 0, sizeof(centred));
    std::memset(steps, 0, sizeof(steps));
    std::memset(scales, 0, sizeof(scales));
    slotCount = 0;
    for (i32 sb = 0; sb < table.subbands; ++sb) {
        const i32 readChannels = sb < bound ? channels : 1;
        for (i32 ch = 0; ch < readChannels; ++ch) {
            const u32 code = allocation[ch][sb];
            if (code == 0) {
                continue;
            }
            const MpegQuantClass& quant = kMpegQuantClasses[table.classes[sb][code - 1]];
            const bool joint = sb >= bound;
            // At most 2 * 32 slots can arise, which is the size of the array.
            CodeSlot& slot = slots[slotCount++];
            slot.subband = static_cast<u8>(sb);
            slot.channel = static_cast<u8>(ch);
            slot.bits = static_cast<u8>(quant.bits);
            slot.groupedTable = quant.grouped ? GroupedCodeTable::IndexOf(quant.levels) : kUngrouped;
            // Moves the middle code to zero: 3 levels give offset 1, so codes 0, 1, 2 become -1,
            // 0, 1 and, with step 2 / 3, end at -2/3, 0 and 2/3 before scaling.
            slot.offset = static_cast<i32>(quant.levels - 1) / 2;
            slot.joint = joint;
            const f32 step = 2.0f / static_cast<f32>(quant.levels);
            // A joint slot is read for channel 0 only, but step and scale are set for both
            // channels, each with its own scalefactor.
            const i32 last = joint ? 1 : ch;
            for (i32 target = ch; target <= last; ++target) {
                steps[target][sb] = step;
                for (i32 part = 0; part < 3; ++part) {
                    scales[part][target][sb] = scalefactors[scalefactor[target][sb][part]];
                }
            }
        }
    }
}

// The codes of all subbands are read first (the order of the bits), then dequantised in one pass.
void MpegLayer2Decoder::ReadSamples(const i32 channels, const i32 part)
{
    const GroupedCodeTable& grouped = GroupedCodes();
    for (i32 index = 0; index < slotCount; ++index) {
        const CodeSlot& slot = slots[index];
        i32 codes[3];
        if (slot.groupedTable != kUngrouped) {
            const u8* const split = grouped.Codes(slot.groupedTable, GetBits(slot.bits));
            codes[0] = split[0];
            codes[1] = split[1];
            codes[2] = split[2];
        } else {
            codes[0] = static_cast<i32>(GetBits(slot.bits));
            codes[1] = static_cast<i32>(GetBits(slot.bits));
            codes[2] = static_cast<i32>(GetBits(slot.bits));
        }
        // The three codes of a slot are consecutive in time, so they go to three different steps
        // of the same subband.
        for (i32 s = 0; s < 3; ++s) {
            const i32 value = codes[s] - slot.offset;
            centred[s][slot.channel][slot.subband] = value;
            if (slot.joint) {
                centred[s][1][slot.subband] = value;
            }
        }
    }
    for (i32 s = 0; s < 3; ++s) {
        for (i32 ch = 0; ch < channels; ++ch) {
            kernels->dequantise(centred[s][ch], steps[ch], scales[part][ch], samples[s][ch]);
        }
    }
}

bool MpegLayer2Decoder::DecodeFrame(u8* const output)
{
    if (!ReadHeader()) {
        return false;
    }
    synthesis.SetOutput(output);
    const i32 channels = header.Channels();
    const MpegAllocationTable& table =
        MpegAllocation(ChooseTable(header.version, header.SampleRate(), header.BitrateKbps(), channels));
    // In joint stereo the bound is 4, 8, 12 or 16. It may lie above table.subbands, in which case
    // no subband is shared.
    const i32 bound = channels == 1 ? table.subbands
                                    : (header.mode == kModeJointStereo ? 4 * (header.modeExtension + 1)
                                                                        : table.subbands);
    std::memset(samples, 0, sizeof(samples));
    if (!ReadSideInfo(table, channels, bound)) {
        for (i32 step = 0; step < 3 * kGroups; ++step) {
            synthesis.Synthesize(nullptr);
        }
        SkipToFrameEnd();
        return true;
    }
    PrepareFrame(table, channels, bound);
    for (i32 group = 0; group < kGroups; ++group) {
        // Each of the three scalefactor parts covers four groups, or twelve steps: groups 0 to 3
        // use part 0, 4 to 7 part 1, 8 to 11 part 2.
        ReadSamples(channels, group / 4);
        for (i32 s = 0; s < 3; ++s) {
            if (channels == 1) {
                std::memcpy(samples[s][1], samples[s][0], sizeof(samples[s][0]));
            }
            synthesis.Synthesize(samples[s]);
        }
    }
    SkipToFrameEnd();
    return true;
}

// For k = 0 one frame is decoded without output. Otherwise sixteen silent steps run; at 32 samples
// a step they span the 512 taps of the synthesis window, so nothing older remains in it.
void MpegLayer2Decoder::SkipFrames(const i32 k)
{
    synthesis.SetOutput(nullptr);
    if (k == 0) {
        DecodeFrame(nullptr);
        return;
    }
    for (i32 step = 0; step < 16; ++step) {
        synthesis.Synthesize(nullptr);
    }
}
