/*
 * Runs the built mpadec tool through the shell and checks its exit status, its messages and the
 * WAV files it writes. Inputs come from fixtures in the build tree or are put together in memory
 * and saved to a scratch folder, which also takes the outputs. Samples are judged by comparison:
 * with the same stream decoded from a plainer file, or with what MpegLocator's decoder reads from
 * the same input. Where samples alone matter, the 44 bytes of WAV header are skipped.
 */
#include "audio/MpegLocator.h"
#include "tests/audio/mpeg/MpegTestSupport.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellQuoted.h"
#include "tools/common/SoundHeads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The paths go between plain single quotes, so they must hold no single quote themselves; extra
// stays unquoted so that the shell takes it as options.
int RunMpadec(const std::string& input, const std::string& output, const std::string& extra = "")
{
    const std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/mpadec '" + input + "' '" + output + "' " +
                                extra + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // std::system gives an encoded wait status. A command that did not exit normally becomes -1,
    // which differs from both the 0 and the 1 that the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool's exit status; its standard error goes to errors.
int RunMpadecSaying(const std::filesystem::path& input, const std::filesystem::path& output, std::string& errors)
{
    const std::filesystem::path errorPath = output.string() + ".errors";
    const std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/mpadec " + ShellQuoted(input) + " " +
                                ShellQuoted(output) + " 2>" + ShellQuoted(errorPath);
    const int status = std::system(command.c_str());
    // The shell creates this file even when the tool prints nothing, and std::system returns after
    // the command has ended, so the text read here is complete, or empty.
    std::ifstream in(errorPath);
    errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void SaveBytes(const std::filesystem::path& path, const std::vector<u8>& bytes)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::vector<u8> SoundFixture(const std::string& name)
{
    return LoadFile(std::string(CALDREVIN_BINARY_DIR) + "/fixtures/audio/sound/" + name);
}

std::vector<u8> Joined(std::vector<u8> head, const std::vector<u8>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// GoogleTest builds a new object for each test, so folder is set again before each test body runs.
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
    // The RIFF size is 0 and the "data" size reads 0x7FFFFFFF in little-endian order, so neither
    // tells where the sound stops; the end of the file must. The 3 bytes of "junk" have one pad
    // byte behind them, which must be skipped to reach "data".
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
    // A float sample takes 4 bytes and a 16-bit one 2, so behind headers of equal length the
    // sample data doubles.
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
        // Three cases share gen44s.mp3, so the reference output is named after the case to keep
        // the files apart.
        const std::string aloneOut = Artifact(std::string("alone_") + c.name + ".wav");
        const std::string out = Artifact(std::string(c.name) + ".wav");
        ASSERT_EQ(RunMpadec(sound(c.alone), aloneOut), 0) << c.alone;
        ASSERT_EQ(RunMpadec(sound(c.name), out), 0) << c.name;
        const std::vector<u8> expected = LoadFile(aloneOut);
        // 4608 bytes are one frame of 1152 samples in two 16-bit channels; asking for more keeps
        // two nearly empty files from passing as equal.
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
    // The first test decodes this same input with status 0, so the failure here comes from the
    // unknown option.
    EXPECT_EQ(RunMpadec(MpegFixture("l2_44_96_mono.mp2"), out, "--bogus"), 1);
}

// mpadec finds a file's stream as the game does: it writes the samples the game plays at the
// game's rate, and says with the reason and status 1 that the game plays no sound from a file.
TEST_F(Mpadec, DecodesWhatTheGamePlaysAndSaysWhatItDoesNot)
{
    const std::vector<u8> mpeg2 = SoundFixture("gen22s.mp3");
    const std::vector<u8> mpeg1 = SoundFixture("gen44s.mp3");
    // Guards the iterator range below. An unpadded layer III frame of 320 kbit/s at 44100 Hz has
    // 1044 bytes: 144 * 320000 / 44100 = 1044.9, rounded down.
    ASSERT_GT(mpeg1.size(), 1044u);
    const std::vector<u8> oneFrame(mpeg1.begin(), mpeg1.begin() + 1044);
    sound_heads::Bytes list;
    sound_heads::PutText(list, "INFOISFT");
    // Growing the 8 characters to 17 bytes gives the chunk an odd size, the case in which a pad
    // byte matters.
    list.resize(17, 'x');
    // With an empty payload the file ends in the 8-byte id and size of its "data" chunk, which the
    // "no_data.wav" case cuts off.
    const sound_heads::Bytes noData = sound_heads::RiffFile({{"LIST", list}}, {}, true);
    // A null why marks a file that must decode; otherwise it is the reason the tool must print.
    const struct {
        const char* name;
        std::vector<u8> bytes;
        const char* why;
    } cases[] = {
        {"mpeg2_behind_tag.mp3", Joined(sound_heads::CoverTag(8192, false), mpeg2), nullptr},
        {"layer2.mp2", LoadFile(MpegFixture("l2_44_96_mono.mp2")), nullptr},
        {"odd_chunk_unpadded.wav", sound_heads::RiffFile({{"LIST", list}}, mpeg1, false), nullptr},
        {"odd_chunk_padded.wav", sound_heads::RiffFile({{"LIST", list}}, mpeg1, true), nullptr},
        {"frame_and_two_bytes.mp3", Joined(oneFrame, {0x00, 0x00}), "its bytes are no MPEG audio"},
        {"zeros.mp3", std::vector<u8>(2 << 20, 0), "no MPEG audio frame begins in its first mebibyte"},
        {"empty_data.wav", sound_heads::RiffFile({{"LIST", list}}, {}, true), "its bytes are no MPEG audio"},
        {"no_data.wav", std::vector<u8>(noData.begin(), noData.end() - 8), "the RIFF file has no \"data\" chunk"},
        {"missing.mp3", {}, "the file cannot be opened"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path input = folder / c.name;
        // The case without bytes writes no file, which is what makes "missing.mp3" missing.
        if (!c.bytes.empty()) {
            SaveBytes(input, c.bytes);
        }
        const std::filesystem::path output = folder / (std::string(c.name) + ".wav");
        std::string errors;
        const int status = RunMpadecSaying(input, output, errors);
        if (c.why != nullptr) {
            EXPECT_EQ(status, 1) << c.name;
            EXPECT_NE(errors.find(std::string("mpadec: the game plays no sound from ") + input.string() + ": " + c.why),
                      std::string::npos)
                << c.name << ": " << errors;
            continue;
        }
        ASSERT_EQ(status, 0) << c.name << ": " << errors;
        MpegLocator game;
        ASSERT_EQ(game.Open(input.c_str(), false), kAudioOk) << c.name;
        std::vector<u8> played;
        std::vector<u8> piece(65536);
        // Starting got at 1 merely enters the loop; a read of 0 bytes appends nothing and ends it.
        for (u32 got = 1; got != 0;) {
            got = game.Decoder().Read(piece.data(), static_cast<u32>(piece.size()));
            played.insert(played.end(), piece.begin(), piece.begin() + got);
        }
        const std::vector<u8> wav = LoadFile(output.string());
        ASSERT_GT(wav.size(), 44u) << c.name;
        // The WAV header holds the rate in little-endian order from byte 24: 44100 is 0xAC44,
        // stored as 0x44, 0xAC, 0. Three bytes suffice for rates below 2^24.
        const u32 rate = static_cast<u32>(wav[24]) | static_cast<u32>(wav[25]) << 8 | static_cast<u32>(wav[26]) << 16;
        EXPECT_EQ(rate, static_cast<u32>(game.GetRate())) << c.name;
        EXPECT_EQ(std::vector<u8>(wav.begin() + 44, wav.end()), played) << c.name;
        EXPECT_GT(played.size(), 4608u) << c.name;
    }
}

}  // namespace
