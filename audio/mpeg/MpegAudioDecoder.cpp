/*
 * Turns the MPEG frames of a source pipe into PCM that is read, peeked and seeked as a pipe of its
 * own. Setup must succeed first: it probes the source, fixes the frame size and estimates the
 * length. Reads then pull frames through DecodeNext, straight into the caller's memory when a
 * whole frame fits and through frameBuffer otherwise. ReadHeader finds each frame in the input
 * buffer, which Refill tops up. framesDecoded, frameOffset and frameBufferValid together say where
 * the output stands, so reads, seeks and the end test must keep them in step.
 */
#include "audio/mpeg/MpegAudioDecoder.h"

#include "audio/mpeg/MpegProbe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr u32 kRefillTarget = 2048;
constexpr i32 kLineGains = 576;

}  // namespace

MpegAudioDecoder::~MpegAudioDecoder() = default;

void MpegAudioDecoder::SetLengthTerms(const i32 newSlotBytes, const i32 newSlotsPerFrame,
                                      const i32 newSlotsRemainder, const i32 newRateForSlots,
                                      const i32 newPrerollFrames, const i32 newSamplesPerFrame)
{
    // The lower bounds keep the divisors in Setup and DoSeek above zero.
    slotBytes = std::max(1, newSlotBytes);
    slotsPerFrame = std::max(1, newSlotsPerFrame);
    slotsRemainder = std::max(0, newSlotsRemainder);
    rateForSlots = std::max(1, newRateForSlots);
    prerollFrames = std::max(0, newPrerollFrames);
    samplesPerFrame = newSamplesPerFrame;
}

bool MpegAudioDecoder::Setup(DataPipe* const newSource, i32* const rate, bool* const stereo, const i32 format,
                             const i32 downsample, const i32 channels)
{
    MpegStreamInfo info;
    if (newSource == nullptr || !MpegProbe(*newSource, info)) {
        return false;
    }
    layer = info.layer;
    version = info.version;
    mono = !info.stereo;
    // Shifting by the version brings the lower rates back to their base: 22050 with version 1
    // gives 44100 and index 0, 24000 gives 48000 and index 1.
    const i32 baseRate = info.rate << info.version;
    rateIndex = baseRate == 44100 ? 0 : (baseRate == 48000 ? 1 : 2);
    sequential = (newSource->GetFlags() & kPipeSeekable) == 0;
    const i32 sourceChannels = info.stereo ? 2 : 1;
    synthesis.Init(sourceChannels, format, downsample, channels);
    if (!Init(info.version, info.bitrate, info.rate, info.stereo)) {
        return false;
    }
    // Needs samplesPerFrame from Init and the output format from synthesis.Init, so both run
    // first. 1152 stereo samples of 2 bytes make 4608; downsample 1 halves that to 2304, and mono
    // output leaves 1152.
    frameBytes = ((samplesPerFrame * sourceChannels * synthesis.BytesPerSample()) >> synthesis.Downsample()) *
                 synthesis.OutChannels() / sourceChannels;
    source = newSource;
    // A sequential source is topped up once a block's worth of the buffer is used, never a few
    // bytes at a time.
    refillBelow = sequential ? kInputCapacity - kRefillTarget : kRefillTarget;
    ClearInput();
    sourceRate = info.rate;
    if (rate != nullptr) {
        *rate = info.rate >> synthesis.Downsample();
    }
    if (stereo != nullptr) {
        *stereo = synthesis.OutChannels() == 2;
    }

    frameCount = 0;
    mostOutputBytes = 0;
    if (!sequential) {
        const i64 sourceLength = std::max(0, source->Control(kPipeGetLength, nullptr, 0));
        // Source length over mean frame size, rounded to nearest, with both sides scaled by
        // rateForSlots to stay in integers. With one-byte slots, 417 slots a frame and a remainder
        // of 42300 at 44100, a frame averages about 417.96 bytes, so 417959 bytes give 1000
        // frames.
        const i64 numerator = (sourceLength + slotBytes) * rateForSlots;
        const i64 denominator = (static_cast<i64>(slotsPerFrame) * rateForSlots + slotsRemainder) * slotBytes;
        const i64 frames = (2 * numerator + denominator) / (2 * denominator);
        // Capped so that frameCount * frameBytes still fits an i32.
        frameCount = static_cast<i32>(std::min<i64>(frames, INT32_MAX / frameBytes));
        MpegHeader smallest = StreamHeader();
        smallest.bitrateIndex = 1;
        mostOutputBytes = sourceLength / std::max<u32>(smallest.FrameBytes(), 1) * frameBytes;
    }
    framesDecoded = 0;
    framesBeforeGap = INT32_MAX;
    // An offset equal to frameBytes means nothing is left in frameBuffer, so the first read
    // decodes.
    frameOffset = frameBytes;
    frameBufferValid = false;
    outputEnded = false;
    DataPipe::Init(kPipeReadable | (sequential ? 0u : static_cast<u32>(kPipeSeekable)), 0,
                   frameCount * frameBytes);
    return true;
}

void MpegAudioDecoder::ClearInput()
{
    bytesHeld = 0;
    bitPos = 0;
    sourceEnded = false;
    inputDropped = 0;
    gapTooLong = false;
    frameStart = frameLength = 0;
    std::memset(input.data(), 0, input.size());
}

void MpegAudioDecoder::Refill(const bool force)
{
    // The bit position can run past the bytes held, hence the clamp. A partly read byte stays: at
    // bit 20005, 2500 bytes are dropped and the position becomes 5.
    const u32 consumed = std::min(bitPos / 8, bytesHeld);
    const u32 left = bytesHeld - consumed;
    if (!force && left > refillBelow) {
        return;
    }
    std::memmove(input.data(), input.data() + consumed, left);
    bitPos = std::min(bitPos, bytesHeld * 8) - consumed * 8;
    bytesHeld = left;
    inputDropped += consumed;
    // Reads until one block's worth is held, not until the buffer is full. A read of 0 bytes marks
    // the end, and the source is not asked again until ClearInput.
    while (!sourceEnded && bytesHeld < kInputCapacity) {
        const u32 got = source->Read(input.data() + bytesHeld, kInputCapacity - bytesHeld);
        bytesHeld += std::min(got, kInputCapacity - bytesHeld);
        if (got == 0) {
            sourceEnded = true;
        }
        if (bytesHeld >= kRefillTarget) {
            break;
        }
    }
    // Bits read beyond the held data, padding included, are then zeros and not leftovers of
    // earlier frames.
    std::memset(input.data() + bytesHeld, 0, input.size() - bytesHeld);
}

bool MpegAudioDecoder::FindSync(u32& start) const
{
    u32 pos = (bitPos + 7) / 8;
    while (pos + 4 <= bytesHeld) {
        if (input[pos] == 0xFF && input[pos + 1] >= 0xE0) {
            // In a run of 0xFF bytes the sync is taken at the last position that still fits: FF FF
            // FB 90 with more data behind it starts at the second byte.
            while (pos + 5 <= bytesHeld && input[pos + 1] == 0xFF && input[pos + 2] >= 0xE0) {
                ++pos;
            }
            start = pos;
            return true;
        }
        ++pos;
    }
    return false;
}

bool MpegAudioDecoder::ReadHeader()
{
    // Counted from the last ClearInput, not from the buffer's start, so the gap is measured
    // correctly although Refill moves the bytes.
    const u64 searchStart = inputDropped + (bitPos + 7) / 8;
    for (;;) {
        Refill(false);
        u32 start = 0;
        const bool found = FindSync(start);
        // Where the search stands: at the sync found, else before the last three bytes held.
        const u64 reached = inputDropped + (found ? start : (bytesHeld > 3 ? bytesHeld - 3 : 0));
        if (reached > searchStart + kLongestGap) {
            // The data end here until a seek.
            gapTooLong = true;
            sourceEnded = true;
            bitPos = bytesHeld * 8;
            return false;
        }
        if (!found) {
            // Keep the last three bytes: a sync may continue in the next block.
            bitPos = std::max(bitPos, (bytesHeld > 3 ? bytesHeld - 3 : 0) * 8);
            if (sourceEnded) {
                bitPos = bytesHeld * 8;
                return false;
            }
            Refill(true);
            continue;
        }
        MpegHeader candidate;
        // Sync bits also turn up inside other data. A header that does not parse or does not match
        // the stream is passed by one byte and the search goes on.
        if (!candidate.Parse(&input[start]) || !candidate.Continues(StreamHeader())) {
            bitPos = (start + 1) * 8;
            continue;
        }
        const u32 length = candidate.FrameBytes();
        // Callers get whole frames only. Setting the position to the frame's start makes the
        // forced refill move it to the front and read more behind it; a frame cut off by the
        // source's end is dropped.
        if (start + length > bytesHeld) {
            if (sourceEnded) {
                bitPos = bytesHeld * 8;
                return false;
            }
            bitPos = start * 8;
            Refill(true);
            continue;
        }
        header = candidate;
        // These offsets hold until the next ReadHeader, whose Refill may move the bytes.
        frameStart = start;
        frameLength = length;
        bitPos = (start + 4 + (candidate.crc ? 2 : 0)) * 8;
        return true;
    }
}

MpegHeader MpegAudioDecoder::StreamHeader() const
{
    MpegHeader stream;
    stream.version = version;
    stream.layer = layer;
    stream.rateIndex = rateIndex;
    stream.mode = mono ? kModeMono : kModeStereo;
    return stream;
}

i32 MpegAudioDecoder::BitsLeftInFrame() const
{
    return static_cast<i32>((frameStart + frameLength) * 8) - static_cast<i32>(bitPos);
}

void MpegAudioDecoder::SkipToFrameEnd()
{
    bitPos = (frameStart + frameLength) * 8;
}

// The next frame into output; false at the end of the stream. A gap too long ends it there for
// every later read, also after a seek back.
bool MpegAudioDecoder::DecodeNext(u8* const output)
{
    // Cleared first, so that after a failure it tells about this decode and not an earlier one.
    gapTooLong = false;
    if (framesDecoded >= framesBeforeGap || !DecodeFrame(output)) {
        if (gapTooLong) {
            framesBeforeGap = framesDecoded;
        }
        outputEnded = true;
        return false;
    }
    ++framesDecoded;
    return true;
}

bool MpegAudioDecoder::DecodeIntoFrameBuffer()
{
    if (!DecodeNext(frameBuffer.data())) {
        return false;
    }
    frameBufferValid = true;
    frameOffset = 0;
    return true;
}

i64 MpegAudioDecoder::OutputPosition() const
{
    // With 4608-byte frames, 3 decoded and offset 1000 in the buffered one, 3608 bytes are unread
    // and the position is 10216.
    const i64 unread = frameBufferValid ? frameBytes - frameOffset : 0;
    return static_cast<i64>(framesDecoded) * frameBytes - unread;
}

// A decode that found no frame tells the end; so does the estimate, reached with no frame after it.
bool MpegAudioDecoder::OutputAtEnd()
{
    if (DataPipe::Control(kPipeGetReadBufferHeld, nullptr, 0) > 0) {
        return false;
    }
    if (outputEnded) {
        return true;
    }
    if (Position() < Length() || (frameBufferValid && frameOffset < frameBytes)) {
        return false;
    }
    // The only sure test is to decode once more. A frame found this way stays in frameBuffer for
    // the next read, so nothing is lost.
    return !DecodeIntoFrameBuffer();
}

u32 MpegAudioDecoder::DoRead(void* const buffer, const u32 count)
{
    u8* const out = static_cast<u8*>(buffer);
    const u32 whole = static_cast<u32>(frameBytes);
    u32 done = 0;
    while (done < count) {
        if (frameBufferValid && frameOffset < frameBytes) {
            const u32 piece = std::min(whole - static_cast<u32>(frameOffset), count - done);
            std::memcpy(out + done, frameBuffer.data() + frameOffset, piece);
            frameOffset += static_cast<i32>(piece);
            done += piece;
            continue;
        }
        // With 4608-byte frames, a read of 10000 from a frame boundary decodes two frames in
        // place, then takes 784 bytes from a third and leaves 3824 buffered.
        if (count - done >= whole) {
            if (!DecodeNext(out + done)) {
                break;
            }
            // frameBuffer no longer holds the latest frame; left valid, it would mislead the
            // shortcut in DoSeek.
            frameBufferValid = false;
            frameOffset = frameBytes;
            done += whole;
            continue;
        }
        if (!DecodeIntoFrameBuffer()) {
            break;
        }
    }
    // A stream whose frames hold less than its first ones goes on past the estimate.
    const i64 delivered = OutputPosition();
    if (!sequential && delivered > Length()) {
        SetLength(static_cast<i32>(std::min<i64>(delivered, INT32_MAX)));
    }
    return done;
}

u32 MpegAudioDecoder::DoPeek(void* const buffer, const u32 count)
{
    // The offset is not advanced, so a read returns the same bytes again. A peek gives at most the
    // rest of one frame, even if more is asked for.
    if (!(frameBufferValid && frameOffset < frameBytes) && !DecodeIntoFrameBuffer()) {
        return 0;
    }
    const u32 piece = std::min(static_cast<u32>(frameBytes - frameOffset), count);
    std::memcpy(buffer, frameBuffer.data() + frameOffset, piece);
    return piece;
}

i32 MpegAudioDecoder::DoSeek(const i32 target)
{
    if (sequential || frameBytes == 0) {
        return 0;
    }
    const i32 frame = target / frameBytes;
    const i32 offset = target % frameBytes;
    // The target lies in the frame already buffered, so moving the offset is enough and the
    // decoder's state stays untouched.
    if (frameBufferValid && frame == framesDecoded - 1) {
        frameOffset = offset;
        outputEnded = false;
        return target;
    }
    // Decoding restarts prerollFrames early to rebuild the decoder's state. With a preroll of 4,
    // frame 10 starts at frame 6 and skips with 0; frame 1 starts at 0 and passes 3, the frames
    // that do not exist.
    const i64 first = std::max(0, frame - prerollFrames);
    // The remainder is multiplied before it is divided, so fractions add up over the frames: 100
    // frames of 417 slots with remainder 42300 at 44100 give 41700 + 95 slots.
    const i64 bytePosition = ((static_cast<i64>(slotsRemainder) * first) / rateForSlots +
                              static_cast<i64>(slotsPerFrame) * first) * slotBytes;
    source->Seek(static_cast<i32>(std::min<i64>(bytePosition, INT32_MAX)));
    ClearInput();
    outputEnded = false;
    SkipFrames(std::max(0, prerollFrames - frame));
    framesDecoded = frame;
    frameBufferValid = false;
    frameOffset = frameBytes;
    if (offset != 0) {
        if (!DecodeIntoFrameBuffer()) {
            // The target frame would not decode, so the position reported is that frame's start.
            return frame * frameBytes;
        }
        frameOffset = offset;
    }
    return target;
}

i32 MpegAudioDecoder::OutputControl(const i32 code, const void* const pointer)
{
    const f32* const values = static_cast<const f32*>(pointer);
    switch (code) {
    case kMpegSetVolume:
        synthesis.SetVolume(values != nullptr ? *values : 1.0f);
        return 0;
    case kMpegSetMatrix:
        synthesis.SetMatrix(values);
        return 0;
    case kMpegSetEqualiser:
    case kMpegSetLineEqualiser: {
        if (values == nullptr) {
            synthesis.SetEqualiser(nullptr);
            return 0;
        }
        f32 subbandGains[MpegSynthesis::kSubbands];
        if (code == kMpegSetLineEqualiser) {
            for (i32 sb = 0; sb < MpegSynthesis::kSubbands; ++sb) {
                f32 sum = 0.0f;
                for (i32 i = 0; i < 18; ++i) {
                    sum += values[18 * sb + i];
                }
                subbandGains[sb] = sum / 18.0f;
            }
        } else {
            std::copy(values, values + MpegSynthesis::kSubbands, subbandGains);
        }
        static_assert(kLineGains == 18 * MpegSynthesis::kSubbands);
        // When downsampling, neighbouring gains are averaged together: with downsample 1, band 3
        // gets the mean of gains 6 and 7, and bands 16 to 31 stay at 1.
        const i32 group = 1 << synthesis.Downsample();
        f32 gains[MpegSynthesis::kSubbands];
        std::fill(gains, gains + MpegSynthesis::kSubbands, 1.0f);
        for (i32 sb = 0; sb < MpegSynthesis::kSubbands / group; ++sb) {
            f32 sum = 0.0f;
            for (i32 i = 0; i < group; ++i) {
                sum += subbandGains[sb * group + i];
            }
            gains[sb] = sum / static_cast<f32>(group);
        }
        synthesis.SetEqualiser(gains);
        return 0;
    }
    default:
        return 0;
    }
}

i32 MpegAudioDecoder::Control(const i32 code, void* const pointer, const i32 value)
{
    if (code >= kMpegSetVolume && code <= kMpegSetLineEqualiser) {
        return OutputControl(code, pointer);
    }
    // A sequential stream has no length estimate to compare with, so its end is known once a
    // decode has failed.
    if (code == kPipeIsSourceEnd && sequential) {
        return outputEnded ? 1 : 0;
    }
    if (code == kPipeIsReadEnd && IsSeekable()) {
        return OutputAtEnd() ? 1 : 0;
    }
    return DataPipe::Control(code, pointer, value);
}
