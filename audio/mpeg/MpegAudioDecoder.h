#pragma once

#include "audio/mpeg/MpegHeader.h"
#include "audio/mpeg/MpegSynthesis.h"
#include "audio/pipe/DataPipe.h"

#include <array>
#include <cstdint>
#include <cstring>

// Output controls of the decoder's pipe (DataPipe::Control).
enum MpegControl : i32 {
    kMpegSetVolume = 0x1000,        // pointer to one float gain, null = 1
    kMpegSetMatrix = 0x1001,        // pointer to 9 floats, null or the neutral set = off
    kMpegSetEqualiser = 0x1002,     // pointer to 32 subband gains, null or all 1 = off
    kMpegSetLineEqualiser = 0x1003, // pointer to 576 line gains, averaged into 32 subband gains
};

// The framework of the MPEG audio decoders: the frame reader over the source, the synthesis, and
// the output pipe whose reads decode frames on demand and whose seeks re-prime the decoder.
class MpegAudioDecoder : public DataPipe {
public:
    static constexpr u32 kInputCapacity = 16384;
    static constexpr i32 kMaxFrameBytes = 1152 * 2 * 4;
    // The most bytes without a frame that the search for the next frame looks through; a longer
    // gap ends the stream where it begins.
    static constexpr u32 kLongestGap = 1u << 20;

    ~MpegAudioDecoder() override;

    // Decodes the next frame into output (null: only the decoder state advances).
    virtual bool DecodeFrame(u8* output) = 0;
    // Re-primes the decoder after a seek; k = max(0, prerollFrames - target frame).
    virtual void SkipFrames(i32 k) = 0;
    // Accepts the stream (false unless its layer is the decoder's) and sets the length terms.
    virtual bool Init(i32 version, i32 bitrate, i32 rate, bool stereo) = 0;

    // Opens the decoder on source; rate and stereo (each may be null) report the output. False when the source
    // holds no stream this decoder accepts.
    bool Setup(DataPipe* source, i32* rate, bool* stereo, i32 format, i32 downsample, i32 channels);

    i32 Control(i32 code, void* pointer, i32 value) override;

    // The length estimate in frames, from the first frames' average size. The output's length
    // starts at it and grows to what a read delivers past it; reading goes on until no frame decodes.
    i32 FrameCount() const { return frameCount; }
    // The most output the source's bytes can give, every frame at the stream's smallest size; 0 for
    // a sequential source.
    i64 MostOutputBytes() const { return mostOutputBytes; }
    i32 FrameBytes() const { return frameBytes; }
    i32 PrerollFrames() const { return prerollFrames; }
    i32 SlotsPerFrame() const { return slotsPerFrame; }
    i32 SourceRate() const { return sourceRate; }

protected:
    MpegAudioDecoder() = default;

    // Finds the next frame whose header agrees with the stream; the whole frame is then in the
    // input buffer and the bit position stands after the header (and its CRC).
    bool ReadHeader();
    u32 GetBits(u32 count);
    void SkipBits(u32 count) { bitPos += count; }
    // Bits of the frame's payload left after the bit position (negative when it ran past).
    i32 BitsLeftInFrame() const;
    void SkipToFrameEnd();
    const u8* FrameData() const { return input.data(); }
    u32 BitPosition() const { return bitPos; }
    void SetBitPosition(u32 position) { bitPos = position; }
    // Drops everything held in the input buffer (after a seek of the source).
    void ClearInput();

    u32 DoRead(void* buffer, u32 count) override;
    u32 DoPeek(void* buffer, u32 count) override;
    i32 DoSeek(i32 position) override;

    // Length terms set by Init.
    void SetLengthTerms(i32 slotBytes, i32 slotsPerFrame, i32 slotsRemainder, i32 rateForSlots,
                        i32 prerollFrames, i32 samplesPerFrame);

    MpegSynthesis synthesis;
    MpegHeader header;
    i32 layer = 0;
    i32 rateIndex = 0;
    i32 version = 0;
    bool mono = false;
    bool sequential = false;

private:
    static constexpr u32 kInputPadding = 512;

    void Refill(bool force);
    // The stream's fixed values as a header that later frames must continue.
    MpegHeader StreamHeader() const;
    bool FindSync(u32& start) const;
    bool DecodeNext(u8* output);
    bool DecodeIntoFrameBuffer();
    // Where the reads stand in the output, in bytes.
    i64 OutputPosition() const;
    bool OutputAtEnd();
    i32 OutputControl(i32 code, const void* pointer);

    DataPipe* source = nullptr;
    std::array<u8, kInputCapacity + kInputPadding> input{};
    u32 refillBelow = 2048;
    u32 bytesHeld = 0;
    u32 bitPos = 0;
    bool sourceEnded = false;
    u64 inputDropped = 0;     // bytes moved out of the input buffer since it was last cleared
    bool gapTooLong = false;  // the last search for a frame gave up
    u32 frameStart = 0;
    u32 frameLength = 0;

    i32 slotBytes = 1;
    i32 slotsPerFrame = 1;
    i32 slotsRemainder = 0;
    i32 rateForSlots = 1;
    i32 prerollFrames = 0;
    i32 samplesPerFrame = 1152;
    i32 framesDecoded = 0;
    i32 framesBeforeGap = INT32_MAX;  // where a gap too long ended the stream, once one was met
    i32 frameOffset = 0;
    i32 frameCount = 0;
    i64 mostOutputBytes = 0;
    i32 frameBytes = 0;
    i32 sourceRate = 0;
    bool frameBufferValid = false;
    bool outputEnded = false;
    alignas(32) std::array<u8, kMaxFrameBytes> frameBuffer{};
};

// Inline: layer I and II read every sample through it.
inline u32 MpegAudioDecoder::GetBits(const u32 count)
{
    const u32 byte = bitPos >> 3;
    if (count == 0 || byte + 4 > input.size()) {
        bitPos += count;
        return 0;
    }
    u32 word = 0;
    std::memcpy(&word, input.data() + byte, 4);
    const u32 value = (__builtin_bswap32(word) << (bitPos & 7)) >> (32 - count);
    bitPos += count;
    return value;
}
