/*
 * Plays a sequence of compressed pictures by the clock, with one picture decoded at a time.
 * Reading checks the header, copies each frame's bytes aside, and replaces the old animation once
 * all of them have passed. Drawing runs the update, which turns the time since the start into a
 * frame index and decodes when it differs from the frame held. Playback has to be started after
 * each successful read, since that leaves the animation stopped.
 */
#include "graphics/AnimatedImage.h"

#include "graphics/ImageBytes.h"
#include "graphics/PictureSize.h"
#include "graphics/ResourceManager.h"
#include "platform/DiskFile.h"
#include "platform/EngineClock.h"
#include "platform/FileHandle.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr u8 kMagic[5] = {'K', 'A', 'N', '1', '0'};
// 5 bytes of magic, 2 each for width and height, 4 for the frame count, 1 each for the flag and
// the rate.
constexpr u32 kHeaderSize = 15;
// The smallest frame record: its size field.
constexpr u64 kSmallestFrameRecord = 4;

struct KanHeader {
    u16 width = 0;
    u16 height = 0;
    u32 frameCount = 0;
    u8 flag = 0;
    u8 framesPerSecond = 0;
};

bool ReadHeader(Stream& stream, KanHeader& out)
{
    u8 bytes[kHeaderSize];
    if (stream.Read(bytes, kHeaderSize) != kHeaderSize || std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    out.width = LoadU16(bytes + 5);
    out.height = LoadU16(bytes + 7);
    out.frameCount = LoadU32(bytes + 9);
    out.flag = bytes[13];
    out.framesPerSecond = bytes[14];
    return true;
}

// A frame that holds a picture past the bound would be refused at every decode: the animation
// is refused once, when it is read.
bool FrameSizeFits(MemoryFile& frame, const char* const name)
{
    i32 frameWidth = 0;
    i32 frameHeight = 0;
    // A frame whose size cannot be read passes, so it does not refuse the whole animation here.
    const bool fits = !TiledImage::ReadSize(frame, &frameWidth, &frameHeight) ||
                      PictureSizeFits(frameWidth, frameHeight, name);
    frame.Rewind();
    return fits;
}

}  // namespace

AnimatedImage::AnimatedImage() : startTicks(EngineClockNow()) {}

AnimatedImage::~AnimatedImage()
{
    Clear();
}

void AnimatedImage::Clear()
{
    frames.reset();
    frameCount = 0;
    frame = -1;
    playing = 0;
    current.ReleaseTextures();
}

bool AnimatedImage::Read(Stream& stream, const char* const name)
{
    KanHeader header;
    // Each frame takes at least its 4-byte size field, so a count of 1000 needs 4000 bytes left; a
    // false count cannot ask for a huge array. A rate of 0 would divide by zero below.
    if (!ReadHeader(stream, header) || header.framesPerSecond == 0 ||
        u64{header.frameCount} * kSmallestFrameRecord > BytesLeft(stream) ||
        !PictureSizeFits(header.width, header.height, name)) {
        return false;
    }
    std::unique_ptr<MemoryFile[]> newFrames(new (std::nothrow) MemoryFile[header.frameCount]);
    if (newFrames == nullptr) {
        return false;
    }
    for (u32 i = 0; i < header.frameCount; ++i) {
        u8 sizeField[4];
        if (stream.Read(sizeField, 4) != 4) {
            return false;
        }
        const u32 size = LoadU32(sizeField);
        if (size > BytesLeft(stream) || !newFrames[i].OpenFrom(stream, size) || !FrameSizeFits(newFrames[i], name)) {
            return false;
        }
    }
    Clear();
    frames = std::move(newFrames);
    width = header.width;
    height = header.height;
    frameCount = static_cast<i32>(header.frameCount);
    flag = header.flag;
    duration = static_cast<f32>(header.frameCount) / static_cast<f32>(header.framesPerSecond);
    return true;
}

bool AnimatedImage::Load(const char* path)
{
    FileHandle file;
    return file.Open(path, kModeRead) && Read(file, path);
}

bool AnimatedImage::LoadFile(const char* path)
{
    DiskFile file;
    return file.Open(path, kModeRead) && Read(file, path);
}

bool AnimatedImage::ReadSize(const char* path, i32* outWidth, i32* outHeight)
{
    KanHeader header;
    if (!ReadResourceFile(path, [&header](Stream& file) { return ReadHeader(file, header); })) {
        return false;
    }
    *outWidth = header.width;
    *outHeight = header.height;
    return true;
}

void AnimatedImage::Play(const bool looping)
{
    loop = looping ? 1 : 0;
    playing = 1;
    // -1 matches no index, so the next update decodes even when frame 0 was the one held.
    frame = -1;
    startTicks = EngineClockNow();
}

void AnimatedImage::Update()
{
    if (frameCount == 0) {
        return;
    }
    // A stopped animation asks for the frame it holds, or for frame 0 when it holds none, so
    // drawing without Play shows the first picture.
    f64 index = frame >= 0 ? frame : 0;
    if (playing != 0) {
        // With 30 frames in 2 seconds, 0.5 s gives 7.5, cut to frame 7. At 2.5 s the position is
        // 37: a loop wraps it to 7, a single run stops and keeps the last decoded frame.
        const f64 position = std::trunc(EngineSecondsSince(startTicks) / duration * frameCount);
        if (position >= frameCount && loop == 0) {
            playing = 0;
            return;
        }
        index = std::fmod(position, static_cast<f64>(frameCount));
    }
    if (index >= 0.0 && index != frame) {
        DecodeFrame(static_cast<i32>(index));
    }
}

void AnimatedImage::Draw(const Sprite& sprite)
{
    if (frameCount == 0) {
        return;
    }
    Update();
    current.Draw(sprite);
}

bool AnimatedImage::ReadFrame(const i32 index, TiledImage& out)
{
    if (index < 0 || index >= frameCount) {
        return false;
    }
    frames[index].Rewind();
    return out.Read(frames[index]);
}

void AnimatedImage::DecodeFrame(const i32 index)
{
    if (index < 0 || index >= frameCount) {
        return;
    }
    // Set before the read, so a frame that fails to decode is not tried again at each draw while
    // its index stays due.
    frame = index;
    if (ReadFrame(index, current)) {
        current.Upload(false);
    }
}
