#pragma once

#include "audio/AudioError.h"
#include "audio/mpeg/MpegSynthesis.h"
#include "platform/Types.h"

#include <memory>

class DataPipe;
class FilePipe;
class RangePipe;
class MpegAudioPipe;
class Stream;

// Why a sound file gave no MPEG audio.
enum class MpegLocateFailure : u8 {
    kNone,
    kNotOpened,
    kNoDataChunk,
    kNoFrameInBound,
    kNoMpegAudio,
    kFreeBitrate,
};

// The reason as words that follow a file's name in a message.
const char* MpegLocateFailureText(MpegLocateFailure failure);

// Finds the MPEG audio of a sound file (the body of a RIFF "data" chunk, else the stream from its
// first frame on) and opens the decoder on it: output at the source's rate and channel count.
class MpegLocator {
public:
    // The decoder's samples: 16-bit as a sound plays them, or 32-bit floats.
    explicit MpegLocator(MpegSampleFormat format = kMpeg16Bit);
    MpegLocator(const MpegLocator&) = delete;
    MpegLocator& operator=(const MpegLocator&) = delete;
    ~MpegLocator();

    // 11 when the file does not open or holds no decodable MPEG audio; the locator is closed then.
    AudioError Open(const char* path, bool fromArchive);
    // The stream stays the caller's.
    AudioError OpenStream(Stream& stream);
    // Decoder, range and file, in that order.
    void Close();
    // Why the last open failed; kNone after one that succeeded.
    MpegLocateFailure Failure() const { return failure; }

    bool IsOpen() const { return decoder != nullptr; }
    // The decoder's output; only while open.
    DataPipe& Decoder();
    i32 GetRate() const { return rate; }
    bool IsStereo() const { return stereo; }
    i32 GetChannels() const { return stereo ? 2 : 1; }
    // The most decoded bytes the file's bytes can give; only while open.
    i64 MostDecodedBytes() const;
    // The decoded bytes of the frames that follow each other from the first (CountChainedFrames),
    // counted until they give more than enough: never more than the decoder gives. Reads the file
    // but decodes nothing; only while open.
    i64 LeastDecodedBytes(i64 enough);

private:
    AudioError Locate();
    DataPipe* SourceOfRiff();
    void PassPadByte();
    DataPipe* SourceAtFirstFrame();
    bool OpenDecoder(DataPipe& source);

    std::unique_ptr<FilePipe> filePipe;
    std::unique_ptr<RangePipe> rangePipe;
    std::unique_ptr<MpegAudioPipe> decoder;
    // The pipe the decoder reads.
    DataPipe* decoderSource = nullptr;
    MpegSampleFormat format;
    MpegLocateFailure failure = MpegLocateFailure::kNone;
    i32 rate = 0;
    bool stereo = false;
};

// How far past the start of a file, or past the ID3v2 tag it begins with, its first frame is
// looked for. No sound starts a mebibyte in; a file that holds no frame is given up after reading
// that much, whatever its size. A tag is skipped unread, whatever its size.
inline constexpr i32 kFrameSyncSearchBytes = 1 << 20;

// What a search that found no first frame came upon.
struct FirstFrameMiss {
    // The search stopped at the bound rather than at the data's end.
    bool boundReached = false;
    // A stream of free bitrate (bitrate index 0, which the decoder does not take) begins in the bytes
    // searched: three of its frames, each where the one before it ends.
    bool freeBitrate = false;
};

// From the pipe's position, past an ID3v2 tag that begins there and ends within the data: the
// offset of the first 0xFF followed by 0xFB, 0xFA or 0xF7 (MPEG-1 layer III and the MPEG-2 layer I
// form) whose four bytes are a header the decoder accepts and whose frame ends where the data end
// or where the header of a later frame of the same stream begins. Where no such frame begins among
// the next kFrameSyncSearchBytes bytes, the first header of any version and layer that the decoder
// accepts whose frame ends so, or where the tags at the data's end begin (ID3v1, APEv2). -1 when
// none begins there either; miss, when given, tells what the search came upon. Reads in blocks.
i32 FindFirstFrame(DataPipe& pipe, FirstFrameMiss* miss = nullptr);

// Whether a stream of free bitrate begins at the pipe's position, as FirstFrameMiss tells of one.
// The pipe is put back where it stood.
bool FreeBitrateStreamBegins(DataPipe& pipe);
