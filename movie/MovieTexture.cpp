/*
 * Streams a movie's pictures from disk into a texture through a worker thread. Open reads the
 * header and makes the texture, decoder and bitmaps; Play rewinds and starts the worker, whose Run
 * loop decodes batches of frames and publishes the last of each. Finished pictures pass through
 * readyFrame, with frameReady and finished guarded by the lock. The file, the decoder and
 * currentFrame belong to the worker while it runs, so Open, Play and Close first call Stop, which
 * joins it.
 */
#include "movie/MovieTexture.h"

#include "compat/win32/Win32Time.h"
#include "graphics/RenderDevice.h"
#include "graphics/Texture.h"
#include "movie/KmvFormat.h"
#include "movie/MovieClock.h"
#include "movie/VideoDecoder.h"

#include <cmath>
#include <string>
#include <utility>

namespace {

// A frame record is at most a whole chunk.
constexpr u32 kMaxFrameBytes = kMovieChunkBufferSize;

} // namespace

MovieTexture::MovieTexture() : MovieTexture(std::make_unique<VideoDecoder>(), GetSystemMovieClock()) {}

MovieTexture::MovieTexture(std::unique_ptr<IVideoDecoder> videoDecoder, IMovieClock& movieClock)
    : decoder(std::move(videoDecoder)), clock(movieClock)
{
}

MovieTexture::~MovieTexture()
{
    Close();
}

bool MovieTexture::Open(const char* const path)
{
    Stop();
    // Stays false on each failing return below, which makes a later Play do nothing.
    opened = false;
    KmvHeader header;
    if (path == nullptr || !file.Open(path, kModeRead) || !ReadKmvHeader(file, header)) {
        return false;
    }
    NameWorker(std::string("movie ") + path);
    width = header.width;
    height = header.height;
    fps = header.fps;
    frameCount = header.frameCount;
    framesPerChunk = header.framesPerChunk;
    audioOffset = header.audioOffset;
    secondsPerFrame = 1.0 / fps;
    if (alphaMask != nullptr && !MaskFits()) {
        return false;
    }
    if (texture != nullptr) {
        texture->Release();
        texture = nullptr;
    }
    // A texture that cannot be made does not fail Open: frames are still decoded and taken, and
    // Update returns null.
    if (g_renderDevice != nullptr &&
        g_renderDevice->CreateTexture(&texture, width, height, alphaMask != nullptr ? TextureFlags::Alpha : 0) < 0) {
        texture = nullptr;
    }
    decoder->Destroy();
    if (!decoder->Create(width, height)) {
        return false;
    }
    currentFrame = 0;
    duration = static_cast<f32>(frameCount) / static_cast<f32>(fps);
    if (!CreateFrames()) {
        return false;
    }
    opened = true;
    return true;
}

// BuildMaskedFrame steps through the mask three bytes a pixel over the movie's full size without
// further checks, so depth and size must match here.
bool MovieTexture::MaskFits() const
{
    return alphaMask->HasPixels() && alphaMask->Bpp() == 24 && alphaMask->Width() == width &&
           alphaMask->Height() == height;
}

// readyFrame gets the same layout as the bitmap it is swapped with. Without a mask it comes back
// as the decoder's next target, so it too needs the unpadded rows of Create24; with a mask, frame
// never leaves the worker.
bool MovieTexture::CreateFrames()
{
    if (!frame.Create24(width, height)) {
        return false;
    }
    // Creating a bitmap leaves its bytes unset, and a first frame that fails to decode is
    // published all the same.
    frame.Clear();
    if (alphaMask == nullptr) {
        maskedFrame.Free();
        return readyFrame.Create24(width, height);
    }
    return maskedFrame.Create(width, height, 32) && readyFrame.Create(width, height, 32);
}

void MovieTexture::Play(const bool loopMovie, const bool waitStarted)
{
    Stop();
    if (!opened) {
        return;
    }
    Rewind();
    running = true;
    loop = loopMovie;
    {
        const std::lock_guard guard(lock);
        frameReady = false;
        finished = false;
    }
    // Reset before the thread starts: an old stop request would end the new run at once, and an
    // old started flag would end the wait below too early.
    runArg = 0;
    stopRequested.store(0);
    started.store(0);
    if (!StartThread(true)) {
        running = false;
        return;
    }
    // The thread flags its start once its first frame is decoded or cannot be, so the wait ends
    // however late a loaded machine runs it.
    while (waitStarted && started.load() == 0) {
        ::Sleep(1);
    }
}

// With currentFrame at 0, the next ReadFrame begins by reading a chunk's byte count, which is what
// stands at this offset.
void MovieTexture::Rewind()
{
    currentFrame = 0;
    chunkBytesLeft = 0;
    file.Seek(static_cast<i32>(kKmvFirstChunkOffset), kSeekFromStart);
}

Texture* MovieTexture::Update()
{
    if (!running || started.load() == 0) {
        return nullptr;
    }
    bool ended = false;
    {
        const std::lock_guard guard(lock);
        ended = finished;
    }
    // The call that notices the end still uploads a waiting last frame and returns the texture;
    // the next one finds running false and returns null.
    if (ended) {
        Stop();
    }
    const std::lock_guard guard(lock);
    if (frameReady) {
        frameReady = false;
        if (texture != nullptr) {
            texture->Upload(readyFrame);
        }
    }
    return texture;
}

void MovieTexture::Stop()
{
    if (!running) {
        return;
    }
    RequestStop();
    JoinThread();
    running = false;
}

void MovieTexture::Close()
{
    Stop();
    opened = false;
    file.Close();
    decoder->Destroy();
    if (texture != nullptr) {
        texture->Release();
        texture = nullptr;
    }
}

bool MovieTexture::IsFrameReady() const
{
    const std::lock_guard guard(lock);
    return frameReady;
}

f64 MovieTexture::GetElapsed() const
{
    return clock.Now() - timerStart.load();
}

void MovieTexture::RestartTimer()
{
    timerStart.store(clock.Now());
}

void MovieTexture::Run(u32 /*arg*/)
{
    // The first frame is decoded before the timer starts, so that its decoding time does not make
    // the following frames late.
    bool more = DecodeFrames(1);
    RestartTimer();
    started.store(1);
    FirstResultIn();
    while (more && !IsStopRequested()) {
        const f64 elapsed = GetElapsed();
        i64 count = 1;
        // When late, takes enough frames to catch up. At 25 fps with 10 frames done and 0.5 s
        // elapsed, 12.5 rounds up to 13, so 3 frames are decoded and only the third is published,
        // at 0.52 s.
        if (currentFrame * secondsPerFrame < elapsed) {
            count = std::max<i64>(1, static_cast<i64>(std::ceil(elapsed / secondsPerFrame)) - currentFrame);
        }
        // A batch that would pass the end is not cut short: the frames left over are dropped and
        // the movie ends or starts again.
        if (currentFrame + count > frameCount) {
            if (!loop) {
                break;
            }
            Rewind();
            RestartTimer();
            continue;
        }
        more = DecodeFrames(static_cast<i32>(count));
    }
    {
        const std::lock_guard guard(lock);
        finished = true;
    }
    // The thread idles until Stop asks it to end, which Update does once it sees finished.
    while (!IsStopRequested()) {
        ::Sleep(1);
    }
}

bool MovieTexture::DecodeFrames(const i32 count)
{
    const f64 due = (currentFrame + count) * secondsPerFrame;
    for (i32 index = 0; index < count; ++index) {
        if (!ReadFrame()) {
            return false;
        }
        decoder->Decode(frameData.Data(), frameBytes, frame);
        ++currentFrame;
    }
    if (alphaMask != nullptr) {
        BuildMaskedFrame();
    }
    // The first frame goes out without waiting for the clock, and after a loop it replaces a last
    // frame that was not taken.
    if (currentFrame < 2) {
        return PublishFrame(false);
    }
    while (GetElapsed() < due) {
        if (IsStopRequested()) {
            return false;
        }
        clock.Sleep(1);
    }
    return PublishFrame(true);
}

// With waitForTaken, holds the worker until Update has cleared frameReady, so that no finished
// frame is overwritten. The stop request is polled because Stop joins this thread, and no Update
// may come meanwhile. The swap moves ownership of the blocks and copies no pixels.
bool MovieTexture::PublishFrame(const bool waitForTaken)
{
    for (;;) {
        {
            const std::lock_guard guard(lock);
            if (!waitForTaken || !frameReady) {
                std::swap(alphaMask != nullptr ? maskedFrame : frame, readyFrame);
                frameReady = true;
                return true;
            }
        }
        if (IsStopRequested()) {
            return false;
        }
        ::Sleep(1);
    }
}

bool MovieTexture::ReadFrame()
{
    if (currentFrame % framesPerChunk == 0) {
        // The chunk must end at or before the sound data. Testing position against audioOffset
        // first keeps the unsigned subtraction from wrapping: with audioOffset 1000 and position
        // 900, up to 100 bytes pass.
        const u32 position = file.Tell() + kKmvCountSize;
        if (!ReadKmvCount(file, chunkBytesLeft) || chunkBytesLeft > kMovieChunkBufferSize || position > audioOffset ||
            chunkBytesLeft > audioOffset - position) {
            return false;
        }
    }
    u32 size = 0;
    if (chunkBytesLeft < kKmvCountSize || !ReadKmvCount(file, size) || size > chunkBytesLeft - kKmvCountSize ||
        size > kMaxFrameBytes) {
        return false;
    }
    chunkBytesLeft -= kKmvCountSize + size;
    // The buffer only grows, so it may be larger than the record; frameBytes holds the length that
    // counts.
    if (frameData.Capacity() < size && !frameData.Resize(size)) {
        return false;
    }
    frameBytes = size;
    return file.Read(frameData.Data(), size) == size;
}

void MovieTexture::BuildMaskedFrame()
{
    // Each bitmap is stepped by its own pitch, since the paddings differ: at width 5 the frame's
    // rows take 15 bytes, a padded mask's 16 and the target's 20.
    for (i32 y = 0; y < height; ++y) {
        const u8* source = frame.Pixels() + static_cast<std::size_t>(y) * frame.Pitch();
        const u8* mask = alphaMask->Pixels() + static_cast<std::size_t>(y) * alphaMask->Pitch();
        u8* target = maskedFrame.Pixels() + static_cast<std::size_t>(y) * maskedFrame.Pitch();
        for (i32 x = 0; x < width; ++x, source += 3, mask += 3, target += 4) {
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
            target[3] = mask[0];
        }
    }
}
