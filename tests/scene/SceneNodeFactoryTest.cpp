/*
 * Checks how the type attribute of a node file decides which node LoadSceneNode returns, and which
 * names from data count as staying below their folder. Puzzle types are handed to a factory
 * function that the fixture installs; it notes the key it was asked for and makes nothing, so
 * tests can inspect the request without a real puzzle. The path rules are tested on their own,
 * from a table of names.
 */
#include "scene/NodeFactory.h"
#include "scene/SceneLoader.h"
#include "scene/SceneNode.h"
#include "tests/scene/SceneTestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The factory is a plain function pointer and can carry no state, so its requests go to this
// shared list. The list outlives each test, which is why the fixture empties it.
std::vector<std::string>& PuzzleRequests()
{
    static std::vector<std::string> requests;
    return requests;
}

SceneNode* RefuseEveryPuzzle(const char* key)
{
    PuzzleRequests().push_back(key);
    return nullptr;
}

// The panorama flag is compared only when a node is made; in the other cases its value has no
// effect.
struct NodeTypeCase {
    const char* type;
    bool makesNode;
    bool panorama;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const NodeTypeCase& testCase, std::ostream* os)
{
    *os << "type=" << (testCase.type != nullptr ? testCase.type : "null")
        << " makesNode=" << static_cast<int>(testCase.makesNode)
        << " panorama=" << static_cast<int>(testCase.panorama);
}

class SceneNodeFactoryTest : public SceneTest, public testing::WithParamInterface<NodeTypeCase> {
protected:
    SceneNodeFactoryTest()
    {
        PuzzleRequests().clear();
        SetPuzzleFactory(&RefuseEveryPuzzle);
    }
    // Removes the function again so that tests running later in the same program do not reach it.
    ~SceneNodeFactoryTest() override { SetPuzzleFactory(nullptr); }
};

TEST_P(SceneNodeFactoryTest, TheTypeChoosesTheNodeKind)
{
    data.Write("nodes/n.xml", std::string("<node type=\"") + GetParam().type + "\"/>");
    // The loader returns a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<SceneNode> node(LoadSceneNode("hall", "nodes\\n.xml"));
    ASSERT_EQ(node != nullptr, GetParam().makesNode);
    if (node != nullptr) {
        EXPECT_EQ(node->IsPanorama(), GetParam().panorama);
        EXPECT_TRUE(node->HasAtmosphere());
        EXPECT_STREQ(node->Name(), "hall");
        EXPECT_STREQ(node->Dir(), "nodes\\");
    }
}

// Types are matched ignoring case. An unknown or empty type gives no node, and neither does
// "puzzle_", as the installed factory makes none.
INSTANTIATE_TEST_SUITE_P(Cases, SceneNodeFactoryTest, testing::Values(
    NodeTypeCase{"pano", true, true},
    NodeTypeCase{"PANO", true, true},
    NodeTypeCase{"Stand", true, false},
    NodeTypeCase{"dialogue", false, false},
    NodeTypeCase{"", false, false},
    NodeTypeCase{"puzzle_", false, false}));

// Shares the fixture of the parameterised test but runs without a parameter, so GetParam must not
// be called here.
TEST_F(SceneNodeFactoryTest, APuzzleTypeAsksTheFactoryForItsKey)
{
    // The prefix up to the underscore is matched ignoring case, while the key after it keeps its
    // spelling: "PuZZle_Star" asks for "Star". Without the underscore the factory is not asked at
    // all, hence the single request.
    data.Write("p.xml", "<node type=\"PuZZle_Star\"/>");
    data.Write("q.xml", "<node type=\"puzzlestar\"/>");
    EXPECT_EQ(LoadSceneNode("star", "p.xml"), nullptr);
    EXPECT_EQ(LoadSceneNode("star", "q.xml"), nullptr);
    ASSERT_EQ(PuzzleRequests().size(), 1u);
    EXPECT_EQ(PuzzleRequests()[0], "Star");
}

TEST_F(SceneNodeFactoryTest, ABareFileNameGivesTheCurrentFolder)
{
    data.Write("n.xml", "<node type=\"stand\"/>");
    std::unique_ptr<SceneNode> node(LoadSceneNode("n", "n.xml"));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->Dir(), ".\\");
    EXPECT_EQ(LoadSceneNode("n", "missing.xml"), nullptr);
    EXPECT_EQ(LoadSceneNode("n", nullptr), nullptr);
}

struct ContainedCase {
    const char* name;
    bool contained;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const ContainedCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class SceneDataPathTest : public testing::TestWithParam<ContainedCase> {};

TEST_P(SceneDataPathTest, NamesFromDataStayBelowTheirFolder)
{
    EXPECT_EQ(IsContainedDataPath(GetParam().name), GetParam().contained);
}

// Two dots are refused only as a whole path part, so "..hall.xml" passes while "a\..\b.xml" fails
// even though it would end up inside the folder. A leading slash of either kind, a drive letter
// and an empty name are refused too.
INSTANTIATE_TEST_SUITE_P(Cases, SceneDataPathTest, testing::Values(
    ContainedCase{"hall.xml", true},
    ContainedCase{"sub\\hall.xml", true},
    ContainedCase{"..hall.xml", true},
    ContainedCase{"a\\..\\b.xml", false},
    ContainedCase{"..", false},
    ContainedCase{"..\\x", false},
    ContainedCase{"a/../x", false},
    ContainedCase{"\\x", false},
    ContainedCase{"/x", false},
    ContainedCase{"c:\\x", false},
    ContainedCase{"", false}));

}  // namespace
