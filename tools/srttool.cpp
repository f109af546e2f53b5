// tool-libs: game
// srttool: writes ".srt" subtitle files as the movies carry them and reads them back through the
// engine's own reader.
//   srttool write OUT.srt START END TEXT [START END TEXT...]
//                             cues of seconds (decimal) and one line of text each, with CRLF line
//                             ends, numbered from 1.
//   srttool dump FILE.srt     per cue "start end text", in seconds with three decimals.
// Exit status 1 for bad arguments, a file that cannot be read or written, or a file with bytes
// that no cue holds.

#include "game/SubtitleTrack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: srttool write OUT.srt START END TEXT [START END TEXT...]\n"
                         "       srttool dump FILE.srt\n");
    return 1;
}

bool ParseSeconds(const char* text, double& seconds)
{
    char* end = nullptr;
    seconds = std::strtod(text, &end);
    return end != text && *end == '\0' && seconds >= 0.0 && seconds < 100.0 * 3600.0;
}

std::string Stamp(const double seconds)
{
    const long milliseconds = static_cast<long>(seconds * 1000.0 + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld,%03ld", milliseconds / 3600000, milliseconds / 60000 % 60,
                  milliseconds / 1000 % 60, milliseconds % 1000);
    return text;
}

int Write(const char* path, const int count, char** arguments)
{
    if (count == 0 || count % 3 != 0) {
        return Usage();
    }
    std::string file;
    for (int index = 0; index < count; index += 3) {
        double start = 0.0;
        double end = 0.0;
        if (!ParseSeconds(arguments[index], start) || !ParseSeconds(arguments[index + 1], end)) {
            std::fprintf(stderr, "srttool: bad time in cue %d\n", index / 3 + 1);
            return 1;
        }
        if (std::strpbrk(arguments[index + 2], "\r\n") != nullptr) {
            std::fprintf(stderr, "srttool: the text of cue %d holds a line end\n", index / 3 + 1);
            return 1;
        }
        file += std::to_string(index / 3 + 1) + "\r\n" + Stamp(start) + " --> " + Stamp(end) + "\r\n" +
                arguments[index + 2] + "\r\n\r\n";
    }
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::fprintf(stderr, "srttool: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int Dump(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "srttool: cannot read %s\n", path);
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<SubtitleCue> cues = ParseSrt(bytes.data(), bytes.size());
    if (cues.empty() && !bytes.empty()) {
        std::fprintf(stderr, "srttool: %s holds no whole cue\n", path);
        return 1;
    }
    for (const SubtitleCue& cue : cues) {
        std::printf("%.3f %.3f %s\n", cue.start, cue.end, cue.text.c_str());
    }
    return 0;
}

}  // namespace

int main(const int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "write") == 0) {
        return Write(argv[2], argc - 3, argv + 3);
    }
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0) {
        return Dump(argv[2]);
    }
    return Usage();
}
