#include "tests/audio/mpeg/MpegTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

int RunMpadec(const std::string& input, const std::string& output, const std::string& extra = "")
{
    const std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/mpadec '" + input + "' '" + output + "' " +
                                extra + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Mpadec : public testing::Test {
protected:
    std::string Artifact(const std::string& name) const { return (folder / name).string(); }

    const std::filesystem::path folder = TestScratchFolder();
};

TEST_F(Mpadec, DecodesRawAndRiffStreams)
{
    const std::string raw = MpegFixture("l2_44_96_mono.mp2");
    const std::string out = Artifact("mpadec_raw.wav");
    ASSERT_EQ(RunMpadec(raw, out), 0);
    const std::vector<u8> wav = LoadFile(out);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");

    // The same stream inside a RIFF file whose "data" chunk follows another chunk (odd-sized,
    // padded) and declares more bytes than remain.
    const std::vector<u8> body = LoadFile(raw);
    std::vector<u8> riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k', 3, 0, 0, 0, 1, 2, 3, 0,
                            'd', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0x7F};
    riff.insert(riff.end(), body.begin(), body.end());
    const std::string riffPath = Artifact("mpadec_in.wav");
    std::ofstream(riffPath, std::ios::binary).write(reinterpret_cast<const char*>(riff.data()),
                                                    static_cast<std::streamsize>(riff.size()));
    const std::string riffOut = Artifact("mpadec_riff.wav");
    ASSERT_EQ(RunMpadec(riffPath, riffOut), 0);
    EXPECT_EQ(LoadFile(riffOut), wav);

    const std::string floatOut = Artifact("mpadec_float.wav");
    ASSERT_EQ(RunMpadec(raw, floatOut, "--float"), 0);
    EXPECT_EQ(LoadFile(floatOut).size() - 44, (wav.size() - 44) * 2);
}

// A raw stream that does not begin with a frame is decoded from its first frame as a sound file's
// is found: behind an encoder's tag with a cover, a tag larger than a mebibyte, a false sync and
// 900 KiB of random bytes.
TEST_F(Mpadec, DecodesStreamsBehindTagsFalseSyncsAndJunkAsTheStreamAlone)
{
    const auto sound = [](const std::string& name) {
        return std::string(CALDREVIN_BINARY_DIR) + "/fixtures/audio/sound/" + name;
    };
    const struct {
        const char* name;
        const char* alone;
    } cases[] = {
        {"gencover3s44s.mp3", "gen3s44s.mp3"},
        {"gentag1536k44s.mp3", "gen44s.mp3"},
        {"genfalsesync44s.mp3", "gen44s.mp3"},
        {"genjunk900k44s.mp3", "gen44s.mp3"},
    };
    for (const auto& c : cases) {
        const std::string aloneOut = Artifact(std::string("alone_") + c.name + ".wav");
        const std::string out = Artifact(std::string(c.name) + ".wav");
        ASSERT_EQ(RunMpadec(sound(c.alone), aloneOut), 0) << c.alone;
        ASSERT_EQ(RunMpadec(sound(c.name), out), 0) << c.name;
        const std::vector<u8> expected = LoadFile(aloneOut);
        EXPECT_GT(expected.size(), 44u + 4608u) << c.alone;
        EXPECT_EQ(LoadFile(out), expected) << c.name;
    }
}

TEST_F(Mpadec, BadInputFailsWithStatusOne)
{
    const std::string garbage = Artifact("mpadec_garbage.bin");
    std::ofstream(garbage, std::ios::binary) << "RIFF\x10\0\0\0WAVEjunk\xff\xff\xff\xff";
    const std::string out = Artifact("mpadec_none.wav");
    EXPECT_EQ(RunMpadec(garbage, out), 1);
    EXPECT_EQ(RunMpadec(Artifact("missing.mp3"), out), 1);
    EXPECT_EQ(RunMpadec(MpegFixture("l2_44_96_mono.mp2"), out, "--bogus"), 1);
}

}  // namespace
