/*
 * Plays a movie one picture per call. Update starts the video, decodes the record at readPos,
 * draws the picture, waits until it is due and then steps on, decoding but not showing frames that
 * are already late. Coded frames come from two chunk buffers that a reader fills, and SwitchChunk
 * flips consumerBuffer to the other one under the lock. Movie time normally starts only when the
 * sound track's voice is active or has had its two seconds, so that picture and sound begin
 * together.
 */
#include "movie/MoviePlayer.h"

#include "audio/Sound.h"
#include "compat/win32/Win32Time.h"
#include "graphics/RenderDevice.h"
#include "movie/MovieClock.h"
#include "movie/VideoDecoder.h"

#include <cmath>

namespace {

// How long the video waits for its sound track to report that it plays.
constexpr f64 kTrackStartWaitSeconds = 2.0;

void SetFilter(const TextureFilter filter)
{
    if (g_renderDevice != nullptr) {
        g_renderDevice->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(filter));
    }
}

} // namespace

void MoviePlayer::Update()
{
    if (!IsPlaying()) {
        return;
    }
    if (!videoStarted) {
        StartVideo();
        if (!IsPlaying()) {
            return;
        }
    }
    // At frame 0 a frozen movie goes on instead, so that there is a first picture to hold.
    if (frozen && currentFrame != 0) {
        Draw();
        return;
    }
    if (!videoStarted) {
        return;
    }
    if (!DecodeAtReadPos()) {
        Stop();
        return;
    }
    Show();
    Pace();
    // Skips to the frame the clock asks for, but at most half a second of frames per call. At 30
    // fps and frame 10, 0.51 s elapsed gives target 16, while 2.01 s gives 61, which is cut to 25.
    const i64 catchUp = fps / 2;
    const f64 due = std::floor(GetElapsed() / secondsPerFrame) + 1.0;
    i64 target = due - currentFrame > static_cast<f64>(catchUp) ? currentFrame + catchUp : static_cast<i64>(due);
    if (target <= currentFrame) {
        target = currentFrame + 1;
    }
    nextDue = static_cast<f64>(target) * secondsPerFrame;
    Advance(target);
}

void MoviePlayer::StartVideo()
{
    if (readerState.load() == ReaderState::Failed) {
        Stop();
        return;
    }
    // NoChunkLeft is accepted here like Ready. The sound follows in Pace, once the first picture
    // has been drawn.
    if (blockingStart) {
        if (WaitForNextChunk() == ChunkWait::Failed) {
            Stop();
            return;
        }
        videoStarted = true;
        return;
    }
    if (!IsNextChunkReady()) {
        return;
    }
    // This start is spread over several Updates: one starts the sound, later ones check for its
    // voice. The timer restarts last, so that the wait does not count as movie time and make
    // frames late.
    if (!soundStarted) {
        soundStarted = true;
        track->Play(loop);
        trackStartedAt = clock.Now();
        return;
    }
    if (track->IsVoiceActive() || clock.Now() - trackStartedAt >= kTrackStartWaitSeconds) {
        RestartTimer();
        videoStarted = true;
    }
}

bool MoviePlayer::WaitForTrack()
{
    const f64 start = clock.Now();
    while (!track->IsVoiceActive()) {
        if (clock.Now() - start >= kTrackStartWaitSeconds) {
            return false;
        }
        clock.Sleep(1);
    }
    return true;
}

MoviePlayer::ChunkWait MoviePlayer::WaitForNextChunk() const
{
    for (;;) {
        {
            const std::lock_guard guard(lock);
            // Checked before the reader's state, so that a chunk already there is used even after
            // the reader has ended or failed.
            if (readerBuffer == consumerBuffer) {
                return ChunkWait::Ready;
            }
        }
        const ReaderState state = readerState.load();
        if (state == ReaderState::NoChunkLeft) {
            return ChunkWait::NoChunkLeft;
        }
        if (state == ReaderState::Failed) {
            return ChunkWait::Failed;
        }
        ::Sleep(1);
    }
}

bool MoviePlayer::SwitchChunk()
{
    if (WaitForNextChunk() != ChunkWait::Ready) {
        return false;
    }
    const std::lock_guard guard(lock);
    frameInChunk = 0;
    consumerBuffer = 1 - consumerBuffer;
    readPos = 0;
    return true;
}

bool MoviePlayer::DecodeAtReadPos()
{
    const auto shown = static_cast<std::size_t>(consumerBuffer);
    KmvFrameRecord record;
    if (!ReadKmvFrameRecord(chunkBuffers[shown].Data(), chunkSizes[shown], readPos, record)) {
        return false;
    }
    // Only remembered here; readPos itself moves in Advance.
    nextReadPos = record.next;
    // A frame that does not decode leaves the last picture in place.
    decoder->Decode(record.bytes, record.size, frame);
    return true;
}

void MoviePlayer::Show()
{
    if (halfHeight) {
        picture.CopyFromBitmapInterlaced(frame);
    } else {
        picture.CopyFromBitmap(frame);
    }
    Draw();
}

void MoviePlayer::Draw()
{
    const bool smooth = scaled || halfHeight;
    if (smooth) {
        SetFilter(TextureFilter::Trilinear);
    }
    picture.Draw(sprite);
    if (smooth) {
        SetFilter(TextureFilter::Point);
    }
}

void MoviePlayer::Pace()
{
    // The picture is drawn first and then held back until the due time that the previous Update
    // set. Frame 0 has no due time; with a blocking start it starts the sound and the timer
    // instead.
    if (currentFrame != 0) {
        while (GetElapsed() < nextDue) {
            clock.Sleep(1);
        }
        return;
    }
    if (blockingStart && !track->IsPlaying()) {
        track->Play(loop);
        WaitForTrack();
        RestartTimer();
    }
}

void MoviePlayer::Advance(const i64 target)
{
    // Skipped frames are decoded too, because later MPEG-4 frames build on earlier ones. The
    // target frame itself is left for the next Update to decode.
    while (currentFrame < target && currentFrame < frameCount) {
        ++currentFrame;
        // Tested before the chunk's end, so that a last chunk that is exactly full is switched
        // once, not twice.
        if (currentFrame == frameCount) {
            if (!loop || !SwitchChunk()) {
                Stop();
                return;
            }
            currentFrame = 0;
            RestartTimer();
            return;
        }
        ++frameInChunk;
        if (frameInChunk == framesPerChunk) {
            if (!SwitchChunk()) {
                Stop();
                return;
            }
        } else {
            readPos = nextReadPos;
        }
        if (currentFrame < target && !DecodeAtReadPos()) {
            Stop();
            return;
        }
    }
}
