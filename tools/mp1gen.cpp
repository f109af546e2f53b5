// tool-libs:
// mp1gen OUTPUT [--rate HZ] [--mode stereo|joint|dual|mono] [--bitrate KBPS] [--seconds S] [--crc]
// Writes an MPEG layer I stream of tones made directly from subband samples (MPEG-1 at 32000,
// 44100 and 48000 Hz; MPEG-2 at 16000, 22050 and 24000 Hz).
#include "tools/common/BitWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kSubbands = 32;
constexpr int kSteps = 12;

// CRC-16 of ISO/IEC 11172-3 (polynomial 0x8005, initial value 0xFFFF) over the given bits.
unsigned Crc16(const std::vector<unsigned char>& bytes, const long firstBit, const long bitCount)
{
    // Bits are taken most significant first, matching the order in which they are packed. The
    // register is held to 16 bits by the mask after each shift.
    unsigned crc = 0xFFFF;
    for (long i = firstBit; i < firstBit + bitCount; ++i) {
        const unsigned bit = (bytes[i / 8] >> (7 - i % 8)) & 1u;
        const unsigned top = (crc >> 15) & 1u;
        crc = (crc << 1) & 0xFFFF;
        if ((top ^ bit) != 0) {
            crc ^= 0x8005;
        }
    }
    return crc;
}

struct Options {
    int rate = 44100;
    // These numbers go unchanged into the header's two-bit mode field, so they cannot be
    // renumbered freely.
    int mode = 0;  // 0 stereo, 1 joint, 2 dual, 3 mono
    int bitrate = 384;
    double seconds = 2.0;
    bool crc = false;
};

int Fail(const std::string& message)
{
    std::fprintf(stderr, "mp1gen: %s\n", message.c_str());
    return 1;
}

int BitrateIndex(const bool mpeg1, const int kbps)
{
    static const int kMpeg1[15] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
    static const int kMpeg2[15] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
    // The search starts at 1 because index 0 doubles as "not found"; a request for 0 kbit/s is
    // therefore refused as well.
    for (int i = 1; i < 15; ++i) {
        if ((mpeg1 ? kMpeg1[i] : kMpeg2[i]) == kbps) {
            return i;
        }
    }
    return 0;
}

// The subband sample of a channel's tone: one tone per channel in its own subband.
double Sample(const int channel, const int subband, const long step, const double subbandRate)
{
    // With joint stereo's bound of 4, subband 2 lies in the separately coded part and subband 6 in
    // the shared part, so one stream covers both.
    const int toneSubband = channel == 0 ? 2 : 6;
    const double frequency = channel == 0 ? 180.0 : 260.0;
    if (subband != toneSubband) {
        return 0.0;
    }
    // The fade-in reaches full level at step 200, which falls in frame 16 at 12 steps a frame. The
    // peak of 0.6 leaves headroom.
    const double fade = std::min(1.0, static_cast<double>(step) / 200.0);
    return 0.6 * fade * std::cos(2.0 * std::numbers::pi * frequency * static_cast<double>(step) / subbandRate);
}

constexpr const char* kUsage =
    "usage: mp1gen OUTPUT [--rate HZ] [--mode stereo|joint|dual|mono] [--bitrate KBPS] [--seconds S] [--crc]";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s\n", kUsage);
        return 0;
    }
    // An output named like an option is a mistaken command line, not a file to write.
    if (argc < 2 || argv[1][0] == '-') {
        return Fail(kUsage);
    }
    Options options;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--crc") {
            options.crc = true;
        } else if (arg == "--rate" && hasValue) {
            options.rate = std::atoi(argv[++i]);
        } else if (arg == "--bitrate" && hasValue) {
            options.bitrate = std::atoi(argv[++i]);
        } else if (arg == "--seconds" && hasValue) {
            options.seconds = std::atof(argv[++i]);
        } else if (arg == "--mode" && hasValue) {
            const std::string mode = argv[++i];
            // An unrecognised name becomes -1, so it is refused instead of falling back to stereo.
            options.mode = mode == "joint" ? 1 : (mode == "dual" ? 2 : (mode == "mono" ? 3 : (mode == "stereo" ? 0 : -1)));
            if (options.mode < 0) {
                return Fail("unknown mode " + mode);
            }
        } else {
            // A known option that is last on the line without its value also ends up here, because
            // each branch that takes a value requires hasValue.
            return Fail("unknown option " + arg);
        }
    }
    // The order carries meaning: the first three rates are MPEG-1, and the position modulo 3 is
    // the header's sampling rate index. For example, 24000 is at slot 4 and gives index 1.
    static const int kRates[6] = {44100, 48000, 32000, 22050, 24000, 16000};
    int rateSlot = -1;
    for (int i = 0; i < 6; ++i) {
        if (kRates[i] == options.rate) {
            rateSlot = i;
        }
    }
    const bool mpeg1 = rateSlot >= 0 && rateSlot < 3;
    const int bitrateIndex = BitrateIndex(mpeg1, options.bitrate);
    if (rateSlot < 0 || bitrateIndex == 0 || options.seconds <= 0.0 || options.seconds > 600.0) {
        return Fail("unsupported rate, bitrate or length");
    }
    const int channels = options.mode == 3 ? 1 : 2;
    // Subbands from the bound upwards share one allocation and one set of samples between the
    // channels. A bound of 32 means nothing is shared.
    const int bound = options.mode == 1 ? 4 : kSubbands;
    // A frame holds 12 * 32 = 384 samples per channel. The added frame covers the fraction: 2 s at
    // 44100 Hz is 229.7 frames, so 230 are written.
    const long frames = static_cast<long>(options.seconds * options.rate / 384.0) + 1;
    const double subbandRate = options.rate / 32.0;
    const long slotNumerator = 12L * options.bitrate * 1000;

    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        return Fail(std::string("cannot write ") + argv[1]);
    }
    long remainder = 0;
    for (long frame = 0; frame < frames; ++frame) {
        // The leftover accumulates until it makes a whole slot. With 21600 per frame it runs
        // 21600, 43200, 64800, so the third frame is padded to 420 bytes instead of 416 and 20700
        // is carried on.
        remainder += slotNumerator % options.rate;
        const bool padding = remainder >= options.rate;
        if (padding) {
            remainder -= options.rate;
        }
        const long frameBytes = (slotNumerator / options.rate + (padding ? 1 : 0)) * 4;
        const long payloadBits = frameBytes * 8 - 32 - (options.crc ? 16 : 0);

        // One allocation for the tone subbands, as large as the frame allows.
        int allocation = 14;
        // Allocation a stands for a + 1 bits per sample, and the largest that fits is kept. Stereo
        // at 64 kbit/s and 44100 Hz leaves 512 bits in an unpadded frame; allocation 9 needs 256 +
        // 2 * 126 = 508, while 10 would need 532.
        for (; allocation > 0; --allocation) {
            long bits = 0;
            for (int sb = 0; sb < kSubbands; ++sb) {
                bits += sb < bound ? 4 * channels : 4;
            }
            for (int ch = 0; ch < channels; ++ch) {
                bits += 6 + kSteps * (allocation + 1);
            }
            if (bits <= payloadBits) {
                break;
            }
        }
        int alloc[2][kSubbands] = {};
        for (int ch = 0; ch < channels; ++ch) {
            alloc[ch][ch == 0 ? 2 : 6] = allocation;
        }
        // The stream has a single allocation field per shared subband, so both channels must hold
        // the same value. The larger one wins, since the other channel has 0 where it has no tone.
        if (bound < kSubbands) {
            for (int sb = bound; sb < kSubbands; ++sb) {
                const int shared = alloc[0][sb] > alloc[1][sb] ? alloc[0][sb] : alloc[1][sb];
                alloc[0][sb] = alloc[1][sb] = shared;
            }
        }
        double samples[kSteps][2][kSubbands] = {};
        for (int step = 0; step < kSteps; ++step) {
            for (int ch = 0; ch < channels; ++ch) {
                for (int sb = 0; sb < kSubbands; ++sb) {
                    // The step number runs through the whole stream, which keeps the phase
                    // continuous across frame boundaries.
                    samples[step][ch][sb] = Sample(ch, sb, frame * kSteps + step, subbandRate);
                }
            }
        }
        // This has to come before the scalefactor search, so that both channels' scalefactors suit
        // the merged signal. Only one channel has a tone in any subband, so the sum does not raise
        // the peak.
        if (bound < kSubbands) {
            for (int step = 0; step < kSteps; ++step) {
                for (int sb = bound; sb < kSubbands; ++sb) {
                    samples[step][0][sb] += samples[step][1][sb];
                    samples[step][1][sb] = samples[step][0][sb];
                }
            }
        }
        int scalefactor[2][kSubbands] = {};
        for (int ch = 0; ch < channels; ++ch) {
            for (int sb = 0; sb < kSubbands; ++sb) {
                double peak = 0.0;
                for (int step = 0; step < kSteps; ++step) {
                    peak = std::max(peak, std::fabs(samples[step][ch][sb]));
                }
                // Scalefactor i stands for 2^(1 - i/3), so a higher index is a smaller scale. The
                // search climbs from the smallest until the scale covers the peak: 0.6 gives index
                // 5 (0.63), as index 6 (0.5) is too small. Silence stays at 62.
                int index = 62;
                while (index > 0 && std::pow(2.0, 1.0 - index / 3.0) < peak) {
                    --index;
                }
                scalefactor[ch][sb] = index;
            }
        }

        BitWriter bits;
        bits.Put(0xFFF, 12);
        bits.Put(mpeg1 ? 1 : 0, 1);
        bits.Put(3, 2);  // layer I
        // The protection bit is inverted: 0 announces that a CRC follows the header.
        bits.Put(options.crc ? 0 : 1, 1);
        bits.Put(static_cast<unsigned>(bitrateIndex), 4);
        bits.Put(static_cast<unsigned>(rateSlot % 3), 2);
        bits.Put(padding ? 1 : 0, 1);
        bits.Put(0, 1);
        bits.Put(static_cast<unsigned>(options.mode), 2);
        bits.Put(0, 2);  // mode extension: bound 4
        bits.Put(0, 4);  // copyright, original, emphasis
        if (options.crc) {
            // Holds the place of the CRC in bytes 4 and 5, since its value depends on allocation
            // fields not yet written.
            bits.Put(0, 16);
        }
        const long allocationStart = bits.bitCount;
        for (int sb = 0; sb < kSubbands; ++sb) {
            for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
                bits.Put(static_cast<unsigned>(alloc[ch][sb]), 4);
            }
        }
        if (options.crc) {
            // The CRC covers the last 16 header bits and the allocation fields but not its own two
            // bytes, so both ranges are gathered into one run first. It must be done before any
            // scalefactor is written, because the second range ends at the current bit count.
            const std::vector<unsigned char> copy = bits.bytes;
            BitWriter data;
            for (long i = 16; i < 32; ++i) {
                data.Put((copy[i / 8] >> (7 - i % 8)) & 1u, 1);
            }
            for (long i = allocationStart; i < bits.bitCount; ++i) {
                data.Put((copy[i / 8] >> (7 - i % 8)) & 1u, 1);
            }
            const unsigned crc = Crc16(data.bytes, 0, data.bitCount);
            bits.bytes[4] = static_cast<unsigned char>(crc >> 8);
            bits.bytes[5] = static_cast<unsigned char>(crc & 0xFF);
        }
        for (int sb = 0; sb < kSubbands; ++sb) {
            // Scalefactors are written for both channels even in shared subbands, unlike the
            // allocation and the samples.
            for (int ch = 0; ch < channels; ++ch) {
                if (alloc[ch][sb] != 0) {
                    bits.Put(static_cast<unsigned>(scalefactor[ch][sb]), 6);
                }
            }
        }
        for (int step = 0; step < kSteps; ++step) {
            for (int sb = 0; sb < kSubbands; ++sb) {
                for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
                    const int a = alloc[ch][sb];
                    if (a == 0) {
                        continue;
                    }
                    const double scale = std::pow(2.0, 1.0 - scalefactor[ch][sb] / 3.0);
                    const double levels = static_cast<double>((1 << (a + 1)) - 1);
                    const double fraction = samples[step][ch][sb] / scale;
                    long code = std::lround(fraction * levels / 2.0 + (1 << a) - 1);
                    code = std::max(0L, std::min(code, static_cast<long>(levels) - 1));
                    bits.Put(static_cast<unsigned>(code), a + 1);
                }
            }
        }
        // Unused room is filled with zeros, so the next header starts exactly where the bitrate,
        // rate and padding bit say it does.
        bits.bytes.resize(static_cast<size_t>(frameBytes), 0);
        if (std::fwrite(bits.bytes.data(), 1, bits.bytes.size(), out) != bits.bytes.size()) {
            std::fclose(out);
            return Fail(std::string("cannot write ") + argv[1]);
        }
    }
    // Buffered data may reach the disk only on closing, so a write failure can first show here.
    if (std::fclose(out) != 0) {
        return Fail(std::string("cannot write ") + argv[1]);
    }
    return 0;
}
