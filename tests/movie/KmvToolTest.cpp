/*
 * Runs the built command line tools as separate processes and checks their exit status, their
 * output and the files they write. A helper starts a tool through the shell with both output
 * streams sent to files in a temporary folder, then gathers the results. Good input has to give
 * status 0 with the expected header or pictures, bad input status 1 with a message.
 */
#include "graphics/BmpCodec.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "tests/movie/MovieFixtures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

using namespace movie_test;

// The status stays -1 unless the tool exited by itself.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The arguments go to the shell as one unquoted string, so they are split at spaces, and paths
// within them must not contain any.
ToolRun RunTool(const TempFolder& folder, const std::string& tool, const std::string& arguments)
{
    const std::string out = (folder.Path() / "out.txt").string();
    const std::string err = (folder.Path() / "err.txt").string();
    const std::string command =
        std::string(CALDREVIN_TOOLS_DIR) + "/" + tool + " " + arguments + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    ToolRun run;
    // A tool ended by a signal has no exit code; -1 keeps such a crash apart from the refusal
    // status 1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFileBytes(out);
    run.err = ReadFileBytes(err);
    return run;
}

TEST(KmvTool, InfoPrintsTheHeader)
{
    const TempFolder folder;
    const ToolRun run = RunTool(folder, "kmvtool", "info " + FixturePath("halves.kmv"));
    ASSERT_EQ(run.status, 0) << run.err;
    // The text stops before the audio offset's value, so the test does not depend on the size of
    // the coded frames.
    EXPECT_NE(run.out.find("width 600\nheight 300\nframes 3\nfps 25\nframes per chunk 2\naudio offset "),
              std::string::npos)
        << run.out;
}

TEST(KmvTool, FramesAreDecodedThroughTheEngineIntoBmpFiles)
{
    const TempFolder folder;
    const ToolRun run = RunTool(folder, "kmvtool", "frames " + FixturePath("halves.kmv") + " " +
                                                       (folder.Path() / "frames").string());
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"frame_0000.bmp", "frame_0001.bmp", "frame_0002.bmp"}) {
        const std::string bytes = folder.Read(std::string("frames/") + name);
        DataBuffer buffer;
        // The codec reads from a DataBuffer, which has to be given its size before the bytes are
        // copied in.
        ASSERT_TRUE(buffer.Resize(static_cast<u32>(bytes.size()))) << name;
        std::copy(bytes.begin(), bytes.end(), buffer.Data());
        Bitmap picture;
        ASSERT_TRUE(BmpCodec().Decode(buffer, picture)) << name;
        EXPECT_EQ(picture.Width(), 600);
        // Pixels are stored blue, green, red, so byte 2 is the red of the first pixel; 215 leaves
        // a margin of 40 below 255 for lossy coding.
        EXPECT_GT(picture.Pixels()[2], 215) << name << ": red at the top left";
    }
    // The movie has 3 frames, numbered from 0, so a fourth file would be one too many.
    EXPECT_TRUE(folder.Read("frames/frame_0003.bmp").empty());
}

// An @ in the arguments stands for the test's temporary folder, whose path is not known yet when
// the cases are listed.
struct BadInput {
    const char* name;
    const char* tool;
    std::string arguments;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const BadInput& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class ToolRefusal : public ::testing::TestWithParam<BadInput> {};

TEST_P(ToolRefusal, ExitsWithStatusOneAndAMessage)
{
    const TempFolder folder;
    folder.Write("garbage.kmv", "KMV10 is not enough for a header");
    folder.Write("garbage.bmp", "BM not a picture");
    folder.Write("track.mp3", "ID3");
    const std::string arguments = GetParam().arguments;
    std::string expanded;
    for (const char c : arguments) {
        expanded += c == '@' ? folder.Path().string() : std::string(1, c);
    }
    const ToolRun run = RunTool(folder, GetParam().tool, expanded);
    // Exactly 1, so neither a crash (-1) nor the shell's 127 for a tool it cannot find passes as a
    // refusal.
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.err.empty());
}

// The make cases with a track get one that exists, so a missing sound file is not what stops them.
INSTANTIATE_TEST_SUITE_P(Tools, ToolRefusal,
    ::testing::Values(BadInput {"InfoOnGarbage", "kmvtool", "info @/garbage.kmv"},
                      BadInput {"InfoOnMissing", "kmvtool", "info @/missing.kmv"},
                      BadInput {"FramesOnGarbage", "kmvtool", "frames @/garbage.kmv @/out"},
                      BadInput {"MakeWithoutTrack", "kmvtool", "make @/m.kmv --fps 25 @/garbage.bmp"},
                      BadInput {"MakeWithZeroFps", "kmvtool", "make @/m.kmv --fps 0 --audio @/track.mp3 x.bmp"},
                      BadInput {"MakeFromABrokenPicture", "kmvtool",
                                "make @/m.kmv --fps 25 --audio @/track.mp3 @/garbage.bmp"},
                      BadInput {"NoCommand", "kmvtool", ""},
                      BadInput {"FramegenBadSize", "framegen", "frames @/f --size 0x3 --count 1"},
                      BadInput {"FramegenBadTone", "framegen", "tone @/t.wav --seconds 0"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

} // namespace
