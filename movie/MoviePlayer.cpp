/*
 * Opens a movie, controls its playback and runs the reader thread that fetches its chunks. Open
 * must succeed before Play does anything; Play resets the state and starts the thread, and Stop
 * joins it. Two chunk buffers alternate: consumerBuffer names the one in use, readerBuffer the one
 * to fill, and equal indices mean that the next chunk is waiting. The indices are guarded by lock
 * once the thread runs, while file reads are guarded by the audio file's lock, so a slow read does
 * not hold up a query of the indices.
 */
#include "movie/MoviePlayer.h"

#include "audio/Sound.h"
#include "compat/win32/Win32Time.h"
#include "graphics/RenderDevice.h"
#include "movie/MovieClock.h"
#include "movie/VideoDecoder.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

} // namespace

MoviePlayer::MoviePlayer(Sound* const track, const bool halfHeight)
    : MoviePlayer(track, halfHeight, std::make_unique<VideoDecoder>(), GetSystemMovieClock())
{
}

MoviePlayer::MoviePlayer(Sound* const track, const bool halfHeight, std::unique_ptr<IVideoDecoder> videoDecoder,
                         IMovieClock& movieClock)
    : decoder(std::move(videoDecoder)), clock(movieClock), halfHeight(halfHeight), track(track)
{
    if (halfHeight) {
        picture.SetTextureFlags(TextureFlags::Prefer16);
    }
}

MoviePlayer::~MoviePlayer()
{
    // Joins a running reader before the members it works on are destroyed.
    Close();
}

bool MoviePlayer::Open(const char* const path)
{
    Close();
    if (!ReadHeader(path) || !CreatePicture() || !decoder->Create(width, height)) {
        return false;
    }
    currentFrame = 0;
    frameInChunk = 0;
    consumerBuffer = -1;
    duration = static_cast<f32>(frameCount) / static_cast<f32>(fps);
    if (!frame.Create24(width, height)) {
        return false;
    }
    frame.Clear();
    // The track reads through a second handle on the same file, so its position is independent of
    // the chunk reader's.
    if (track == nullptr || !audioFile.Open(path, audioOffset) || track->LoadFromStream(audioFile) != kAudioOk) {
        return false;
    }
    // Set last: after a failure at an earlier step Play returns at once.
    opened = true;
    return true;
}

bool MoviePlayer::ReadHeader(const char* const path)
{
    KmvHeader header;
    if (path == nullptr || !file.Open(path, kModeRead) || !ReadKmvHeader(file, header)) {
        return false;
    }
    NameWorker(std::string("movie player ") + path);
    width = header.width;
    height = header.height;
    fps = header.fps;
    frameCount = header.frameCount;
    framesPerChunk = header.framesPerChunk;
    audioOffset = header.audioOffset;
    // ReadKmvHeader refuses an fps below 1, so this cannot divide by zero.
    secondsPerFrame = 1.0 / fps;
    return true;
}

bool MoviePlayer::CreatePicture()
{
    // A movie 480 high gets a picture 240 high, which the sprite stretches by 2 below; a height of
    // 1 stays 1.
    const i32 pictureHeight = halfHeight ? std::max(1, height / 2) : height;
    if (!picture.Create(width, pictureHeight, true)) {
        return false;
    }
    sprite.Build(picture, false, 0.0f, kWhite);
    scaled = false;
    if (halfHeight) {
        sprite.Scale(1.0f, 2.0f, 1.0f);
    }
    return true;
}

void MoviePlayer::Play(const bool loopMovie, const bool blocking)
{
    // The old reader must be joined before the fields it shares are reset.
    Stop();
    if (!opened) {
        return;
    }
    loop = loopMovie;
    blockingStart = blocking;
    currentFrame = 0;
    frameInChunk = 0;
    readPos = 0;
    nextReadPos = 0;
    // -1 matches neither buffer, so no chunk counts as ready until the first one is read.
    consumerBuffer = -1;
    readerBuffer = 0;
    readerState = ReaderState::Reading;
    soundStarted = false;
    videoStarted = false;
    file.Seek(static_cast<i32>(kKmvFirstChunkOffset), kSeekFromStart);
    runArg = 0;
    stopRequested.store(0);
    playing = 1;
    if (!StartThread(true)) {
        // Without a thread there is nothing to join, and Stop goes by this flag.
        playing = 0;
    }
}

void MoviePlayer::Stop()
{
    if (!IsPlaying()) {
        return;
    }
    if (track != nullptr) {
        track->Stop();
    }
    RequestStop();
    JoinThread();
    playing = 0;
}

void MoviePlayer::Close()
{
    // The order matters: the reader ends first, then the track is unloaded, and only then is the
    // stream it was loaded from closed.
    Stop();
    if (opened || file.IsOpen()) {
        if (track != nullptr) {
            track->Unload();
        }
    }
    opened = false;
    audioFile.CloseFile();
    file.Close();
    decoder->Destroy();
}

void MoviePlayer::SetPosition(const f32 x, const f32 y)
{
    sprite.MoveTo(x, y, 0.0f);
}

void MoviePlayer::SetSize(const i32 w, const i32 h)
{
    if (w == width && h == height) {
        scaled = false;
        return;
    }
    // Both are 0 until a header has been read, and they are divisors below.
    if (width == 0 || height == 0) {
        return;
    }
    scaled = true;
    sprite.Scale(static_cast<f32>(w) / static_cast<f32>(width), static_cast<f32>(h) / static_cast<f32>(height), 1.0f);
}

void MoviePlayer::SetColour(const u32 argb)
{
    sprite.SetColour(argb);
}

bool MoviePlayer::IsNextChunkReady() const
{
    const std::lock_guard guard(lock);
    // Equal indices mean the reader has filled its buffer and moved on to the one still in use,
    // which it must not overwrite yet.
    return readerBuffer == consumerBuffer || readerState.load() == ReaderState::NoChunkLeft;
}

f64 MoviePlayer::GetElapsed() const
{
    return clock.Now() - timerStart;
}

void MoviePlayer::RestartTimer()
{
    timerStart = clock.Now();
}

void MoviePlayer::Run(u32 /*arg*/)
{
    // The buffers exist only while this method runs, so the chunk data must not be used after the
    // thread ends.
    if (chunkBuffers[0].Resize(kMovieChunkBufferSize) && chunkBuffers[1].Resize(kMovieChunkBufferSize)) {
        bool firstRead = false;
        {
            const std::lock_guard audioGuard(audioFile.FileLock());
            firstRead = ReadChunkInto(0);
        }
        if (firstRead) {
            const std::lock_guard guard(lock);
            // Both indices change under one lock: 0 is ready for use, and 1 is to be filled next.
            consumerBuffer = 0;
            readerBuffer = 1;
        } else {
            readerState = ReaderState::Failed;
        }
    } else {
        readerState = ReaderState::Failed;
    }
    // The loop goes on after a failure or the last chunk, so the thread stays until a stop is
    // requested.
    while (!IsStopRequested()) {
        if (readerState.load() == ReaderState::Reading && !IsNextChunkReady()) {
            ReadAhead();
        } else {
            // The chunks that the start waits for are in, or no more can be read.
            FirstResultIn();
        }
        ::Sleep(1);
    }
    FreeChunkBuffers();
}

void MoviePlayer::ReadAhead()
{
    // There must be more than a bare count before the track: with the audio offset at 1000,
    // position 995 still reads and 996 is the end.
    if (file.Tell() + kKmvCountSize < audioOffset) {
        i32 target = 0;
        {
            const std::lock_guard guard(lock);
            target = readerBuffer;
        }
        bool read = false;
        {
            const std::lock_guard audioGuard(audioFile.FileLock());
            read = ReadChunkInto(target);
        }
        if (!read) {
            readerState = ReaderState::Failed;
            return;
        }
        const std::lock_guard guard(lock);
        // Hands over the filled buffer: with 0 in use and 1 just read, readerBuffer becomes 0 and
        // reading rests until consumerBuffer changes.
        readerBuffer = consumerBuffer;
    } else if (loop) {
        // Only rewinds; the state stays Reading, so the next pass of Run reads the first chunk
        // again.
        file.Seek(static_cast<i32>(kKmvFirstChunkOffset), kSeekFromStart);
    } else {
        readerState = ReaderState::NoChunkLeft;
    }
}

bool MoviePlayer::ReadChunkInto(const i32 buffer)
{
    DataBuffer& target = chunkBuffers[static_cast<std::size_t>(buffer)];
    return ReadKmvChunk(file, audioOffset, target.Data(), target.Capacity(),
                        chunkSizes[static_cast<std::size_t>(buffer)]);
}

void MoviePlayer::FreeChunkBuffers()
{
    chunkBuffers[0].Free();
    chunkBuffers[1].Free();
}
