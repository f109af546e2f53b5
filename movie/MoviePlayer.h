#pragma once

#include "audio/Thread.h"
#include "graphics/Sprite.h"
#include "graphics/TiledImage.h"
#include "movie/KmvFormat.h"
#include "movie/MovieAudioFile.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/DiskFile.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

class IMovieClock;
class IVideoDecoder;
class Sound;

// Plays one "KMV10" movie on the 2D layer: a reader thread keeps the next chunk of coded video in
// memory; the main thread decodes, shows and paces the frames in Update. The sound track plays
// through the owner's sound.
class MoviePlayer final : public Thread {
public:
    // The track is the sound of the owner's movie slot; it is not owned.
    MoviePlayer(Sound* track, bool halfHeight);
    // With a decoder and a clock of the caller's; the clock must outlive the player.
    MoviePlayer(Sound* track, bool halfHeight, std::unique_ptr<IVideoDecoder> decoder, IMovieClock& clock);
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;
    ~MoviePlayer() override;

    // Reads and checks the header, makes the picture and the decoder, loads the track.
    bool Open(const char* path);
    void Play(bool loop, bool blockingStart);
    // Once a frame on the main thread: decodes, shows and paces.
    void Update();
    void Stop();
    void Close();

    void SetPosition(f32 x, f32 y);
    void SetSize(i32 w, i32 h);
    void SetColour(u32 argb);
    // The current picture stays; the movie is not decoded any further.
    void Freeze() { frozen = true; }

    // The next chunk is in memory, or the reader has none left and the movie does not loop.
    bool IsNextChunkReady() const;

    bool IsPlaying() const { return playing.load() != 0; }
    // The first frame is being shown.
    bool HasVideoStarted() const { return videoStarted; }
    f32 GetDuration() const { return duration; }
    i32 GetWidth() const { return width; }
    i32 GetHeight() const { return height; }
    i32 GetCurrentFrame() const { return currentFrame; }
    bool IsScaled() const { return scaled; }
    // Seconds on the movie clock.
    f64 GetElapsed() const;
    const Sprite& GetSprite() const { return sprite; }

    // The reader thread.
    void Run(u32 arg) override;

private:
    enum class ReaderState : u8 { Reading, NoChunkLeft, Failed };
    enum class ChunkWait : u8 { Ready, NoChunkLeft, Failed };

    bool ReadHeader(const char* path);
    bool CreatePicture();
    void FreeChunkBuffers();
    bool ReadChunkInto(i32 buffer);
    void ReadAhead();

    void StartVideo();
    bool WaitForTrack();
    ChunkWait WaitForNextChunk() const;
    bool SwitchChunk();
    bool DecodeAtReadPos();
    void Show();
    void Draw();
    void Pace();
    void Advance(i64 target);
    void RestartTimer();

    std::unique_ptr<IVideoDecoder> decoder;
    IMovieClock& clock;
    TiledImage picture;
    Sprite sprite;
    std::atomic<u8> playing {0};
    DiskFile file;
    i32 width = 0;
    i32 height = 0;
    i32 fps = 0;
    i32 frameCount = 0;
    i32 framesPerChunk = 0;
    f32 duration = 0.0f;
    bool halfHeight = false;
    bool scaled = false;
    i32 consumerBuffer = -1;
    i32 readerBuffer = 0;
    std::array<DataBuffer, 2> chunkBuffers;
    std::array<u32, 2> chunkSizes {};
    std::atomic<ReaderState> readerState {ReaderState::Reading};
    i32 currentFrame = 0;
    i32 frameInChunk = 0;
    u32 readPos = 0;
    u32 nextReadPos = 0;
    Bitmap frame;
    f64 timerStart = 0.0;
    f64 trackStartedAt = 0.0;
    f64 nextDue = 0.0;
    f64 secondsPerFrame = 0.0;
    MovieAudioFile audioFile;
    Sound* track = nullptr;
    u32 audioOffset = 0;
    bool loop = false;
    bool blockingStart = false;
    bool soundStarted = false;
    bool videoStarted = false;
    bool frozen = false;
    bool opened = false;
    mutable std::mutex lock;
};
