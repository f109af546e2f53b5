#pragma once

#include "audio/Thread.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/DiskFile.h"

#include <atomic>
#include <memory>
#include <mutex>

class IMovieClock;
class IVideoDecoder;
class Texture;

// Plays the video of a "KMV10" movie into one texture: a decode thread reads and decodes the
// frames on the movie's clock into a buffer of its own and hands over each finished frame; the
// main thread uploads it in Update. The sound track is not played.
class MovieTexture final : public Thread {
public:
    MovieTexture();
    // With a decoder and a clock of the caller's; the clock must outlive the texture.
    MovieTexture(std::unique_ptr<IVideoDecoder> decoder, IMovieClock& clock);
    MovieTexture(const MovieTexture&) = delete;
    MovieTexture& operator=(const MovieTexture&) = delete;
    ~MovieTexture() override;

    // Not owned; set before Open. A 24-bit bitmap of the movie's size whose first byte of each
    // pixel becomes the texel's alpha.
    void SetAlphaMask(const Bitmap* mask) { alphaMask = mask; }
    // False for a missing file, a bad header, a mask of another size or depth, or no decoder.
    bool Open(const char* path);
    // Starts from the first frame; with waitStarted returns once the first frame is decoded.
    void Play(bool loop, bool waitStarted);
    // Once a frame on the main thread: uploads a finished frame. Null while nothing is shown yet
    // and once the movie has ended and been joined.
    Texture* Update();
    void Stop();
    void Close();
    bool IsFrameReady() const;

    f32 GetDuration() const { return duration; }
    // Seconds on the movie's clock.
    f64 GetElapsed() const;

    // The decode thread.
    void Run(u32 arg) override;

private:
    bool MaskFits() const;
    bool CreateFrames();
    bool DecodeFrames(i32 count);
    bool ReadFrame();
    void BuildMaskedFrame();
    bool PublishFrame(bool waitForTaken);
    void RestartTimer();
    void Rewind();

    std::unique_ptr<IVideoDecoder> decoder;
    IMovieClock& clock;
    Texture* texture = nullptr;
    DiskFile file;
    i32 width = 0;
    i32 height = 0;
    i32 fps = 0;
    i32 frameCount = 0;
    i32 framesPerChunk = 0;
    u32 audioOffset = 0;
    f32 duration = 0.0f;
    bool opened = false;
    bool running = false;
    std::atomic<u8> started {0};
    bool loop = false;
    bool finished = false;
    i32 currentFrame = 0;
    u32 chunkBytesLeft = 0;
    DataBuffer frameData;
    u32 frameBytes = 0;
    // The decoder writes into frame; a finished picture (frame, or maskedFrame with a mask) is
    // swapped into readyFrame, which only the upload reads.
    Bitmap frame;
    Bitmap maskedFrame;
    Bitmap readyFrame;
    bool frameReady = false;
    const Bitmap* alphaMask = nullptr;
    std::atomic<f64> timerStart {0.0};
    f64 secondsPerFrame = 0.0;
    mutable std::mutex lock;
};
