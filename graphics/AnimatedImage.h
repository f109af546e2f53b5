#pragma once

#include "graphics/TiledImage.h"
#include "platform/MemoryFile.h"
#include "platform/Types.h"

#include <memory>

class Sprite;
class Stream;

// A "KAN10" sequence of "KIM10" frames played on the engine clock. The frames stay compressed
// in memory; only the shown one is decoded, into one tiled image.
class AnimatedImage {
public:
    AnimatedImage();
    AnimatedImage(const AnimatedImage&) = delete;
    AnimatedImage& operator=(const AnimatedImage&) = delete;
    ~AnimatedImage();

    // Frees the frames and the decoded picture's textures: the animation is empty and draws nothing.
    void Clear();
    // Copies every frame's bytes; decodes nothing. False, with the animation unchanged, for another
    // magic, a rate of 0 frames per second, frames that do not fit the stream, or an animation or
    // frame past kMostPicturePixels (said on standard error by name; null: "a picture").
    bool Read(Stream& stream, const char* name = nullptr);
    // Through the file system (packages first).
    bool Load(const char* path);
    // From a plain disk file.
    bool LoadFile(const char* path);
    // Only the header: through the file system when the resource manager reads packages, else
    // from disk. False when the file cannot be opened or is not a "KAN10" file.
    static bool ReadSize(const char* path, i32* width, i32* height);

    // Starts from frame 0 at the clock's time now.
    void Play(bool looping);
    // Keeps the frame shown.
    void Stop() { playing = 0; }
    // Picks the frame for the clock's time and decodes it when it changed.
    void Update();
    // Update, then the decoded picture; nothing at all without frames.
    void Draw(const Sprite& sprite);
    // Decodes a frame into the picture and uploads it, keeping its bitmaps. Nothing for an index
    // outside the frames.
    void DecodeFrame(i32 index);
    // Reads a frame into any picture; false for an index outside the frames or a bad frame.
    bool ReadFrame(i32 index, TiledImage& out);

    i32 Width() const { return width; }
    i32 Height() const { return height; }
    i32 FrameCount() const { return frameCount; }
    u8 Flag() const { return flag; }
    // The decoded frame; -1 when none.
    i32 Frame() const { return frame; }
    f32 Duration() const { return duration; }
    bool IsPlaying() const { return playing != 0; }
    bool IsLooping() const { return loop != 0; }
    const TiledImage& Picture() const { return current; }

private:
    i32 width = 0;
    i32 height = 0;
    i32 frameCount = 0;
    u8 flag = 0;
    TiledImage current;
    std::unique_ptr<MemoryFile[]> frames;
    i64 startTicks = 0;
    f32 duration = 0.0f;
    u8 loop = 0;
    u8 playing = 0;
    i32 frame = -1;
};
