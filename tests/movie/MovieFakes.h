/*
 * Replaces the clock, video decoder, sound, texture, render device and input device with fakes, so
 * that movies play under a clock the tests control. A frame here is only its number:
 * FakeVideoDecoder paints the number into the bitmap and notes it in a DecoderLog, and
 * RecordingTexture reads it back through FrameNumberAt when the picture is copied or uploaded. A
 * test can thus compare decoded and shown frames as plain lists. The render and input fakes put
 * themselves into global pointers and clear them when destroyed, so one of each may live at a
 * time.
 */
#pragma once

#include "audio/Sound.h"
#include "graphics/RenderDevice.h"
#include "graphics/Texture.h"
#include "movie/MovieClock.h"
#include "movie/VideoDecoder.h"
#include "platform/Bitmap.h"
#include "platform/InputDevice.h"
#include "platform/Stream.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace movie_test {

// Time moves only when a test advances it or a player sleeps on it.
class FakeMovieClock final : public IMovieClock {
public:
    f64 Now() const override { return static_cast<f64>(nanoseconds.load()) / 1e9; }
    // Returns at once after moving the clock; the yield lets other threads run, since the caller
    // spends no real time here.
    void Sleep(const u32 milliseconds) override
    {
        // Widened before the multiplication: in 32 bits the product would wrap from 4295 ms on.
        // Sleep(40) adds 40,000,000 ns.
        nanoseconds += static_cast<i64>(milliseconds) * 1000000;
        std::this_thread::yield();
    }
    void Advance(const f64 seconds) { nanoseconds += static_cast<i64>(seconds * 1e9); }

private:
    // Atomic so that a test can advance the time while another thread reads it. It starts at 5
    // seconds, not zero, so tests compare two readings instead of expecting an absolute time.
    std::atomic<i64> nanoseconds {5000000000};
};

// What fake decoders did; outlives the decoders the players own.
struct DecoderLog {
    // Guards the list, the counts and the live flag, which the decoder changes while holding it;
    // hold is atomic instead, so a waiting decode keeps the lock free.
    std::mutex lock;
    std::vector<u32> decoded;
    i32 creates = 0;
    i32 destroys = 0;
    // True between a Create and the next Destroy, so that a repeated Destroy is counted once.
    bool live = false;
    // While set, every decode waits (the decode thread stalls before its next picture).
    std::atomic<bool> hold {false};

    // Returns a copy made under the lock, so the caller can compare it while a decoder goes on
    // appending.
    std::vector<u32> Decoded()
    {
        const std::lock_guard guard(lock);
        return decoded;
    }
};

// Frames are 4-byte frame numbers; decoding paints every pixel (blue = the number's low byte,
// green = its next byte, red 0x80) and keeps the number in the first four bytes.
class FakeVideoDecoder final : public IVideoDecoder {
public:
    explicit FakeVideoDecoder(DecoderLog& log) : log(log) {}

    bool Create(const i32 newWidth, const i32 newHeight) override
    {
        // Must come before the lock is taken: Destroy locks the same mutex, which is not
        // recursive. It also makes a second Create count as a destroy of the first.
        Destroy();
        const std::lock_guard guard(log.lock);
        width = newWidth;
        height = newHeight;
        ++log.creates;
        log.live = true;
        return true;
    }
    bool Decode(const u8* bytes, const u32 length, Bitmap& target) override
    {
        // Refused input returns before the hold and leaves no entry in the log.
        if (length < 4 || target.Width() != width || target.Height() != height) {
            return false;
        }
        // Spins outside the lock, so Decoded() still answers while a decode is held.
        while (log.hold.load()) {
            std::this_thread::yield();
        }
        u32 number = 0;
        std::memcpy(&number, bytes, 4);
        for (i32 y = 0; y < height; ++y) {
            // Rows are found by pitch, which may exceed width * 3. The target must have 24 bits
            // per pixel, as three bytes are written for each.
            u8* pixel = target.Pixels() + static_cast<std::size_t>(y) * target.Pitch();
            for (i32 x = 0; x < width; ++x, pixel += 3) {
                // Frame 258 (0x0102) is painted as the bytes 2, 1, 0x80.
                pixel[0] = static_cast<u8>(number);
                pixel[1] = static_cast<u8>(number >> 8);
                pixel[2] = 0x80;
            }
        }
        // The number is logged only after the picture is complete, so a logged frame is a finished
        // one.
        const std::lock_guard guard(log.lock);
        log.decoded.push_back(number);
        return true;
    }
    // Can be called at any time, also twice or before a Create; only a live decoder raises the
    // count.
    void Destroy() override
    {
        const std::lock_guard guard(log.lock);
        if (log.live) {
            ++log.destroys;
            log.live = false;
        }
    }

private:
    // Held by reference, so the log must outlive the decoder.
    DecoderLog& log;
    i32 width = 0;
    i32 height = 0;
};

// The frame number a fake decoder painted at that pixel.
inline u32 FrameNumberAt(const Bitmap& bitmap, const i32 x, const i32 y)
{
    // Three or four bytes per pixel both work, as the number sits in the first two.
    const i32 bytes = bitmap.Bpp() / 8;
    const u8* pixel = bitmap.Pixels() + static_cast<std::size_t>(y) * bitmap.Pitch() + static_cast<std::size_t>(x) * bytes;
    // Only 16 bits survive the painting: frame 300 comes back as 0x2C | 0x01 << 8 = 300, but frame
    // 65536 would read as 0.
    return pixel[0] | (static_cast<u32>(pixel[1]) << 8);
}

// A sound track that plays at once or never, and keeps the bytes it was loaded from.
class FakeSound final : public Sound {
public:
    AudioError LoadFromStream(Stream& stream) override
    {
        // Sized for the whole stream first, then cut to what the read delivered, so a short read
        // shows up as a shorter list.
        loaded.resize(stream.GetSize());
        stream.Seek(0, kSeekFromStart);
        const u32 got = stream.Read(loaded.data(), static_cast<u32>(loaded.size()));
        loaded.resize(got);
        // The bytes are kept even when a test has set an error as the result.
        return loadResult;
    }
    AudioError Load(const char*, bool) override { return kAudioFileNotFound; }
    void Unload() override { ++unloads; }
    void Play(const bool loop) override
    {
        ++plays;
        looping = loop;
        playing = true;
        // With activeOnPlay false the track counts as playing but its voice never becomes active,
        // which is how a test imitates a track that does not start.
        voiceActive = activeOnPlay;
    }
    void Stop() override
    {
        playing = false;
        voiceActive = false;
    }
    void SetVolume(i32) override {}
    void Pause() override {}
    void Resume() override {}
    bool IsPlaying() const override { return playing; }
    bool IsVoiceActive() const override { return voiceActive; }
    f32 GetDuration() const override { return 0.0f; }
    void SetPanning(i32) override {}

    AudioError loadResult = kAudioOk;
    bool activeOnPlay = true;
    std::vector<u8> loaded;
    i32 plays = 0;
    i32 unloads = 0;
    bool looping = false;
    bool playing = false;
    bool voiceActive = false;
};

// A texture that keeps what reached it: the frame number at each copy's window, and the last
// upload whole.
class RecordingTexture final : public Texture {
public:
    struct Copy {
        i32 srcX;
        i32 srcY;
        bool everyOtherRow;
        u32 frameNumber;
    };

    RecordingTexture(const i32 width, const i32 height, const u32 flags) : width(width), height(height), flags(flags) {}

    // Keeps a full copy of the pixels, so a test can examine them after the source bitmap has
    // changed. Rows are copied one by one because the two pitches may differ.
    void Upload(const Bitmap& bitmap) override
    {
        ++uploads;
        uploaded.Create(bitmap.Width(), bitmap.Height(), bitmap.Bpp());
        for (i32 y = 0; y < bitmap.Height(); ++y) {
            std::memcpy(uploaded.Pixels() + static_cast<std::size_t>(y) * uploaded.Pitch(),
                        bitmap.Pixels() + static_cast<std::size_t>(y) * bitmap.Pitch(),
                        static_cast<std::size_t>(bitmap.Width()) * (bitmap.Bpp() / 8));
        }
        uploadedFrames.push_back(FrameNumberAt(bitmap, 0, 0));
    }
    // Keeps the position and the frame number found there, not the pixels; the position must lie
    // inside the bitmap.
    void CopyFromBitmap(const i32 srcX, const i32 srcY, const Bitmap& bitmap, const bool everyOtherRow) override
    {
        copies.push_back({srcX, srcY, everyOtherRow, FrameNumberAt(bitmap, srcX, srcY)});
    }
    void Reserved3() override {}
    void OnDeviceLost() override {}
    void OnDeviceReset() override {}

    const i32 width;
    const i32 height;
    const u32 flags;
    i32 uploads = 0;
    Bitmap uploaded;
    std::vector<u32> uploadedFrames;
    std::vector<Copy> copies;

private:
    // Private, so a texture cannot be made on the stack or deleted through this type; it has to be
    // released through its base.
    ~RecordingTexture() override = default;
};

// The render device of the movie tests; installs itself as g_renderDevice.
class MovieRenderDevice final : public RenderDevice {
public:
    MovieRenderDevice() { g_renderDevice = this; }
    // A copy would take the global pointer with it when destroyed, so copying is ruled out.
    MovieRenderDevice(const MovieRenderDevice&) = delete;
    MovieRenderDevice& operator=(const MovieRenderDevice&) = delete;
    ~MovieRenderDevice() override { g_renderDevice = nullptr; }

    u32 MakeColor(const u8 r, const u8 g, const u8 b, const u8 a) override { return PackArgb(r, g, b, a); }
    u32 GetMultiSampleMask() override { return 0; }
    bool Init(Window*) override { return true; }
    bool SetDisplay(const DisplayMode*) override { return true; }
    bool FindDisplayMode(DisplayMode*, bool) override { return false; }
    const char* GetLastErrorText() override { return ""; }
    i32 Present() override { return 0; }
    void Clear(f32, f32, f32) override {}
    void ClearDepth(f32) override {}
    void ClearStencil(u32) override {}
    void Reserved11(u32, u32, u32) override {}
    // The caller receives the texture to release; the device keeps a plain pointer for the tests
    // and never deletes it.
    i32 CreateTexture(Texture** out, const i32 width, const i32 height, const u32 flags) override
    {
        auto* texture = new RecordingTexture(width, height, flags);
        textures.push_back(texture);
        *out = texture;
        return 0;
    }
    void SetTexture(Texture*) override {}
    void CreateRenderTarget(RenderTarget**, Texture*) override {}
    void CopyBackBuffer(i32, i32, i32, i32, Texture*) override {}
    void ReadBackBuffer(i32, i32, i32, i32, Bitmap*) override {}
    void SetMaterial(const MaterialColors*) override {}
    void SetLight(u32, const Light*) override {}
    void SetAmbient(const ColorValue*) override {}
    void SetFog(const FogParams*) override {}
    void SetState(u32, u32) override {}
    void SetTextureMode(const u32 kind, const u32 value) override { textureModes.emplace_back(kind, value); }
    void SetAlphaTest(u32, u32) override {}
    void SetBlend(u32, u32) override {}
    bool CheckDevice() override { return true; }
    void Reserved26() override {}
    void BeginScene() override {}
    void EndScene() override {}
    void SetViewport(const f32[4]) override {}
    void GetViewport(f32[4]) override {}
    void SetTransform(u32, const Matrix4*) override {}
    void GetTransform(u32, Matrix4*) override {}
    void SetVertexFormat(u32) override {}
    void DrawIndexedUP32(u32, const void*, u32, const u32*, u32) override {}
    void DrawIndexedUP(u32, const void*, u32, const u16*, u32) override {}
    void DrawUP(u32, const void*, u32) override { ++draws; }

    // Textures made so far, in order; released ones dangle.
    std::vector<RecordingTexture*> textures;
    // Every mode set, as kind and value in call order, so a test can see a mode being set and put
    // back.
    std::vector<std::pair<u32, u32>> textureModes;
    i32 draws = 0;
};

// Keys and buttons as the tests set them: keyboard keys latch a press until queried, mouse
// buttons read as they are.
class FakeInputDevice final : public IInputDevice {
public:
    FakeInputDevice() { g_inputDevice = this; }
    FakeInputDevice(const FakeInputDevice&) = delete;
    FakeInputDevice& operator=(const FakeInputDevice&) = delete;
    ~FakeInputDevice() override { g_inputDevice = nullptr; }

    // Sets both the held state and the latch, so Press followed by Release still reads as one
    // press.
    void Press(const i32 key)
    {
        down[key] = true;
        latched[key] = true;
    }
    void Release(const i32 key) { down[key] = false; }

    void GetCursorPos(i32& x, i32& y) const override
    {
        x = 0;
        y = 0;
    }
    bool IsMouseButtonDown(const i32 button) const override { return Down(button); }
    ButtonPoints GetButtonPoints(i32) const override { return {}; }
    // Keys 1 and 2 are the mouse buttons and give their present state. For the others, Press(32),
    // Release(32) and two queries give true, then false.
    bool IsKeyDown(const i32 key) const override
    {
        if (key == 1 || key == 2) {
            return Down(key);
        }
        const bool pressed = Down(key) || latched[key];
        // Cleared even when the key is still held, so a key queried while down and then released
        // reads as up.
        latched[key] = false;
        return pressed;
    }
    void EnableKeyQueue(bool) override {}
    bool PopKey(u32&) override { return false; }
    void PushKey(u32) override {}

private:
    bool Down(const i32 key) const
    {
        const auto found = down.find(key);
        return found != down.end() && found->second;
    }

    std::map<i32, bool> down;
    // Mutable because the const query IsKeyDown uses up the latch.
    mutable std::map<i32, bool> latched;
};

} // namespace movie_test
