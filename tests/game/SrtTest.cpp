/*
 * Feeds small subtitle files held in memory to ParseSrt and steps a SubtitleTrack through chosen
 * times. The parser runs as one parameterised test: each row of Cases() pairs the bytes of a file
 * with the cues expected from it. The track tests hand their cues straight to SetCues and read the
 * calls recorded by the fixture's game after Update, so parsing and playback are checked apart.
 */
#include "game/SubtitleTrack.h"
#include "tests/game/GameMediaFixture.h"

#include <string>
#include <vector>

namespace {

struct CueText {
    f32 start;
    f32 end;
    std::string text;
};

struct SrtCase {
    const char* name;
    std::string file;
    std::vector<CueText> cues;
};

const std::string kLongText(600, 'x');

std::vector<SrtCase> Cases()
{
    // Times become seconds: 01:02:03,004 is 3600 + 120 + 3 + 0.004 = 3723.004. A times line that
    // is short or holds letters still gives a cue, with 0 for the end it lacks, but a file that
    // stops inside its times line gives none.
    return {
        {"CrLf", "1\r\n00:00:01,500 --> 00:00:03,000\r\nOne\r\n\r\n2\r\n01:02:03,004 --> 01:02:04,000\r\nTwo\r\n\r\n",
         {{1.5f, 3.0f, "One"}, {3723.004f, 3724.0f, "Two"}}},
        {"LfOnly", "1\n00:00:01,500 --> 00:00:03,000\nOne\n\n2\n00:00:04,000 --> 00:00:05,000\nTwo\n\n",
         {{1.5f, 3.0f, "One"}, {4.0f, 5.0f, "Two"}}},
        {"StrayCarriageReturn", "1\r00:00:01,000 --> 00:00:02,000\r\nOne\r\r\n", {{1.0f, 2.0f, "One"}, }},
        {"LastCueWithoutSeparator", "1\r\n00:00:01,000 --> 00:00:02,000\r\nOne", {{1.0f, 2.0f, "One"}}},
        {"CutInTheTimes", "1\r\n00:00:01,000 --> 00:0", {}},
        {"CutTimesLineInACue", "1\r\n00:00:01\r\nShort\r\n\r\n", {{1.0f, 0.0f, "Short"}}},
        {"CutAfterTheNumber", "1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\n\r\n2\r\n", {{1.0f, 2.0f, "One"}}},
        {"EmptyCueText", "1\r\n00:00:01,000 --> 00:00:02,000\r\n\r\n\r\n", {{1.0f, 2.0f, ""}}},
        {"LongLineIsCut", "1\r\n00:00:01,000 --> 00:00:02,000\r\n" + kLongText + "\r\n\r\n",
         {{1.0f, 2.0f, std::string(kSrtLineSize - 1, 'x')}}},
        {"LettersInTheTimes", "1\r\nab:cd:01,000 --> 00:00:0x,000\r\nOne\r\n\r\n", {{1.0f, 0.0f, "One"}}},
        {"Empty", "", {}},
    };
}

class SrtReads : public testing::TestWithParam<SrtCase> {};

TEST_P(SrtReads, TheCuesOfTheFile)
{
    const SrtCase& entry = GetParam();
    // The bytes lie at the very end of their own block, so that a read past them is caught.
    std::vector<char> bytes(entry.file.begin(), entry.file.end());
    const std::vector<SubtitleCue> cues = ParseSrt(bytes.data(), bytes.size());
    // Stops the test on a different count, because the loop uses one index for both lists.
    ASSERT_EQ(cues.size(), entry.cues.size());
    for (std::size_t index = 0; index < cues.size(); ++index) {
        EXPECT_NEAR(cues[index].start, entry.cues[index].start, 0.001f) << index;
        EXPECT_NEAR(cues[index].end, entry.cues[index].end, 0.001f) << index;
        EXPECT_EQ(cues[index].text, entry.cues[index].text) << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SrtReads, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SrtCase>& info) { return info.param.name; });

class SubtitleTrackTest : public GameMediaFixture {
protected:
    SubtitleTrack track;
};

TEST_F(SubtitleTrackTest, ACueIsShownAtItsStartEmptiedAfterItsEndAndNeverShownAgain)
{
    track.SetCues({{1.5f, 3.0f, "one"}, {3.5f, 4.0f, "two"}});
    struct Step {
        f32 time;
        std::vector<std::string> calls;
    };
    // Each list holds the calls of its own Update alone. The end belongs to the cue, so 3.0
    // changes nothing and 3.1 empties it. Going back to 1.5 neither brings "one" back nor hides
    // "two".
    const std::vector<Step> steps = {
        {0.0f, {}},
        {1.4f, {}},
        {1.5f, {"ShowSubtitle(one)"}},
        {2.9f, {}},
        {3.0f, {}},
        {3.1f, {"ShowSubtitle()"}},
        {3.4f, {}},
        {3.6f, {"ShowSubtitle(two)"}},
        {1.5f, {}},
        {9.0f, {"ShowSubtitle()"}},
        {9.5f, {}},
    };
    for (const Step& step : steps) {
        game.ClearCalls();
        track.Update(step.time);
        EXPECT_EQ(game.Calls(), step.calls) << "at " << step.time;
    }
    EXPECT_FALSE(track.IsActive());
}

TEST_F(SubtitleTrackTest, ACueSkippedOverIsEmptiedWithoutBeingShown)
{
    track.SetCues({{1.0f, 2.0f, "missed"}, {2.5f, 3.0f, "seen"}});
    // A single jump passes the whole first cue and lands inside the second, so one Update makes
    // both calls, in cue order.
    track.Update(2.6f);
    EXPECT_EQ(game.Calls(), (std::vector<std::string>{"ShowSubtitle()", "ShowSubtitle(seen)"}));
}

TEST_F(SubtitleTrackTest, AnEmptyTrackStaysInactive)
{
    track.SetCues({});
    track.Update(1.0f);
    EXPECT_FALSE(track.IsActive());
    EXPECT_TRUE(game.Calls().empty());
}

}  // namespace
