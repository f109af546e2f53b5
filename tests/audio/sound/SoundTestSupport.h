#pragma once

#include "audio/AudioSystem.h"
#include "audio/Sound.h"
#include "audio/mpeg/MpegAudioPipe.h"
#include "audio/pipe/FilePipe.h"
#include "compat/dsound/DSoundTest.h"
#include "compat/win32/Win32Time.h"
#include "platform/Stream.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace sound_test {

using Samples = std::vector<std::int16_t>;

inline std::string FixturePath(const std::string& name)
{
    return std::string(CALDREVIN_BINARY_DIR) + "/fixtures/audio/sound/" + name;
}

inline std::vector<u8> FixtureBytes(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes into folder a RIFF file whose "data" chunk holds the first 600 bytes of a 1044-byte
// frame: the decoder opens on its header, estimates one frame and decodes none. Its path.
inline std::string WriteCutFrameRiff(const std::filesystem::path& folder)
{
    constexpr u32 kKept = 600;
    const std::vector<u8> sound = FixtureBytes("gen44s.mp3");
    std::vector<u8> bytes = {'R', 'I', 'F', 'F', 0xF0, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a',
                             static_cast<u8>(kKept & 0xFF), static_cast<u8>(kKept >> 8), 0, 0};
    bytes.insert(bytes.end(), sound.begin(), sound.begin() + std::min<std::size_t>(kKept, sound.size()));
    const std::string path = (folder / "cutframe.wav").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The decoder's 16-bit output of a file that starts with a frame, to its last frame; with
// afterRewind, the output that follows a decode to the end and a seek back to 0.
inline Samples DecodeReference(const std::string& name, const bool afterRewind = false)
{
    FilePipe file;
    if (file.Open(FixturePath(name).c_str(), false) != 0) {
        return {};
    }
    MpegAudioPipe decoder;
    i32 rate = 0;
    bool stereo = false;
    if (decoder.Open(&file, &rate, &stereo, 1, 0, 0) != 0) {
        return {};
    }
    Samples samples;
    Samples piece(1 << 14);
    for (int pass = afterRewind ? 2 : 1; pass > 0; --pass) {
        if (!samples.empty()) {
            decoder.Seek(0);
            samples.clear();
        }
        for (u32 got = 0; (got = decoder.Read(piece.data(), static_cast<u32>(piece.size() * 2))) != 0;) {
            samples.insert(samples.end(), piece.begin(), piece.begin() + got / 2);
        }
    }
    decoder.Close();
    file.Close();
    return samples;
}

// Sleeps in 1 ms steps until the device reports the sound's voice as playing: a stream's thread
// starts it once it has decoded its first half, late on a loaded machine. A minute guards against
// a hang. True when it did.
inline bool WaitUntilVoiceActive(const Sound& sound)
{
    for (int waited = 0; !sound.IsVoiceActive() && waited < 60000; ++waited) {
        Sleep(1);
    }
    return sound.IsVoiceActive();
}

// A read-only stream over bytes in memory. It counts the bytes read before headEnd and from it on,
// for a test thread to read while a decode thread reads the stream.
class BytesStream final : public Stream {
public:
    explicit BytesStream(std::vector<u8> content, const u32 headEnd = 0) : bytes(std::move(content)), head(headEnd) {}

    bool Open(const char*, i32) override { return true; }
    void Close() override {}
    u32 Read(void* buffer, const u32 count) override
    {
        const u32 n = std::min<u32>(count, static_cast<u32>(bytes.size()) - position);
        if (n != 0) {
            std::memcpy(buffer, bytes.data() + position, n);
            const u32 inHead = position < head ? std::min(n, head - position) : 0;
            headBytesRead += inHead;
            bodyBytesRead += n - inHead;
            position += n;
        }
        return n;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return static_cast<u32>(bytes.size()); }
    u32 Seek(const i32 offset, const i32 origin) override
    {
        i64 base = origin == kSeekFromCurrent ? position : (origin == kSeekFromEnd ? bytes.size() : 0);
        position = static_cast<u32>(std::clamp<i64>(base + offset, 0, static_cast<i64>(bytes.size())));
        return position;
    }

    std::atomic<u64> headBytesRead = 0;
    std::atomic<u64> bodyBytesRead = 0;

private:
    std::vector<u8> bytes;
    u32 head;
    u32 position = 0;
};

// An AudioSystem on the DirectSound driver whose mixer runs only when a test renders.
class OfflineAudio {
public:
    OfflineAudio()
    {
        DirectSoundTestOptions options;
        options.offline = true;
        SetDirectSoundTestOptions(options);
        opened = audio.OpenDevice(0, 0x101, 44100) && audio.GetOpenDevice() == 0;
        audio.OpenVoices(50);
    }
    ~OfflineAudio()
    {
        audio.CloseAudio();
        SetDirectSoundTestOptions(DirectSoundTestOptions{});
    }

    static Samples Render(const u32 frames)
    {
        Samples out(static_cast<std::size_t>(frames) * 2);
        RenderDirectSoundOffline(out.data(), frames);
        return out;
    }

    AudioSystem audio{nullptr};
    bool opened = false;
};

} // namespace sound_test
