#include "audio/MpegLocator.h"

#include "audio/mpeg/MpegAudioPipe.h"
#include "audio/pipe/FilePipe.h"
#include "audio/pipe/RangePipe.h"

#include <algorithm>
#include <array>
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

} // namespace

i32 FindFrameSync(DataPipe& pipe)
{
    const i32 start = pipe.Control(0, nullptr, 0);
    std::array<u8, kSyncBlockBytes> block;
    // The pair's first byte lies within the bound, its second may be the byte after it.
    const u32 searched = static_cast<u32>(kFrameSyncSearchBytes) + 1;
    bool afterFF = false;
    for (u32 scanned = 0; scanned < searched;) {
        const u32 wanted = std::min<u32>(kSyncBlockBytes, searched - scanned);
        const u32 got = pipe.Read(block.data(), wanted);
        for (u32 i = 0; i < got; ++i) {
            if (afterFF && IsSyncSecondByte(block[i])) {
                return start + static_cast<i32>(scanned + i) - 1;
            }
            // The second byte may itself start a sync.
            afterFF = block[i] == 0xFF;
        }
        scanned += got;
        if (got < wanted) {
            break;
        }
    }
    return -1;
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
    DataPipe* source = riff ? SourceOfRiff() : SourceAtSync();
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

DataPipe* MpegLocator::SourceAtSync()
{
    if ((filePipe->GetFlags() & kPipeSeekable) == 0) {
        return filePipe.get();
    }
    filePipe->Seek(0);
    const i32 sync = FindFrameSync(*filePipe);
    if (sync < 0) {
        return nullptr;
    }
    const i32 length = filePipe->Control(kControlLength, nullptr, 0);
    if (rangePipe->Open(filePipe.get(), 0, length) != 0) {
        return nullptr;
    }
    rangePipe->Seek(sync);
    return rangePipe.get();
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
