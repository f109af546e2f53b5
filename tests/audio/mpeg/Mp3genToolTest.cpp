/*
 * Runs the mp3gen and mp1gen command line tools through the shell and checks their exit status,
 * messages and output. Run starts mp3gen, returns its exit status and leaves its standard error in
 * errors, while Output names one scratch file that successive runs overwrite. Good command lines
 * are checked by exact file size and by opening the result with the MPEG reading code, bad ones by
 * status 1 and a message. The help test builds its own commands, as it covers both tools and the
 * folder they run in.
 */
#include "audio/MpegLocator.h"
#include "tests/audio/mpeg/MpegTestSupport.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellQuoted.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace {

class Mp3gen : public testing::Test {
protected:
    // The tool's exit status; its standard error goes to errors.
    int Run(const std::string& arguments)
    {
        const std::string errorPath = (folder / "errors.txt").string();
        // The arguments reach the shell as they stand, so a caller has to quote paths in them, as
        // Output does.
        const std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/mp3gen " + arguments + " 2>'" + errorPath + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(errorPath);
        errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A tool ended by a signal has no exit status. No test expects -1, so a crash cannot pass
        // for a refusal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Output() const { return ShellQuoted(folder / "out.mp3"); }

    const std::filesystem::path folder = TestScratchFolder();
    std::string errors;
};

TEST_F(Mp3gen, WritesWholeFramesOfTheRatesVersionThatTheDecoderReadsBack)
{
    // A Layer III frame without padding takes 144 * bitrate / rate bytes from 32000 Hz up and 72 *
    // bitrate / rate below, rounded down. Without --bitrates the sizes are those of 320 and 160
    // kbit/s: 144 * 320000 / 44100 = 1044 and 72 * 160000 / 22050 = 522. Four frames with
    // 160,32,64 use the last bitrate twice: 522 + 104 + 208 + 208.
    const struct {
        const char* arguments;
        std::uintmax_t bytes;
        // Set where other bytes stand before the first frame, so that MpegLocator has to find it;
        // the other outputs are opened as a bare stream.
        bool headed = false;
    } cases[] = {
        {"--rate 44100 --mode msis --frames 3", 3 * 1044},
        {"--rate 48000 --mode mono --frames 2", 2 * 960},
        {"--rate 22050 --mode is --frames 5", 5 * 522},
        {"--rate 8000 --mode stereo --frames 4", 4 * 1440},
        {"--rate 11025 --mode msis --frames 2 --mixed no", 2 * 1044},
        // A bitrate per frame, the last one for the frames after it.
        {"--rate 44100 --mode stereo --frames 3 --bitrates 320,128", 1044 + 2 * 417},
        {"--rate 22050 --mode mono --frames 4 --bitrates 160,32,64", 522 + 104 + 2 * 208},
        // Behind a tag (10 bytes of header, 10 of footer), a false sync and random bytes: read back
        // as a sound file.
        {"--rate 44100 --mode stereo --frames 2 --tag 8192", 10 + 8192 + 2 * 1044, true},
        {"--rate 32000 --mode mono --frames 2 --tag 9000 --footer yes --junk false", 20 + 9000 + 104 + 2 * 1440, true},
        {"--rate 48000 --mode ms --frames 2 --junk 70000", 70000 + 2 * 960, true},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Run(Output() + " " + testCase.arguments), 0) << testCase.arguments << ": " << errors;
        EXPECT_EQ(std::filesystem::file_size(folder / "out.mp3"), testCase.bytes) << testCase.arguments;
        if (testCase.headed) {
            MpegLocator locator;
            EXPECT_EQ(locator.Open((folder / "out.mp3").c_str(), false), kAudioOk) << testCase.arguments;
        } else {
            OpenedStream stream(LoadFile((folder / "out.mp3").string()));
            EXPECT_EQ(stream.Open(), 0) << testCase.arguments;
        }
    }
}

struct BadArguments {
    const char* name;
    const char* arguments;
};

// gtest finds this through the type's namespace when it prints a parameter; without it a failure
// would show the raw bytes of two pointers.
void PrintTo(const BadArguments& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class Mp3genRefusal : public Mp3gen, public testing::WithParamInterface<BadArguments> {};

TEST_P(Mp3genRefusal, SaysWhyAndExits1)
{
    const std::string arguments = GetParam().arguments;
    // NoOutput runs the tool with nothing at all. The other cases get a usable output path, so the
    // refusal has to come from the argument under test.
    EXPECT_EQ(Run(arguments.empty() ? "" : Output() + " " + arguments), 1);
    EXPECT_NE(errors.find("mp3gen:"), std::string::npos) << errors;
}

// The names become part of the test names, so they must be unique and hold only letters and
// digits. Several cases sit close to accepted input: 320 is a valid bitrate at 44100 Hz but not at
// 22050, "--bitrate" is one letter short of the real option, and a tag of 100 is refused where
// 8192 is taken.
INSTANTIATE_TEST_SUITE_P(Arguments, Mp3genRefusal,
                         testing::Values(BadArguments{"NoOutput", ""}, BadArguments{"RateOfNoVersion", "--rate 44000"},
                                         BadArguments{"UnknownMode", "--mode dual"},
                                         BadArguments{"NoFrames", "--frames 0"},
                                         BadArguments{"TooManyFrames", "--frames 10001"},
                                         BadArguments{"UnknownOption", "--bitrate 128"},
                                         BadArguments{"OptionWithoutValue", "--rate"},
                                         BadArguments{"MixedNeitherYesNorNo", "--mixed maybe"},
                                         BadArguments{"TagBeforeMpeg2", "--rate 22050 --tag 8192"},
                                         BadArguments{"JunkBeforeMpeg25", "--rate 8000 --junk false"},
                                         BadArguments{"TagTooSmall", "--tag 100"},
                                         BadArguments{"FooterWithoutTag", "--footer yes"},
                                         BadArguments{"JunkOfNoSize", "--junk some"},
                                         BadArguments{"BitrateOfNoTable", "--bitrates 320,100"},
                                         BadArguments{"BitrateOfAnotherVersion", "--rate 22050 --bitrates 320"},
                                         BadArguments{"BitratesWithAGap", "--bitrates 320,,128"},
                                         BadArguments{"BitrateTooLowForTheFrames", "--bitrates 32"}),
                         [](const testing::TestParamInfo<BadArguments>& info) { return std::string(info.param.name); });

// Asked for help, a writer prints its usage; an output named like an option is a mistaken command
// line: neither writes a file.
TEST_F(Mp3gen, HelpAndAnOutputNamedLikeAnOptionWriteNoFile)
{
    const struct {
        const char* command;
        int status;
    } cases[] = {
        {"mp3gen --help", 0},
        {"mp1gen --help", 0},
        {"mp3gen --rate 22050", 1},
        {"mp3gen -x", 1},
        {"mp1gen --rate 22050", 1},
    };
    const std::filesystem::path output = folder / "said.txt";
    for (const auto& c : cases) {
        // The tool runs inside the scratch folder, so a file wrongly named "-x" or "--rate" would
        // land where the scan below looks. The tools directory has to be an absolute path for
        // this. Both output streams are kept, so the usage text is found whichever one it goes to.
        const std::string command = "cd " + ShellQuoted(folder) + " && " + CALDREVIN_TOOLS_DIR + "/" + c.command +
                                    " >" + ShellQuoted(output) + " 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.command;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.command;
        std::ifstream in(output);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The shortened prefix fits the usage line of either tool.
        EXPECT_NE(said.find("usage: mp"), std::string::npos) << c.command << ": " << said;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename().string().front() == '-', false) << c.command << " wrote " << entry.path();
        }
    }
}

TEST_F(Mp3gen, AnOutputThatCannotBeWrittenExits1)
{
    // The folder "missing" is never created, so the output cannot be opened; the tool has to
    // report that and not pass silently.
    EXPECT_EQ(Run(ShellQuoted(folder / "missing" / "out.mp3")), 1);
    EXPECT_NE(errors.find("cannot write"), std::string::npos) << errors;
}

}  // namespace
