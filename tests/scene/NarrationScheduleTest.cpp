/*
 * Checks the delay that each start word stands for, and that a schedule marks its narrations as
 * played when the clock reaches those delays.
 */
#include "platform/Xml.h"
#include "scene/NarrationSchedule.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

TEST(NarrationScheduleTest, StartWordsGiveTheirDelays)
{
    struct Case {
        const char* word;
        f32 seconds;
    };
    // Case does not matter, and a misspelt or absent word falls back to the 0.8 seconds of "now".
    const Case cases[] = {
        {"fast", 2.8f}, {"NOW", 0.8f}, {"Normal", 5.8f}, {"slow", 20.8f}, {"slwo", 0.8f}, {nullptr, 0.8f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(NarrationSchedule::StartSeconds(c.word), c.seconds) << (c.word != nullptr ? c.word : "none");
    }
}

TEST(NarrationScheduleTest, NarrationsAreTriedOnceWhenDueAndAgainAfterAReset)
{
    FakeClock clock;
    TiXmlDocument document;
    // The x element is passed over, so b has index 1.
    document.Parse(R"(<narrations><narration name="a" start="fast"/><x/><narration name="b" start="slow"/></narrations>)");
    NarrationSchedule schedule;
    schedule.Load(document.RootElement());
    ASSERT_EQ(schedule.Count(), 2);
    schedule.Reset();
    struct Step {
        double advance;
        bool a;
        bool b;
    };
    // The clock stands at 2.7, 2.9, 19.9 and 20.9 seconds after these steps, just before and after
    // the delays of 2.8 and 20.8.
    const Step steps[] = {{2.7, false, false}, {0.2, true, false}, {17.0, true, false}, {1.0, true, true}};
    for (const Step& step : steps) {
        clock.Advance(step.advance);
        schedule.Update();
        EXPECT_EQ(schedule.At(0).played, step.a) << step.advance;
        EXPECT_EQ(schedule.At(1).played, step.b) << step.advance;
    }
    schedule.Reset();
    EXPECT_FALSE(schedule.At(0).played);
    EXPECT_FALSE(schedule.At(1).played);
}

}  // namespace
