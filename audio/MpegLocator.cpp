#include "audio/MpegLocator.h"

#include "audio/mpeg/MpegAudioDecoder.h"
#include "audio/mpeg/MpegAudioPipe.h"
#include "audio/mpeg/MpegFrameChain.h"
#include "audio/mpeg/MpegHeader.h"
#include "audio/pipe/FilePipe.h"
#include "audio/pipe/RangePipe.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr i32 kControlLength = 4;
constexpr i32 kControlVolume = 0x1000;
constexpr i32 kControlMatrix = 0x1001;
constexpr i32 kControlLineEqualiser = 0x1003;
constexpr i32 kRiffHeaderBytes = 12;
// A RIFF file's "data" chunk comes among its first chunks; a file of many small chunks is given up.
constexpr i32 kMostRiffChunks = 256;
constexpr u32 kRiffChunkHeaderBytes = 8;
constexpr u32 kSyncBlockBytes = 16384;
// Room behind a block for a candidate frame, its whole length and the next header: the longest
// frame the scan accepts is MPEG-1 layer II at 384 kbit/s and 32000 Hz, 1729 bytes.
constexpr u32 kFrameViewBytes = 2048;
constexpr u32 kHeaderBytes = 4;
// The span of a frame of free bitrate: 640 kbit/s, the most encoders write, at 8000 Hz is 5760
// bytes; a frame shorter than 16 bytes holds no audio.
constexpr u32 kShortestFreeFrameBytes = 16;
constexpr u32 kLongestFreeFrameBytes = 6144;
constexpr u32 kId3HeaderBytes = 10;
constexpr u8 kId3FooterFlag = 0x10;
constexpr i64 kId3v1Bytes = 128;
constexpr i64 kApeFooterBytes = 32;
constexpr u32 kApeHasHeader = 0x80000000u;
constexpr u32 kEqualiserLines = 576;

const std::array<f32, 9> kNeutralMatrix = {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 1.0f};

std::array<f32, kEqualiserLines> FlatEqualiser()
{
    std::array<f32, kEqualiserLines> gains{};
    gains.fill(1.0f);
    return gains;
}

bool IsSyncSecondByte(const u8 value)
{
    return value == 0xFB || value == 0xFA || value == 0xF7;
}

i32 BytesRemaining(DataPipe& pipe)
{
    const i32 length = pipe.Control(kControlLength, nullptr, 0);
    const i32 position = pipe.Control(0, nullptr, 0);
    return std::max(length - position, 0);
}

u32 LittleEndian32(const u8* const bytes)
{
    return static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) | (static_cast<u32>(bytes[2]) << 16) |
           (static_cast<u32>(bytes[3]) << 24);
}

bool ReadAt(DataPipe& pipe, const i64 offset, u8* const bytes, const u32 count)
{
    return pipe.Seek(static_cast<i32>(offset)) == offset && pipe.Read(bytes, count) == count;
}

// Where the tags that writers append to the audio begin, the data's end when there are none: an
// ID3v1 tag ("TAG", the last 128 bytes) and, before it, an APEv2 tag found by its footer
// ("APETAGEX", then the size of its items and footer, and flags telling whether a header precedes
// them). Nothing before from is taken for a tag. The pipe is put back where it stood.
i64 TrailingTagsStart(DataPipe& pipe, const i64 from)
{
    const i32 back = pipe.Control(kPipeGetPosition, nullptr, 0);
    i64 end = pipe.Control(kPipeGetLength, nullptr, 0);
    u8 id3v1[3] = {};
    if (end - from >= kId3v1Bytes && ReadAt(pipe, end - kId3v1Bytes, id3v1, 3) &&
        std::memcmp(id3v1, "TAG", 3) == 0) {
        end -= kId3v1Bytes;
    }
    u8 footer[kApeFooterBytes] = {};
    if (end - from >= kApeFooterBytes && ReadAt(pipe, end - kApeFooterBytes, footer, kApeFooterBytes) &&
        std::memcmp(footer, "APETAGEX", 8) == 0) {
        const i64 size = LittleEndian32(footer + 12);
        const i64 tag = size + ((LittleEndian32(footer + 20) & kApeHasHeader) != 0 ? kApeFooterBytes : 0);
        if (size >= kApeFooterBytes && tag <= end - from) {
            end -= tag;
        }
    }
    pipe.Seek(back);
    return end;
}

// How the chunk whose header stands at bytes would be taken after an odd-sized chunk: 2 for a
// "data" chunk, 1 for an id of printable characters whose size fits in the bytes after the
// header (remaining), else 0.
i32 RiffChunkRank(const u8* const bytes, const i64 remaining)
{
    if (std::memcmp(bytes, "data", 4) == 0) {
        return 2;
    }
    const bool printable = std::all_of(bytes, bytes + 4, [](const u8 c) { return c >= 0x20 && c <= 0x7E; });
    return printable && LittleEndian32(bytes + 4) <= remaining ? 1 : 0;
}

// The bytes of the ID3v2 tag at the pipe's position, header and footer included: "ID3", the
// version, the flags and a syncsafe size of the rest. 0 when no tag begins there.
i64 Id3TagBytes(DataPipe& pipe)
{
    u8 header[kId3HeaderBytes] = {};
    if (pipe.Peek(header, kId3HeaderBytes) != kId3HeaderBytes || std::memcmp(header, "ID3", 3) != 0 ||
        header[3] == 0xFF || header[4] == 0xFF) {
        return 0;
    }
    i64 size = 0;
    for (u32 i = 6; i < kId3HeaderBytes; ++i) {
        if ((header[i] & 0x80) != 0) {
            return 0;
        }
        size = (size << 7) | header[i];
    }
    const i64 footer = (header[5] & kId3FooterFlag) != 0 ? kId3HeaderBytes : 0;
    return kId3HeaderBytes + size + footer;
}

// Reads a pipe forwards in blocks for the first frame, keeping a candidate frame and the header
// after it in view.
class FirstFrameScan {
public:
    explicit FirstFrameScan(DataPipe& source)
        : pipe(source), windowStart(source.Control(0, nullptr, 0)), scanStart(windowStart),
          searchEnd(windowStart + kFrameSyncSearchBytes), readEnd(searchEnd + kFrameViewBytes)
    {
    }

    // The first frame the three second bytes find, else the first of any kind.
    i32 Find()
    {
        i64 anyKind = -1;
        for (; NextFF(); ++at) {
            if (window[at + 1] >= 0xE0 && !miss.freeBitrate && ConfirmFreeBitrate()) {
                miss.freeBitrate = true;
            }
            const bool named = IsSyncSecondByte(window[at + 1]);
            if ((named || anyKind < 0) && window[at + 1] >= 0xE0) {
                const Confirmation confirmation = Confirm();
                if (named && confirmation == Confirmation::kByStream) {
                    return static_cast<i32>(Offset());
                }
                if (anyKind < 0 && confirmation != Confirmation::kNone) {
                    anyKind = Offset();
                }
            }
        }
        return static_cast<i32>(anyKind);
    }

    // Whether three frames of free bitrate of one stream follow each other from the scan's start.
    bool FreeBitrateStreamHere() { return ConfirmFreeBitrate(); }

    const FirstFrameMiss& Miss() const { return miss; }

private:
    enum class Confirmation { kNone, kByStream, kByTrailingTag };

    i64 Offset() const { return windowStart + at; }

    // Moves the scan to the next 0xFF before the bound with a byte after it in view; false at the
    // data's end or at the bound.
    bool NextFF()
    {
        for (;;) {
            if (Hold(2) < 2) {
                return false;
            }
            const u8* const from = window.data() + at;
            const void* const ff = std::memchr(from, 0xFF, held - 1 - at);
            // The last byte held may begin a pair with the next block.
            at = ff != nullptr ? static_cast<u32>(static_cast<const u8*>(ff) - window.data()) : held - 1;
            if (Offset() >= searchEnd) {
                miss.boundReached = true;
                return false;
            }
            if (ff != nullptr) {
                return true;
            }
        }
    }

    // The bytes in view from the scan position, at most count: fewer only where the data end.
    u32 Hold(const u32 count)
    {
        while (held - at < count && !ended) {
            std::memmove(window.data(), window.data() + at, held - at);
            windowStart += at;
            held -= at;
            at = 0;
            const i64 allowed = std::max<i64>(0, readEnd - (windowStart + held));
            const u32 wanted = static_cast<u32>(std::min<i64>(window.size() - held, allowed));
            const u32 got = wanted != 0 ? pipe.Read(window.data() + held, wanted) : 0;
            held += got;
            ended = got == 0;
        }
        return std::min(count, held - at);
    }

    // A header the decoder accepts whose frame ends at the end of the data or before the header
    // of a later frame of its stream; or, failing those, where the trailing tags begin.
    Confirmation Confirm()
    {
        MpegHeader first;
        if (Hold(kHeaderBytes) < kHeaderBytes || !first.Parse(window.data() + at)) {
            return Confirmation::kNone;
        }
        const u32 length = first.FrameBytes();
        const u32 inView = Hold(length + kHeaderBytes);
        if (inView == length) {
            return Confirmation::kByStream;
        }
        MpegHeader next;
        if (inView == length + kHeaderBytes && next.Parse(window.data() + at + length) && next.Continues(first)) {
            return Confirmation::kByStream;
        }
        return inView >= length && Offset() + length == TagsStart() ? Confirmation::kByTrailingTag
                                                                    : Confirmation::kNone;
    }

    // A header of free bitrate, the next header of its stream where its frame may end, and a third
    // one a frame of that length on, the lengths apart by the padding slots alone.
    bool ConfirmFreeBitrate()
    {
        MpegHeader first;
        if (Hold(kHeaderBytes) < kHeaderBytes || !first.ParseFreeBitrate(window.data() + at)) {
            return false;
        }
        const u32 slot = first.layer == kLayer1 ? 4 : 1;
        const u32 inView = Hold(2 * kLongestFreeFrameBytes + kHeaderBytes);
        const u8* const bytes = window.data() + at;
        const auto headerAt = [&](const u32 offset, MpegHeader& header) {
            return offset + kHeaderBytes <= inView && header.ParseFreeBitrate(bytes + offset) &&
                   header.Continues(first);
        };
        const u32 end = std::min(kLongestFreeFrameBytes, inView - kHeaderBytes) + 1;
        MpegHeader next;
        u32 second = kHeaderBytes;
        for (; second < end; ++second) {
            const void* const ff = std::memchr(bytes + second, 0xFF, end - second);
            if (ff == nullptr) {
                return false;
            }
            second = static_cast<u32>(static_cast<const u8*>(ff) - bytes);
            if (headerAt(second, next)) {
                break;
            }
        }
        MpegHeader third;
        const u32 unpadded = second - (first.padding ? slot : 0);
        return second < end && second >= kShortestFreeFrameBytes &&
               headerAt(second + unpadded + (next.padding ? slot : 0), third);
    }

    // Looked up once, when a frame first needs it: the read goes on where it stood.
    i64 TagsStart()
    {
        if (tagsStart < 0) {
            tagsStart = (pipe.GetFlags() & kPipeSeekable) != 0 ? TrailingTagsStart(pipe, scanStart) : INT64_MAX;
        }
        return tagsStart;
    }

    DataPipe& pipe;
    std::array<u8, kSyncBlockBytes + kFrameViewBytes> window;
    i64 windowStart;
    const i64 scanStart;
    const i64 searchEnd;
    const i64 readEnd;
    i64 tagsStart = -1;
    u32 at = 0;
    u32 held = 0;
    bool ended = false;
    FirstFrameMiss miss;
};

} // namespace

const char* MpegLocateFailureText(const MpegLocateFailure failure)
{
    switch (failure) {
    case MpegLocateFailure::kNone:
        return "it holds MPEG audio";
    case MpegLocateFailure::kNotOpened:
        return "the file cannot be opened";
    case MpegLocateFailure::kNoDataChunk:
        return "the RIFF file has no \"data\" chunk";
    case MpegLocateFailure::kNoFrameInBound:
        return "no MPEG audio frame begins in its first mebibyte (past an ID3v2 tag)";
    case MpegLocateFailure::kNoMpegAudio:
        return "its bytes are no MPEG audio";
    case MpegLocateFailure::kFreeBitrate:
        return "it is MPEG audio of a free bitrate, which the game does not play";
    }
    return "";
}

i32 FindFirstFrame(DataPipe& pipe, FirstFrameMiss* const miss)
{
    const i64 tag = Id3TagBytes(pipe);
    // A tag whose size runs past the data is passed over as no tag.
    if (tag != 0 && tag <= BytesRemaining(pipe)) {
        const i64 end = pipe.Control(0, nullptr, 0) + tag;
        if (pipe.Seek(static_cast<i32>(end)) != end) {
            return -1;
        }
    }
    FirstFrameScan scan(pipe);
    const i32 first = scan.Find();
    if (miss != nullptr) {
        *miss = scan.Miss();
    }
    return first;
}

bool FreeBitrateStreamBegins(DataPipe& pipe)
{
    const i32 back = pipe.Control(kPipeGetPosition, nullptr, 0);
    FirstFrameScan scan(pipe);
    const bool begins = scan.FreeBitrateStreamHere();
    pipe.Seek(back);
    return begins;
}

MpegLocator::MpegLocator(const MpegSampleFormat sampleFormat) : format(sampleFormat)
{
}

MpegLocator::~MpegLocator()
{
    Close();
}

void MpegLocator::Close()
{
    if (decoder) {
        decoder->Close();
        decoder.reset();
    }
    if (rangePipe) {
        rangePipe->Close();
        rangePipe.reset();
    }
    if (filePipe) {
        filePipe->Close();
        filePipe.reset();
    }
    decoderSource = nullptr;
    rate = 0;
    stereo = false;
}

DataPipe& MpegLocator::Decoder()
{
    return *decoder;
}

i64 MpegLocator::MostDecodedBytes() const
{
    return decoder->Decoder()->MostOutputBytes();
}

i64 MpegLocator::LeastDecodedBytes(const i64 enough)
{
    const i64 frameBytes = decoder->Decoder()->FrameBytes();
    return CountChainedFrames(*decoderSource, enough / frameBytes + 1) * frameBytes;
}

AudioError MpegLocator::Open(const char* path, const bool fromArchive)
{
    Close();
    filePipe = std::make_unique<FilePipe>();
    if (path == nullptr || filePipe->Open(path, fromArchive) != 0) {
        Close();
        failure = MpegLocateFailure::kNotOpened;
        return kAudioBadFileFormat;
    }
    return Locate();
}

AudioError MpegLocator::OpenStream(Stream& stream)
{
    Close();
    filePipe = std::make_unique<FilePipe>();
    if (filePipe->OpenStream(&stream) != 0) {
        Close();
        failure = MpegLocateFailure::kNotOpened;
        return kAudioBadFileFormat;
    }
    return Locate();
}

AudioError MpegLocator::Locate()
{
    rangePipe = std::make_unique<RangePipe>();
    failure = MpegLocateFailure::kNoMpegAudio;
    char magic[4] = {};
    const bool riff = filePipe->Peek(magic, 4) == 4 && std::memcmp(magic, "RIFF", 4) == 0;
    DataPipe* source = riff ? SourceOfRiff() : SourceAtFirstFrame();
    if (source == nullptr || !OpenDecoder(*source)) {
        // The data of a RIFF file begin with their first frame.
        if (source != nullptr && riff && source->Seek(0) == 0 && FreeBitrateStreamBegins(*source)) {
            failure = MpegLocateFailure::kFreeBitrate;
        }
        Close();
        return kAudioBadFileFormat;
    }
    decoderSource = source;
    failure = MpegLocateFailure::kNone;
    return kAudioOk;
}

// The body of the first "data" chunk among the first kMostRiffChunks; every chunk size is clamped
// to the bytes that remain.
DataPipe* MpegLocator::SourceOfRiff()
{
    filePipe->Read(nullptr, static_cast<u32>(std::min(kRiffHeaderBytes, BytesRemaining(*filePipe))));
    for (i32 chunk = 0; chunk < kMostRiffChunks; ++chunk) {
        char id[4] = {};
        if (filePipe->Read(id, 4) != 4) {
            failure = MpegLocateFailure::kNoDataChunk;
            return nullptr;
        }
        const u32 declared = filePipe->ReadU32();
        const i32 size = static_cast<i32>(std::min<u32>(declared, static_cast<u32>(BytesRemaining(*filePipe))));
        if (std::memcmp(id, "data", 4) == 0) {
            const i32 start = filePipe->Control(0, nullptr, 0);
            return rangePipe->Open(filePipe.get(), start, size) == 0 ? rangePipe.get() : nullptr;
        }
        filePipe->SeekRelative(size);
        if ((declared & 1) != 0) {
            PassPadByte();
        }
    }
    failure = MpegLocateFailure::kNoDataChunk;
    return nullptr;
}

// The pad byte that follows a chunk of odd size. RIFF pads with a zero, and no chunk id begins with
// one; some writers leave the pad out. A byte that is not zero is a pad only where the padded place
// holds a likelier chunk header than the place where the next chunk stands without it.
void MpegLocator::PassPadByte()
{
    u8 bytes[kRiffChunkHeaderBytes + 1] = {};
    const i64 remaining = BytesRemaining(*filePipe);
    const u32 got = filePipe->Peek(bytes, sizeof(bytes));
    const i32 unpadded =
        got >= kRiffChunkHeaderBytes ? RiffChunkRank(bytes, remaining - kRiffChunkHeaderBytes) : 0;
    const i32 padded = got == sizeof(bytes) ? RiffChunkRank(bytes + 1, remaining - sizeof(bytes)) : 0;
    if (bytes[0] == 0 || padded > unpadded) {
        filePipe->SeekRelative(1);
    }
}

// The stream from its first frame to the end of the file: a decoder seeking back to its start,
// as a loop does, reads none of what lies before.
DataPipe* MpegLocator::SourceAtFirstFrame()
{
    if ((filePipe->GetFlags() & kPipeSeekable) == 0) {
        return filePipe.get();
    }
    filePipe->Seek(0);
    FirstFrameMiss miss;
    const i32 first = FindFirstFrame(*filePipe, &miss);
    if (first < 0) {
        failure = miss.freeBitrate    ? MpegLocateFailure::kFreeBitrate
                  : miss.boundReached ? MpegLocateFailure::kNoFrameInBound
                                      : MpegLocateFailure::kNoMpegAudio;
        return nullptr;
    }
    const i32 length = filePipe->Control(kControlLength, nullptr, 0);
    return rangePipe->Open(filePipe.get(), first, length - first) == 0 ? rangePipe.get() : nullptr;
}

bool MpegLocator::OpenDecoder(DataPipe& source)
{
    decoder = std::make_unique<MpegAudioPipe>();
    i32 decodedRate = 0;
    bool decodedStereo = false;
    if (decoder->Open(&source, &decodedRate, &decodedStereo, format, 0, 0) != 0 || decodedRate <= 0) {
        return false;
    }
    rate = decodedRate;
    stereo = decodedStereo;
    std::array<f32, 9> matrix = kNeutralMatrix;
    f32 volume = 1.0f;
    std::array<f32, kEqualiserLines> equaliser = FlatEqualiser();
    decoder->Control(kControlMatrix, matrix.data(), 0);
    decoder->Control(kControlVolume, &volume, 0);
    decoder->Control(kControlLineEqualiser, equaliser.data(), 0);
    u8 first = 0;
    decoder->Peek(&first, 1);
    return true;
}
