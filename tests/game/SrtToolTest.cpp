/*
 * Runs the srttool program through the shell and checks its exit status, its output and the file
 * it writes. What the tool writes is parsed by the engine's ParseSrt and also dumped by the tool
 * itself, so the writer and both readers have to agree.
 */
#include "game/SubtitleTrack.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct ToolResult {
    int status = -1;
    std::string out;
};

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class SrtToolTest : public testing::Test {
protected:
    ToolResult Run(const std::string& arguments) const
    {
        const std::filesystem::path out = folder.Path() / "tool.out";
        // std::system returns a status but no text, so the output goes through a file in the
        // test's own folder.
        const std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/srttool " + arguments + " >'" + out.string() +
                                    "' 2>/dev/null";
        const int status = std::system(command.c_str());
        // The exit code is packed inside the wait status and is valid only after a normal exit; a
        // tool killed by a signal gives -1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out)};
    }

    TempFolder folder;
};

TEST_F(SrtToolTest, WritesCrLfCuesThatTheEngineReadsBack)
{
    const std::string path = (folder.Path() / "intro_en.srt").string();
    ASSERT_EQ(Run("write '" + path + "' 1.5 3 'Hello there' 3725.004 3726 Bye").status, 0);
    const std::string bytes = ReadAll(path);
    // 36 bytes are the number line (3), the times line (29 + 2) and the first two letters of the
    // text.
    EXPECT_EQ(bytes.substr(0, 36), "1\r\n00:00:01,500 --> 00:00:03,000\r\nHe");
    const std::vector<SubtitleCue> cues = ParseSrt(bytes.data(), bytes.size());
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text, "Hello there");
    EXPECT_NEAR(cues[1].start, 3725.004f, 0.001f);
    const ToolResult dump = Run("dump '" + path + "'");
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out, "1.500 3.000 Hello there\n3725.004 3726.000 Bye\n");
}

TEST_F(SrtToolTest, BadInputEndsWithStatusOne)
{
    const std::string junk = folder.Write("junk.srt", "no cue here").string();
    // In turn: a file without a cue, a file that does not exist, an end time that is no number, a
    // cue without text and an unknown command.
    for (const std::string& arguments : {std::string("dump '") + junk + "'", std::string("dump /nonexistent.srt"),
                                         std::string("write /tmp/never.srt 1 x text"), std::string("write /tmp/never.srt 1 2"),
                                         std::string("frobnicate")}) {
        EXPECT_EQ(Run(arguments).status, 1) << arguments;
    }
}

}  // namespace
