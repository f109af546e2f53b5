/*
 * Checks that names in a dialogue file cannot lead outside the "Data" folder, for movies and for
 * the label file. Each test puts a real file outside, writes a dialogue that names it in several
 * ways, then loads, enters and renders the node. A watch on file opens shows that nothing outside
 * was touched, and the captured error output shows that the refusal was reported.
 */
#include "scene/DialogueNode.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/scene/SceneTestWorld.h"
#include "tests/support/OpenWatch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

// Counts occurrences that do not overlap. The part must not be empty, since the search moves on by
// its length and would otherwise stay in place for ever.
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// A dialogue whose loop and topic movies are named outside the "Data" folder, where a movie that
// plays lies.
class DialogueMovieNameTest : public SceneTest {
protected:
    DialogueMovieNameTest()
    {
        const std::vector<u8> bytes = movie_test::FakeMovieBytes(32, 16, 25, 5, 5);
        // The temporary stream closes at the end of this statement, so the movie is complete on
        // disk before a test runs. Binary mode keeps its bytes unchanged.
        std::ofstream(Outside(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path Outside() const { return ProgramFolder() / "outside.kmv"; }
};

TEST_F(DialogueMovieNameTest, LoopAndTopicMoviesOutsideTheDataFolderAreRefused)
{
    for (const std::string& name : EscapingNames(Outside(), 4)) {
        SCOPED_TRACE(name);
        // The autoplayed topic marks itself heard.
        game.DeclareVariable("a_var", 1);
        // The loop and the topic share the escaping name, and autoplay makes the topic try its
        // movie without a menu choice, so one pass covers both.
        data.Write("level_00/dlg/dialogue.xml", "<dialogue><topics loop=\"" + name + "\"><topic id=\"a\" movie=\"" +
                                                    name + "\" var=\"a_var\" autoplay=\"true\"/></topics></dialogue>");
        const OpenWatch watch;
        testing::internal::CaptureStderr();
        const std::unique_ptr<DialogueNode> node(LoadDialogueNode("level_00\\dlg\\dialogue.xml"));
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->Enter());
        // Several frames are rendered so that a refusal repeated in every frame would show up in
        // the message count below.
        for (int frame = 0; frame < 5; ++frame) {
            node->Render();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(watch.OutsideOf(ProgramFolder() / "Data"), Paths{});
        EXPECT_NE(said.find("level_00\\dlg\\dialogue.xml: the name \"" + name + "\" leaves the data folder"),
                  std::string::npos)
            << said;
        EXPECT_EQ(CountOf(said, "leaves the data folder"), 2u) << "the loop and the topic once each, not every frame";
        EXPECT_FALSE(node->TopicMovie().IsOpen());
        EXPECT_FALSE(node->LoopMovie().IsOpen());
        node->Unload();
    }
}

TEST_F(DialogueMovieNameTest, ALabelFileOutsideTheDataFolderIsRefused)
{
    std::ofstream(ProgramFolder() / "outside_en.xml") << R"(<s><subtitle id="a" text="From outside"/></s>)";
    // The names are built without an ending because the node appends "_en.xml" itself, which then
    // leads to the file written above.
    for (const std::string& stem : EscapingNames(ProgramFolder() / "outside", 3)) {
        SCOPED_TRACE(stem);
        game.DeclareVariable("a_var", 1);
        data.Write("level_00/dlg/dialogue.xml", "<dialogue><topics loop=\"loop.kmv\" subtitle=\"" + stem +
                                                    "\"><topic id=\"a\" movie=\"a.kmv\" var=\"a_var\"/></topics></dialogue>");
        const OpenWatch watch;
        testing::internal::CaptureStderr();
        const std::unique_ptr<DialogueNode> node(LoadDialogueNode("level_00\\dlg\\dialogue.xml"));
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->Enter());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(watch.OutsideOf(ProgramFolder() / "Data"), Paths{});
        EXPECT_NE(said.find("the name \"" + stem + "_en.xml\" below \"level_00\\dlg\\\" leaves the data folder"),
                  std::string::npos)
            << said;
        node->Render();
        // Had the outside file been read, the first entry would be "From outside". The topic is
        // still offered, only without its text.
        EXPECT_EQ(node->Choices(), (std::vector<std::string>{"", "Quit..."})) << "the label stays empty";
        node->Unload();
    }
}

}  // namespace
