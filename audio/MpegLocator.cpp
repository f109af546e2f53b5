#include "audio/MpegLocator.h"

#include "audio/mpeg/MpegAudioDecoder.h"
#include "audio/mpeg/MpegAudioPipe.h"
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
constexpr u32 kSyncBlockBytes = 16384;
// Room behind a block for a candidate frame, its whole length and the next header: the longest
// frame the scan accepts is layer III at 320 kbit/s and 32000 Hz, 1441 bytes.
constexpr u32 kFrameViewBytes = 2048;
constexpr u32 kHeaderBytes = 4;
constexpr u32 kId3HeaderBytes = 10;
constexpr u8 kId3FooterFlag = 0x10;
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
        : pipe(source), windowStart(source.Control(0, nullptr, 0)),
          searchEnd(windowStart + kFrameSyncSearchBytes), readEnd(searchEnd + kFrameViewBytes)
    {
    }

    i32 Find()
    {
        for (;;) {
            if (Hold(2) < 2) {
                return -1;
            }
            const u8* const from = window.data() + at;
            const void* const ff = std::memchr(from, 0xFF, held - 1 - at);
            // The last byte held may begin a pair with the next block.
            at = ff != nullptr ? static_cast<u32>(static_cast<const u8*>(ff) - window.data()) : held - 1;
            if (Offset() >= searchEnd) {
                return -1;
            }
            if (ff == nullptr) {
                continue;
            }
            if (IsSyncSecondByte(window[at + 1]) && IsFirstFrame()) {
                return static_cast<i32>(Offset());
            }
            ++at;
        }
    }

private:
    i64 Offset() const { return windowStart + at; }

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
    // of a later frame of its stream.
    bool IsFirstFrame()
    {
        MpegHeader first;
        if (Hold(kHeaderBytes) < kHeaderBytes || !first.Parse(window.data() + at)) {
            return false;
        }
        const u32 length = first.FrameBytes();
        const u32 inView = Hold(length + kHeaderBytes);
        if (inView == length) {
            return true;
        }
        MpegHeader next;
        return inView == length + kHeaderBytes && next.Parse(window.data() + at + length) && next.Continues(first);
    }

    DataPipe& pipe;
    std::array<u8, kSyncBlockBytes + kFrameViewBytes> window;
    i64 windowStart;
    const i64 searchEnd;
    const i64 readEnd;
    u32 at = 0;
    u32 held = 0;
    bool ended = false;
};

} // namespace

i32 FindFirstFrame(DataPipe& pipe)
{
    const i64 tag = Id3TagBytes(pipe);
    if (tag != 0) {
        const i64 end = pipe.Control(0, nullptr, 0) + tag;
        if (pipe.Seek(static_cast<i32>(std::min<i64>(end, INT32_MAX))) != end) {
            return -1;
        }
    }
    return FirstFrameScan(pipe).Find();
}

MpegLocator::MpegLocator() = default;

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

AudioError MpegLocator::Open(const char* path, const bool fromArchive)
{
    Close();
    filePipe = std::make_unique<FilePipe>();
    if (path == nullptr || filePipe->Open(path, fromArchive) != 0) {
        Close();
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
        return kAudioBadFileFormat;
    }
    return Locate();
}

AudioError MpegLocator::Locate()
{
    rangePipe = std::make_unique<RangePipe>();
    char magic[4] = {};
    const bool riff = filePipe->Peek(magic, 4) == 4 && std::memcmp(magic, "RIFF", 4) == 0;
    DataPipe* source = riff ? SourceOfRiff() : SourceAtFirstFrame();
    if (source == nullptr || !OpenDecoder(*source)) {
        Close();
        return kAudioBadFileFormat;
    }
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
            return nullptr;
        }
        const u32 declared = filePipe->ReadU32();
        const i32 size = static_cast<i32>(std::min<u32>(declared, static_cast<u32>(BytesRemaining(*filePipe))));
        if (std::memcmp(id, "data", 4) == 0) {
            const i32 start = filePipe->Control(0, nullptr, 0);
            return rangePipe->Open(filePipe.get(), start, size) == 0 ? rangePipe.get() : nullptr;
        }
        filePipe->SeekRelative(size);
    }
    return nullptr;
}

// The stream from its first frame to the end of the file: a decoder seeking back to its start,
// as a loop does, reads none of what lies before.
DataPipe* MpegLocator::SourceAtFirstFrame()
{
    if ((filePipe->GetFlags() & kPipeSeekable) == 0) {
        return filePipe.get();
    }
    filePipe->Seek(0);
    const i32 first = FindFirstFrame(*filePipe);
    if (first < 0) {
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
    if (decoder->Open(&source, &decodedRate, &decodedStereo, 1, 0, 0) != 0 || decodedRate <= 0) {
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
