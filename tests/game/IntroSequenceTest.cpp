/*
 * Plays level intros, layers of coloured planes with a movie, against a fake decoder, clock and
 * sound, and checks how they fade, stop and fail to load. A case writes the movie and its XML,
 * loads the intro and steps it with UpdateOnce. The fade is judged from the recorded draw calls,
 * where LastFade looks for a black quad over the full screen. Every way an intro ends or is
 * refused has to leave it not pending and without layers.
 */
#include "game/IntroSequence.h"
#include "gui/ColourVertex.h"
#include "movie/MoviePlayer.h"
#include "tests/game/GameMediaFixture.h"
#include "tests/movie/MovieFakes.h"
#include "tests/movie/MovieFixtures.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

// Two layers with small coloured planes, which cannot be mistaken for the black full-screen quad.
// There is no movie element, so tests append one after the closing tag.
constexpr const char* kPlanes = R"(<layers><back><plane min="0,0" max="10,10" color="255,0,0,255"/><x/></back>)"
                                R"(<front><plane min="0,0" max="5,5" color="0,255,0,255"/></front></layers>)";

// Intros of level_00 whose movies are fake frames at 25 frames a second on a fake movie clock.
class IntroSequenceTest : public GameMediaFixture {
protected:
    // Hands the intro a factory that ignores the sound it is given and builds the player on the
    // fixture's own fakes. The lambda captures this, so the intro must not outlive the fixture.
    IntroSequenceTest()
        : intro([this](Sound*, const bool halfHeight) {
              return std::make_unique<MoviePlayer>(&track, halfHeight,
                                                   std::make_unique<movie_test::FakeVideoDecoder>(log), clock);
          })
    {
        input.EnableKeyQueue(true);
    }

    // The default of 50 frames at 25 a second makes a movie of 2 seconds. The movie is written as
    // intro.kmv whatever file the XML names.
    void WriteIntro(const std::string& xml, const i32 frames = 50)
    {
        const std::vector<u8> bytes = movie_test::FakeMovieBytes(32, 16, 25, 5, frames);
        data.Write("level_00/Movie/intro.kmv", std::string(bytes.begin(), bytes.end()));
        data.Write("level_00/Movie/intro.xml", xml);
    }

    // The opacity of the last full-screen black quad drawn, if any.
    std::optional<u8> LastFade() const
    {
        std::optional<u8> alpha;
        // Runs through all draws and lets later matches overwrite earlier ones, so the topmost
        // fade counts. The far corner must be at 800, 600 and the lower 24 bits of the colour
        // zero; the top 8 bits are the opacity, so 0x80000000 gives 128. An empty result means no
        // such quad, which differs from one with opacity 0.
        for (const DrawRecord& draw : device.Draws()) {
            if (draw.vertexFormat != kColourVertexFormat || draw.vertexCount != 4) {
                continue;
            }
            const auto quad = draw.VerticesAs<ColourVertex>();
            if (quad[3].x == 800.0f && quad[3].y == 600.0f && (quad[0].colour & 0xFFFFFF) == 0) {
                alpha = static_cast<u8>(quad[0].colour >> 24);
            }
        }
        return alpha;
    }

    void UpdateOnce()
    {
        // Forgets earlier draws, so LastFade sees those of this update alone.
        device.ClearDraws();
        intro.Update();
        // Lets a little real time pass while the movie has not started; after that the loop runs
        // without waiting.
        if (!intro.Movie().HasStarted()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The fakes are declared before the intro, so they are destroyed after it and outlive the
    // player built on them.
    movie_test::FakeMovieClock clock;
    movie_test::FakeSound track;
    movie_test::DecoderLog log;
    IntroSequence intro;
};

TEST_F(IntroSequenceTest, TheScreenDarkensOverTheLastSecondAndEndsBlackWithTheLayersGone)
{
    WriteIntro(std::string(kPlanes) + R"(<movie file="intro.kmv" pos="10,20"/>)");
    ASSERT_TRUE(intro.Load("level_00"));
    EXPECT_TRUE(intro.IsPending());
    EXPECT_EQ(intro.LayerCount(), 2);
    // The limit on updates turns an intro that never ends into a failed test instead of a hang.
    for (i32 frame = 0; frame < 20000 && intro.IsPending(); ++frame) {
        UpdateOnce();
        if (!intro.IsPending()) {
            break;
        }
        // The movie lasts 2 seconds. With 0.5 seconds left the expected opacity is 127.5, give or
        // take 12. Times between 0.99 and 1.01 are not checked, as rounding may put them on either
        // side of the start of the fade.
        const f32 remaining = 2.0f - intro.Movie().GetTime();
        const std::optional<u8> fade = LastFade();
        if (remaining > 1.01f) {
            EXPECT_FALSE(fade.has_value()) << "fully visible with " << remaining << " s left";
        } else if (remaining < 0.99f) {
            ASSERT_TRUE(fade.has_value()) << remaining;
            EXPECT_NEAR(*fade, (1.0f - remaining) * 255.0f, 12.0f) << remaining;
        }
    }
    EXPECT_FALSE(intro.IsPending());
    EXPECT_EQ(LastFade(), std::optional<u8>(255));
    EXPECT_EQ(intro.LayerCount(), 0);
}

TEST_F(IntroSequenceTest, EscEndsTheMovieAndTheNextUpdateDrawsBlackAndStops)
{
    // 500 frames last 20 seconds, so the black after two updates comes from the key, code 27, and
    // not from the end of the movie.
    WriteIntro(std::string(kPlanes) + R"(<movie file="intro.kmv"/>)", 500);
    ASSERT_TRUE(intro.Load("level_00"));
    UpdateOnce();
    input.Type(27);
    UpdateOnce();
    EXPECT_FALSE(intro.IsPending());
    EXPECT_EQ(LastFade(), std::optional<u8>(255));
    EXPECT_EQ(intro.LayerCount(), 0);
}

TEST_F(IntroSequenceTest, NoIntroWithoutAPlayableMovie)
{
    struct Case {
        const char* name;
        std::string xml;
    };
    // The first case has two readable layers and no movie, so a refused load must also let go of
    // layers it has read. The second fails on the name alone, since WriteIntro does put an
    // intro.kmv in place.
    for (const Case& entry : {Case{"LayersOnly", kPlanes}, Case{"MissingMovie", R"(<movie file="absent.kmv"/>)"},
                              Case{"NotXml", "<layers"}, Case{"EmptyFile", ""}}) {
        SCOPED_TRACE(entry.name);
        WriteIntro(entry.xml);
        EXPECT_FALSE(intro.Load("level_00"));
        EXPECT_FALSE(intro.IsPending());
        EXPECT_EQ(intro.LayerCount(), 0);
    }
    EXPECT_FALSE(intro.Load("level_01")) << "no intro.xml";
}

}  // namespace
