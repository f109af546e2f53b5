// tool-libs: audio
// mp3gen OUTPUT [--rate HZ] [--mode stereo|ms|is|msis|mono] [--frames N] [--mixed yes|no]
//        [--tag BYTES] [--footer yes|no] [--junk false|BYTES] [--bitrates KBPS[,KBPS...]]
// Writes an MPEG layer III stream made directly from quantised spectra: tones on fixed lines with
// known scalefactors, Huffman-coded with the decoder's own code tables. Its granules run through
// every block type (long, start, short, mixed short, stop), every big-value table and both count1
// tables, with mid-side and intensity stereo as the mode asks. MPEG-1 at 32000, 44100 and 48000
// Hz; MPEG-2 at 16000, 22050 and 24000; MPEG 2.5 at 8000, 11025 and 12000. The stream is read back
// through the engine's decoder, which must give every frame. Every frame takes the highest bitrate
// of the version, or with --bitrates the next of the list, the last one for every frame after it:
// a variable bitrate stream, as VBR encoders write one.
// Before an MPEG-1 stream it writes what other writers leave there: --tag an ID3v2 tag of BYTES
// after its header, as an encoder writes it with a cover picture whose bytes hold stray frame
// syncs (--footer: with the tag's footer); --junk a false frame sync and 100 zero bytes, or BYTES
// seeded random bytes holding stray syncs. Such a file is read back as the game opens a sound.
#include "audio/MpegLocator.h"
#include "audio/mpeg/MpegAudioPipe.h"
#include "audio/mpeg/MpegHeader.h"
#include "audio/mpeg/MpegHuffmanTables.h"
#include "audio/pipe/FilePipe.h"
#include "tools/common/BitWriter.h"
#include "tools/common/SoundHeads.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 576;

enum class Version { Mpeg1, Mpeg2, Mpeg25 };

struct Options {
    int rate = 44100;
    std::string mode = "msis";
    int frames = 40;
    bool mixed = true;
    long tagBytes = 0;
    bool footer = false;
    std::string junk;
    std::vector<int> bitrates;
};

struct Format {
    Version version = Version::Mpeg1;
    int rateIndex = 0;
    int bitrateIndex = 0;
    int bitrate = 0;
    int channels = 2;
    bool midSide = false;
    bool intensity = false;
    bool mixed = true;
    int Granules() const { return version == Version::Mpeg1 ? 2 : 1; }
    int FrameBytes() const { return (version == Version::Mpeg1 ? 144 : 72) * bitrate * 1000 / rate; }
    int rate = 0;
};

// Block types in the order the granules take them; 4 stands for short blocks with a long start.
constexpr int kMixed = 4;
constexpr std::array<int, 8> kBlockCycle = {0, 1, 2, 3, 0, 1, kMixed, 3};
// Every big-value table that holds codes.
constexpr std::array<int, 29> kTables = {1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17,
                                         18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// One granule of one channel, as written.
struct Granule {
    int blockType = 0;
    bool mixed = false;
    int table = 1;
    int count1Table = 0;
    int globalGain = 170;
    std::array<int, 3> subblockGain = {0, 0, 0};
    int scalefacCompress = 0;
    bool preflag = false;
    bool scalefacScale = false;
    // Scalefactors in the order they are written, with their widths in bits.
    std::vector<std::pair<int, int>> scalefactors;
    std::array<int, kLines> values = {};
    int bigValues = 0;
    int count1Quads = 0;
};

int Fail(const std::string& message)
{
    std::fprintf(stderr, "mp3gen: %s\n", message.c_str());
    return 1;
}

bool ChooseFormat(const Options& options, Format& format)
{
    struct RateEntry {
        int rate;
        Version version;
        int index;
    };
    constexpr RateEntry kRates[] = {{44100, Version::Mpeg1, 0},  {48000, Version::Mpeg1, 1},
                                    {32000, Version::Mpeg1, 2},  {22050, Version::Mpeg2, 0},
                                    {24000, Version::Mpeg2, 1},  {16000, Version::Mpeg2, 2},
                                    {11025, Version::Mpeg25, 0}, {12000, Version::Mpeg25, 1},
                                    {8000, Version::Mpeg25, 2}};
    const auto* entry = std::find_if(std::begin(kRates), std::end(kRates),
                                     [&options](const RateEntry& e) { return e.rate == options.rate; });
    if (entry == std::end(kRates)) {
        return false;
    }
    format.rate = entry->rate;
    format.version = entry->version;
    format.rateIndex = entry->index;
    // The highest bitrate of the version: room for every granule without the reservoir.
    format.bitrateIndex = 14;
    format.bitrate = format.version == Version::Mpeg1 ? 320 : 160;
    format.channels = options.mode == "mono" ? 1 : 2;
    format.midSide = options.mode == "ms" || options.mode == "msis";
    format.intensity = options.mode == "is" || options.mode == "msis";
    format.mixed = options.mixed;
    return options.mode == "mono" || options.mode == "stereo" || format.midSide || format.intensity;
}

// The index of a layer III bitrate of the format's version; 0 when the version has no such rate.
int BitrateIndex(const Format& format, const int kbps)
{
    const i32 version =
        format.version == Version::Mpeg1 ? kMpeg1 : (format.version == Version::Mpeg2 ? kMpeg2 : kMpeg25);
    for (int index = 1; index < 15; ++index) {
        if (MpegBitrateKbps(version, kLayer3, index) == kbps) {
            return index;
        }
    }
    return 0;
}

// A frame's bitrate: the schedule's entry for it, its last entry for every later frame; without a
// schedule the highest of the version.
void SetFrameBitrate(const Options& options, const int frame, Format& format)
{
    if (options.bitrates.empty()) {
        return;
    }
    const std::size_t entry = std::min(static_cast<std::size_t>(frame), options.bitrates.size() - 1);
    format.bitrate = options.bitrates[entry];
    format.bitrateIndex = BitrateIndex(format, format.bitrate);
}

bool ScheduleFits(const Options& options, const Format& format)
{
    return std::all_of(options.bitrates.begin(), options.bitrates.end(),
                       [&format](const int kbps) { return BitrateIndex(format, kbps) != 0; });
}

// The kbit/s of a comma-separated list, at most 10000 of them.
bool ParseBitrates(const char* text, std::vector<int>& bitrates)
{
    bitrates.clear();
    const std::string list = text;
    std::size_t start = 0;
    while (bitrates.size() < 10000) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, end - start);
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || item.size() > 3) {
            return false;
        }
        bitrates.push_back(std::atoi(item.c_str()));
        if (end == list.size()) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The largest value a table codes: its size less one, or 15 plus what its linbits hold (kept
// within 40 so that the tones stay far from clipping).
int TableCap(const int table)
{
    const MpegHuffmanCodes& codes = kMpegHuffmanCodes[table];
    if (codes.linbits == 0) {
        return codes.size - 1;
    }
    return 15 + std::min((1 << codes.linbits) - 1, 40);
}

// The widths of the scalefactors of MPEG-1 in writing order, from scalefac_compress.
std::vector<int> Mpeg1ScalefactorWidths(const Granule& granule)
{
    constexpr int kSlen1[16] = {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
    constexpr int kSlen2[16] = {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3};
    const int slen1 = kSlen1[granule.scalefacCompress];
    const int slen2 = kSlen2[granule.scalefacCompress];
    std::vector<int> widths;
    if (granule.blockType != 2) {
        widths.insert(widths.end(), 11, slen1);
        widths.insert(widths.end(), 10, slen2);
    } else if (granule.mixed) {
        widths.insert(widths.end(), 8 + 3 * 3, slen1);
        widths.insert(widths.end(), 6 * 3, slen2);
    } else {
        widths.insert(widths.end(), 6 * 3, slen1);
        widths.insert(widths.end(), 6 * 3, slen2);
    }
    return widths;
}

// The widths of the scalefactors of MPEG-2 and 2.5 in writing order, from scalefac_compress and
// whether the channel carries intensity positions.
std::vector<int> LsfScalefactorWidths(const Granule& granule, const bool intensityChannel)
{
    constexpr int kBandsPerPartition[6][3][4] = {
        {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
        {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
        {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}}, {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}};
    int slen[4] = {0, 0, 0, 0};
    int partitionTable = 0;
    int compress = granule.scalefacCompress;
    if (!intensityChannel) {
        if (compress < 400) {
            slen[0] = (compress >> 4) / 5;
            slen[1] = (compress >> 4) % 5;
            slen[2] = (compress & 15) >> 2;
            slen[3] = compress & 3;
        } else if (compress < 500) {
            compress -= 400;
            slen[0] = (compress >> 2) / 5;
            slen[1] = (compress >> 2) % 5;
            slen[2] = compress & 3;
            partitionTable = 1;
        } else {
            compress -= 500;
            slen[0] = compress / 3;
            slen[1] = compress % 3;
            partitionTable = 2;
        }
    } else {
        compress >>= 1;
        if (compress < 180) {
            slen[0] = compress / 36;
            slen[1] = (compress % 36) / 6;
            slen[2] = (compress % 36) % 6;
            partitionTable = 3;
        } else if (compress < 244) {
            compress -= 180;
            slen[0] = (compress % 64) >> 4;
            slen[1] = (compress % 16) >> 2;
            slen[2] = compress % 4;
            partitionTable = 4;
        } else {
            compress -= 244;
            slen[0] = compress / 3;
            slen[1] = compress % 3;
            partitionTable = 5;
        }
    }
    const int kind = granule.blockType != 2 ? 0 : (granule.mixed ? 2 : 1);
    std::vector<int> widths;
    for (int partition = 0; partition < 4; ++partition) {
        widths.insert(widths.end(), kBandsPerPartition[partitionTable][kind][partition], slen[partition]);
    }
    return widths;
}

// Tones on fixed lines of the big-value region and a sparse count1 region, with magnitudes up to
// the table's cap. A channel carrying intensity positions keeps only its lowest lines.
void FillSpectrum(Granule& granule, const int seed, const bool intensityChannel)
{
    const int cap = TableCap(granule.table);
    const int tones[] = {2, 7, 19, 33, 58, 97, 141, 187};
    const int kept = intensityChannel ? 3 : static_cast<int>(std::size(tones));
    for (int i = 0; i < kept; ++i) {
        const int magnitude = 1 + (seed * 7 + i * 5) % cap;
        granule.values[static_cast<std::size_t>(tones[i])] = (i + seed) % 2 == 0 ? magnitude : -magnitude;
    }
    granule.values[1] = std::min(cap, 15);
    granule.bigValues = intensityChannel ? 12 : 100;
    granule.count1Quads = intensityChannel ? 0 : 16;
    for (int quad = 0; quad < granule.count1Quads; ++quad) {
        for (int k = 0; k < 4; ++k) {
            const int line = 2 * granule.bigValues + 4 * quad + k;
            if ((line + seed) % 5 == 0) {
                granule.values[static_cast<std::size_t>(line)] = (line / 5) % 2 == 0 ? 1 : -1;
            }
        }
    }
}

// Scalefactors of a known pattern; on an intensity channel, positions 0 to 6 that are all legal.
void FillScalefactors(Granule& granule, const std::vector<int>& widths, const int seed, const bool intensityChannel)
{
    granule.scalefactors.clear();
    for (std::size_t k = 0; k < widths.size(); ++k) {
        const int limit = 1 << widths[k];
        const int value = intensityChannel ? static_cast<int>(k + static_cast<std::size_t>(seed)) % 7
                                           : static_cast<int>(k * 5 + static_cast<std::size_t>(seed)) % 4;
        granule.scalefactors.emplace_back(std::min(value, limit - 1), widths[k]);
    }
}

Granule MakeGranule(const Format& format, const int index, const int channel)
{
    Granule granule;
    const bool intensityChannel = format.intensity && channel == 1;
    const int listed = kBlockCycle[static_cast<std::size_t>(index) % kBlockCycle.size()];
    const int cycle = listed == kMixed && !format.mixed ? 2 : listed;
    granule.blockType = cycle == kMixed ? 2 : cycle;
    granule.mixed = cycle == kMixed;
    granule.table = kTables[static_cast<std::size_t>(index + 3 * channel) % kTables.size()];
    granule.count1Table = (index / 2 + channel) % 2;
    granule.globalGain = 160 + index % 5;
    granule.subblockGain = {index % 2, 0, 1};
    granule.scalefacScale = index % 3 == 0;
    if (format.version == Version::Mpeg1) {
        // slen 4 and 3: room for every intensity position.
        granule.scalefacCompress = intensityChannel ? 15 : 11 + index % 5;
        granule.preflag = !intensityChannel && granule.blockType != 2 && index % 2 == 1;
        FillScalefactors(granule, Mpeg1ScalefactorWidths(granule), index, intensityChannel);
    } else {
        // Intensity: slen 3, 3, 3 with intensity_scale alternating; else slen 2, 2, 1, 1 or, with
        // pretab, slen 3 and 2 (the partitions that set preflag).
        if (intensityChannel) {
            granule.scalefacCompress = 2 * (3 * 36 + 3 * 6 + 3) + index % 2;
        } else {
            granule.scalefacCompress = index % 2 == 0 ? ((2 * 5 + 2) << 4) | (1 << 2) | 1 : 500 + 3 * 3 + 2;
        }
        granule.preflag = !intensityChannel && granule.scalefacCompress >= 500;
        FillScalefactors(granule, LsfScalefactorWidths(granule, intensityChannel), index, intensityChannel);
    }
    FillSpectrum(granule, index + channel, intensityChannel);
    return granule;
}

void PutPairValue(BitWriter& out, const int value, const bool isFifteen, const int linbits, const int magnitude)
{
    if (linbits > 0 && isFifteen) {
        out.Put(static_cast<unsigned>(magnitude - 15), linbits);
    }
    if (value != 0) {
        out.Put(value < 0 ? 1u : 0u, 1);
    }
}

bool WriteMainData(const Granule& granule, BitWriter& out, std::string& error)
{
    for (const auto& [value, width] : granule.scalefactors) {
        out.Put(static_cast<unsigned>(value), width);
    }
    const MpegHuffmanCodes& codes = kMpegHuffmanCodes[granule.table];
    for (int pair = 0; pair < granule.bigValues; ++pair) {
        const int x = granule.values[static_cast<std::size_t>(2 * pair)];
        const int y = granule.values[static_cast<std::size_t>(2 * pair + 1)];
        const int ax = std::abs(x);
        const int ay = std::abs(y);
        const int cx = codes.linbits > 0 ? std::min(ax, 15) : ax;
        const int cy = codes.linbits > 0 ? std::min(ay, 15) : ay;
        if (cx >= codes.size || cy >= codes.size) {
            error = "a value outside table " + std::to_string(granule.table);
            return false;
        }
        const int entry = cx * codes.size + cy;
        out.Put(codes.codes[entry], codes.lengths[entry]);
        PutPairValue(out, x, cx == 15, codes.linbits, ax);
        PutPairValue(out, y, cy == 15, codes.linbits, ay);
    }
    for (int quad = 0; quad < granule.count1Quads; ++quad) {
        const int first = 2 * granule.bigValues + 4 * quad;
        int pattern = 0;
        for (int k = 0; k < 4; ++k) {
            pattern = pattern << 1 | (granule.values[static_cast<std::size_t>(first + k)] != 0 ? 1 : 0);
        }
        if (granule.count1Table == 0) {
            out.Put(kMpegCount1Codes[pattern], kMpegCount1Lengths[pattern]);
        } else {
            out.Put(static_cast<unsigned>(15 - pattern), 4);
        }
        for (int k = 0; k < 4; ++k) {
            const int value = granule.values[static_cast<std::size_t>(first + k)];
            if (value != 0) {
                out.Put(value < 0 ? 1u : 0u, 1);
            }
        }
    }
    return true;
}

void WriteSideInfo(const Format& format, const Granule& granule, const long mainBits, BitWriter& out)
{
    out.Put(static_cast<unsigned>(mainBits), 12);
    out.Put(static_cast<unsigned>(granule.bigValues), 9);
    out.Put(static_cast<unsigned>(granule.globalGain), 8);
    out.Put(static_cast<unsigned>(granule.scalefacCompress), format.version == Version::Mpeg1 ? 4 : 9);
    const bool switched = granule.blockType != 0;
    out.Put(switched ? 1u : 0u, 1);
    // One table for every region: the region boundaries cannot change how the values read.
    if (switched) {
        out.Put(static_cast<unsigned>(granule.blockType), 2);
        out.Put(granule.mixed ? 1u : 0u, 1);
        out.Put(static_cast<unsigned>(granule.table), 5);
        out.Put(static_cast<unsigned>(granule.table), 5);
        for (const int gain : granule.subblockGain) {
            out.Put(static_cast<unsigned>(gain), 3);
        }
    } else {
        for (int region = 0; region < 3; ++region) {
            out.Put(static_cast<unsigned>(granule.table), 5);
        }
        out.Put(7, 4);
        out.Put(6, 3);
    }
    if (format.version == Version::Mpeg1) {
        out.Put(granule.preflag ? 1u : 0u, 1);
    }
    out.Put(granule.scalefacScale ? 1u : 0u, 1);
    out.Put(static_cast<unsigned>(granule.count1Table), 1);
}

void WriteHeader(const Format& format, BitWriter& out)
{
    out.Put(0x7FF, 11);
    out.Put(format.version == Version::Mpeg1 ? 3u : (format.version == Version::Mpeg2 ? 2u : 0u), 2);
    out.Put(1, 2);  // layer III
    out.Put(1, 1);  // no CRC
    out.Put(static_cast<unsigned>(format.bitrateIndex), 4);
    out.Put(static_cast<unsigned>(format.rateIndex), 2);
    out.Put(0, 1);  // no padding
    out.Put(0, 1);
    const bool joint = format.midSide || format.intensity;
    out.Put(format.channels == 1 ? 3u : (joint ? 1u : 0u), 2);
    out.Put((format.midSide ? 2u : 0u) | (format.intensity ? 1u : 0u), 2);
    out.Put(0, 1);
    out.Put(1, 1);
    out.Put(0, 2);
}

bool WriteFrame(const Format& format, const int frame, std::vector<unsigned char>& stream, std::string& error)
{
    BitWriter side;
    BitWriter main;
    const bool mpeg1 = format.version == Version::Mpeg1;
    side.Put(0, mpeg1 ? 9 : 8);  // main_data_begin: no reservoir
    side.Put(0, mpeg1 ? (format.channels == 1 ? 5 : 3) : format.channels);
    if (mpeg1) {
        side.Put(0, 4 * format.channels);  // no scalefactor sharing
    }
    for (int gr = 0; gr < format.Granules(); ++gr) {
        for (int ch = 0; ch < format.channels; ++ch) {
            const Granule granule = MakeGranule(format, frame * format.Granules() + gr, ch);
            BitWriter data;
            if (!WriteMainData(granule, data, error)) {
                return false;
            }
            if (data.bitCount > 4095) {
                error = "a granule needs more than 4095 bits";
                return false;
            }
            WriteSideInfo(format, granule, data.bitCount, side);
            main.Append(data);
        }
    }
    BitWriter out;
    WriteHeader(format, out);
    out.Append(side);
    out.Append(main);
    const long frameBits = 8L * format.FrameBytes();
    if (out.bitCount > frameBits) {
        error = "frame " + std::to_string(frame) + " needs " + std::to_string(out.bitCount) + " bits of " +
                std::to_string(frameBits);
        return false;
    }
    while (out.bitCount < frameBits) {
        out.Put(0, 1);
    }
    stream.insert(stream.end(), out.bytes.begin(), out.bytes.end());
    return true;
}

// The stream read back through the engine: its format and every frame's samples.
bool ReadBack(const char* path, const Format& format, const int frames, std::string& error)
{
    FilePipe file;
    if (file.Open(path, false) != 0) {
        error = std::string("cannot read back ") + path;
        return false;
    }
    MpegAudioPipe decoder;
    i32 rate = 0;
    bool stereo = false;
    if (decoder.Open(&file, &rate, &stereo, 1, 0, 0) != 0) {
        error = "the engine's decoder finds no stream in what was written";
        return false;
    }
    if (rate != format.rate || (stereo ? 2 : 1) != format.channels) {
        error = "the engine's decoder reads another rate or channel count";
        return false;
    }
    std::vector<u8> buffer(1 << 16);
    u64 bytes = 0;
    for (u32 got = decoder.Read(buffer.data(), static_cast<u32>(buffer.size())); got != 0;
         got = decoder.Read(buffer.data(), static_cast<u32>(buffer.size()))) {
        bytes += got;
    }
    const u64 samplesPerFrame = format.version == Version::Mpeg1 ? 1152 : 576;
    const u64 expected = samplesPerFrame * static_cast<u64>(format.channels) * 2 * static_cast<u64>(frames);
    if (bytes != expected) {
        error = "the engine's decoder gives " + std::to_string(bytes) + " bytes of samples, not " +
                std::to_string(expected);
        return false;
    }
    return true;
}

// A stream behind a head read back as the game opens a sound file: every frame from the first.
bool ReadBackAsSound(const char* path, const Format& format, const int frames, std::string& error)
{
    MpegLocator locator;
    if (locator.Open(path, false) != kAudioOk) {
        error = "the engine finds no sound in what was written";
        return false;
    }
    if (locator.GetRate() != format.rate || locator.GetChannels() != format.channels) {
        error = "the engine reads another rate or channel count behind the head";
        return false;
    }
    std::vector<u8> buffer(1 << 16);
    u64 bytes = 0;
    for (u32 got = locator.Decoder().Read(buffer.data(), static_cast<u32>(buffer.size())); got != 0;
         got = locator.Decoder().Read(buffer.data(), static_cast<u32>(buffer.size()))) {
        bytes += got;
    }
    const u64 expected = 1152ull * static_cast<u64>(format.channels) * 2 * static_cast<u64>(frames);
    if (bytes != expected) {
        error = "the engine gives " + std::to_string(bytes) + " bytes of samples behind the head, not " +
                std::to_string(expected);
        return false;
    }
    return true;
}

// The tag and the junk asked for, in that order; false when they are asked wrongly.
bool MakeHead(const Options& options, const Format& format, sound_heads::Bytes& head)
{
    const bool wrapped = options.tagBytes != 0 || !options.junk.empty();
    if (!wrapped) {
        return !options.footer;
    }
    if (format.version != Version::Mpeg1) {
        return false;
    }
    if (options.tagBytes != 0) {
        head = sound_heads::CoverTag(static_cast<std::size_t>(options.tagBytes), options.footer);
    } else if (options.footer) {
        return false;
    }
    if (options.junk == "false") {
        const sound_heads::Bytes junk = sound_heads::FalseSyncHead();
        head.insert(head.end(), junk.begin(), junk.end());
    } else if (!options.junk.empty()) {
        const long bytes = std::atol(options.junk.c_str());
        if (bytes <= 0 || bytes > (16L << 20)) {
            return false;
        }
        const sound_heads::Bytes junk = sound_heads::RandomHead(static_cast<std::size_t>(bytes));
        head.insert(head.end(), junk.begin(), junk.end());
    }
    return true;
}

bool ParseOptions(const int argc, char** argv, Options& options)
{
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const char* value = argv[++i];
        if (name == "--rate") {
            options.rate = std::atoi(value);
        } else if (name == "--mode") {
            options.mode = value;
        } else if (name == "--frames") {
            options.frames = std::atoi(value);
        } else if (name == "--mixed") {
            options.mixed = std::strcmp(value, "yes") == 0;
            if (!options.mixed && std::strcmp(value, "no") != 0) {
                return false;
            }
        } else if (name == "--tag") {
            options.tagBytes = std::atol(value);
            if (options.tagBytes < static_cast<long>(sound_heads::kSmallestTagBody) || options.tagBytes > (64L << 20)) {
                return false;
            }
        } else if (name == "--footer") {
            options.footer = std::strcmp(value, "yes") == 0;
            if (!options.footer && std::strcmp(value, "no") != 0) {
                return false;
            }
        } else if (name == "--junk") {
            options.junk = value;
        } else if (name == "--bitrates") {
            if (!ParseBitrates(value, options.bitrates)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return options.frames > 0 && options.frames <= 10000;
}

constexpr const char* kUsage = "usage: mp3gen OUTPUT [--rate HZ] [--mode stereo|ms|is|msis|mono] [--frames 1..10000] "
                               "[--mixed yes|no] [--tag 8192..67108864] [--footer yes|no] [--junk false|1..16777216] "
                               "[--bitrates KBPS[,KBPS...]]";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s\n", kUsage);
        return 0;
    }
    Options options;
    // An output named like an option is a mistaken command line, not a file to write.
    if (argc < 2 || argv[1][0] == '-' || !ParseOptions(argc, argv, options)) {
        return Fail(kUsage);
    }
    Format format;
    if (!ChooseFormat(options, format)) {
        return Fail("no layer III format at that rate and mode");
    }
    if (!ScheduleFits(options, format)) {
        return Fail("a bitrate that layer III does not have at that rate");
    }
    std::vector<unsigned char> stream;
    if (!MakeHead(options, format, stream)) {
        return Fail("a tag or junk goes only before an MPEG-1 stream, a footer only with a tag");
    }
    const bool wrapped = !stream.empty();
    std::string error;
    for (int frame = 0; frame < options.frames; ++frame) {
        SetFrameBitrate(options, frame, format);
        if (!WriteFrame(format, frame, stream, error)) {
            return Fail(error);
        }
    }
    {
        std::ofstream out(argv[1], std::ios::binary);
        out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        if (!out) {
            return Fail(std::string("cannot write ") + argv[1]);
        }
    }
    const bool readBack = wrapped ? ReadBackAsSound(argv[1], format, options.frames, error)
                                  : ReadBack(argv[1], format, options.frames, error);
    if (!readBack) {
        return Fail(error);
    }
    return 0;
}
