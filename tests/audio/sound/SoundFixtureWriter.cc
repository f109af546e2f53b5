// Writes the inputs and wrappers of the sound fixtures:
//   tone RATE CHANNELS FRAMES OUT.raw   16-bit little-endian PCM: 440 Hz left, 660 Hz right
//   junk IN.mp3 OUT.mp3                 IN after 7 bytes of junk that end with 0xFF
//   riff IN.mp3 OUT.wav BIG             IN as the "data" chunk after two other chunks; BIG 1
//                                       declares a data size far past the end of the file
//   nosync OUT.bin                      bytes without a layer III frame sync

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Lowest byte first, whatever the host's byte order: 16 goes out as 10 00 00 00 in hex.
void PutU32(Bytes& out, const std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

void PutText(Bytes& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text));
}

bool Save(const char* path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state that the write keeps, so a bad path gives
    // false here and exit code 1 in main.
    return static_cast<bool>(file);
}

Bytes LoadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that can't be opened yields no bytes rather than an error.
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Bytes Tone(const int rate, const int channels, const int frames)
{
    const double pi = 3.14159265358979323846;
    Bytes out;
    for (int frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) / rate;
        const int left = static_cast<int>(std::lround(8000.0 * std::sin(2.0 * pi * 440.0 * t)));
        const int right = static_cast<int>(std::lround(6000.0 * std::sin(2.0 * pi * 660.0 * t)));
        for (int channel = 0; channel < channels; ++channel) {
            // The cast to unsigned keeps the two's complement bits, so the split into bytes holds
            // for negative samples too: -2 becomes 0xFFFE and is written as FE FF.
            const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(channel == 0 ? left : right));
            out.push_back(static_cast<unsigned char>(sample & 0xFF));
            out.push_back(static_cast<unsigned char>(sample >> 8));
        }
    }
    return out;
}

Bytes Riff(const Bytes& mp3, const bool bigDataSize)
{
    Bytes body;
    PutText(body, "WAVE");
    PutText(body, "fmt ");
    PutU32(body, 16);
    body.insert(body.end(), 16, 0x55);
    PutText(body, "LIST");
    PutU32(body, 6);
    // These six bytes hold FF FB and FF FA, which look like layer III frame headers. A reader that
    // scans for a sync instead of stepping over chunks by their size would stop here, before the
    // real data.
    body.insert(body.end(), {0xFF, 0xFB, 0x90, 0x00, 0xFF, 0xFA});
    PutText(body, "data");
    PutU32(body, bigDataSize ? 0xFFFFFFF0u : static_cast<std::uint32_t>(mp3.size()));
    body.insert(body.end(), mp3.begin(), mp3.end());
    Bytes out;
    PutText(out, "RIFF");
    // Counts all that follows this field: 50 bytes of headers and chunks plus the MP3. It stays
    // true even when the data chunk declares 0xFFFFFFF0.
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes NoSync()
{
    Bytes out;
    for (int i = 0; i < 4096; ++i) {
        // Every seventh byte is 0xFF and the rest stay below 0xE0, so within the loop no 0xFF is
        // followed by the three set bits that complete a sync.
        out.push_back(static_cast<unsigned char>(i % 7 == 0 ? 0xFF : (i * 13) % 0xE0));
    }
    // Near misses: FF E3 and FF F3 do name layer III, but the FF after each gives the invalid
    // bitrate index 15; FF FF and FF FE name layer I.
    out.insert(out.end(), {0xFF, 0xE3, 0xFF, 0xFF, 0xFE, 0xFF, 0xF3, 0xFF});
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "tone" && argc == 6) {
        return Save(argv[5], Tone(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]))) ? 0 : 1;
    }
    if (command == "junk" && argc == 4) {
        // If IN starts with a frame, the last junk byte makes FF FF with the frame's own first
        // byte, so a scan has to advance by one byte, not two, to find it.
        Bytes out = {'J', 'U', 'N', 'K', 0xFF, 0x00, 0xFF};
        const Bytes mp3 = LoadFile(argv[2]);
        out.insert(out.end(), mp3.begin(), mp3.end());
        return Save(argv[3], out) ? 0 : 1;
    }
    if (command == "riff" && argc == 5) {
        return Save(argv[3], Riff(LoadFile(argv[2]), std::atoi(argv[4]) != 0)) ? 0 : 1;
    }
    if (command == "nosync" && argc == 3) {
        return Save(argv[2], NoSync()) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: tone|junk|riff|nosync ...\n");
    // A known command with the wrong number of arguments ends here too; 2 sets misuse apart from
    // the 1 of a failed save.
    return 2;
}
