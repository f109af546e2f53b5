// MPEG audio (layers I to III) decoded to the end, as a streamed sound reads it.
#include "audio/mpeg/MpegAudioPipe.h"
#include "audio/pipe/FilePipe.h"
#include "fuzz/FuzzHarness.h"
#include "tests/platform/files/StringStream.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get();
    StringStream stream(std::string(FuzzHarness::AsText(data, size)));
    FilePipe file;
    if (file.OpenStream(&stream) != 0) {
        return 0;
    }
    MpegAudioPipe decoder;
    i32 rate = 0;
    bool stereo = false;
    if (decoder.Open(&file, &rate, &stereo, 1, 0, 0) != 0) {
        return 0;
    }
    std::vector<u8> buffer(16384);
    // A bounded number of reads: a stream of a few kilobytes holds far fewer frames.
    for (int reads = 0; reads < 4096 && decoder.Read(buffer.data(), static_cast<u32>(buffer.size())) > 0; ++reads) {
    }
    return 0;
}
