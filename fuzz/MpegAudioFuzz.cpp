// MPEG audio (layers I to III) decoded to the end, as a streamed sound reads it, asking after each
// read whether the decoder is at its end: once straight from the bytes, once from where a sound
// file's audio is found (a RIFF "data" chunk, else the first frame of any version and layer past
// an ID3v2 tag, confirmed by the next header, the end or the trailing tags), and from there again
// after a seek back to its start, as a loop reads it, its frames first counted as a sound held in
// memory counts them. Then loaded as a sound held in memory, through the sound manager.
#include "audio/MpegLocator.h"
#include "audio/SoundManager.h"
#include "audio/mpeg/MpegAudioPipe.h"
#include "audio/pipe/FilePipe.h"
#include "fuzz/FuzzHarness.h"
#include "tests/platform/files/StringStream.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A bounded number of reads: a stream of a few kilobytes holds far fewer frames.
void ReadToTheEnd(DataPipe& decoder)
{
    std::vector<u8> buffer(16384);
    for (int reads = 0; reads < 4096 && decoder.Read(buffer.data(), static_cast<u32>(buffer.size())) > 0; ++reads) {
        decoder.Control(kPipeIsReadEnd, nullptr, 0);
    }
}

void DecodeStraight(const std::string_view bytes)
{
    StringStream stream{std::string(bytes)};
    FilePipe file;
    if (file.OpenStream(&stream) != 0) {
        return;
    }
    MpegAudioPipe decoder;
    i32 rate = 0;
    bool stereo = false;
    if (decoder.Open(&file, &rate, &stereo, 1, 0, 0) != 0) {
        return;
    }
    ReadToTheEnd(decoder);
}

void DecodeAsASoundFile(const std::string_view bytes)
{
    StringStream stream{std::string(bytes)};
    MpegLocator locator;
    if (locator.OpenStream(stream) != kAudioOk) {
        return;
    }
    locator.LeastDecodedBytes(INT32_MAX);
    ReadToTheEnd(locator.Decoder());
    locator.Decoder().Seek(0);
    ReadToTheEnd(locator.Decoder());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get();
    const std::string_view bytes = FuzzHarness::AsText(data, size);
    DecodeStraight(bytes);
    DecodeAsASoundFile(bytes);
    FuzzHarness::Get().WriteData("sound.mp3", data, size);
    g_soundManager->ReleaseSlot(g_soundManager->OpenFile("sound.mp3", kSoundNoise, false));
    return 0;
}
