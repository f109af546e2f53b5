/*
 * Runs the pantool command as a separate step per check and judges it by exit status, error text
 * and the files it leaves behind. The suite setup writes the input pictures once into one
 * temporary folder, and the tests share that folder and the prepared list of face arguments. One
 * test builds a panorama and compares the text that the dump command prints for it, another feeds
 * bad arguments, and the last spoils a good file byte by byte and dumps it. Because the folder is
 * shared, output names such as pano.kpn, good.kpn and out.kpn have to stay distinct between tests.
 */
#include "tests/graphics/pano/PanoramaFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace pano_test;

// The pictures are made once per suite rather than once per test, so tests may add files to the
// folder but must not alter the shared inputs.
class PantoolTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new TempFolder();
        // The string holds the face paths as arguments, each as a space followed by a
        // single-quoted path. It therefore goes straight after the output path with no separator,
        // and the tests below cut it at the space and quote.
        faces = new std::string(WriteFacePictures(*folder));
        Picture(384, 256, {250, 250, 250}).Save(folder->Path() / "lamp.bmp");
        Picture(200, 200, {1, 2, 3}).Save(folder->Path() / "square.bmp");
        // One pixel narrower than the 768 x 768 faces, to hit the size check at its edge.
        Picture(767, 768, {1, 2, 3}).Save(folder->Path() / "narrow.bmp");
        folder->Write("notapicture.bmp", "hello");
    }

    static void TearDownTestSuite()
    {
        delete faces;
        delete folder;
        faces = nullptr;
        folder = nullptr;
    }

    static std::string Path(const std::string& name) { return Quoted(folder->Path() / name); }

    static ToolResult Pantool(const std::string& arguments) { return RunTool(*folder, "pantool", arguments); }

    // Static because the suite-level setup and teardown are static and have no fixture object.
    // Both pointers are valid only between those two calls.
    static TempFolder* folder;
    static std::string* faces;
};

TempFolder* PantoolTest::folder = nullptr;
std::string* PantoolTest::faces = nullptr;

// Splits at newlines with getline, so a final newline adds no empty last line: "a\nb\n" gives two
// lines and an empty text gives none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(PantoolTest, WritesFacesAndLayersThatDumpReadsBackThroughTheEngine)
{
    // The animation has to exist before pantool runs, since it is the input of the door layer. Two
    // frames at 5 fps last 2 / 5 = 0.400 s, the duration expected in the dump.
    const ToolResult animation = RunTool(*folder, "imgtool", "kan " + Path("door.kan") + " --fps 5 " +
                                                                 Path("square.bmp") + " " + Path("square.bmp"));
    ASSERT_EQ(animation.status, 0) << animation.err;
    // The two lamp options are separated by Sign, yet they end up in one layer with two faces.
    // Layers are numbered by first appearance after the base: lamp 1, Sign 2, door 3.
    const ToolResult written = Pantool(Path("pano.kpn") + *faces + " --layer lamp 0 100 200 " + Path("lamp.bmp") +
                                       " --layer Sign 4 0 0 " + Path("square.bmp") + " --layer lamp 3 100 300 " +
                                       Path("lamp.bmp") + " --layer door 5 10 20 " + Path("door.kan"));
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.err, "");
    const ToolResult dumped = Pantool("dump " + Path("pano.kpn"));
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    // A face spans 9.9 units over 768 pixels, about 0.01289 per pixel. Lamp at x 100, y 200 on
    // face 0 thus starts at -4.95 + 1.2891 = -3.6609 and its top is at 4.95 - 2.5781 = 2.3719; 384
    // x 256 pixels add 4.95 across and 3.3 down. The tile counts match sides split into powers of
    // two: 200 = 128 + 64 + 8 gives 3 x 3 = 9. An asterisk stands for a byte count that is not
    // pinned.
    const std::vector<std::string> expected = {
        "KPN13 panorama: 4 layers",
        "layer 0 \"base\": shown",
        "  face 0 N: still 768 x 768, 4 tiles, from (-4.9500, -4.9500, 4.9500) to (4.9500, 4.9500, 4.9500)",
        "  face 1 W: still 768 x 768, 4 tiles, from (-4.9500, -4.9500, -4.9500) to (-4.9500, 4.9500, 4.9500)",
        "  face 2 S: still 768 x 768, 4 tiles, from (-4.9500, -4.9500, -4.9500) to (4.9500, 4.9500, -4.9500)",
        "  face 3 E: still 768 x 768, 4 tiles, from (4.9500, -4.9500, -4.9500) to (4.9500, 4.9500, 4.9500)",
        "  face 4 T: still 768 x 768, 4 tiles, from (-4.9500, 4.9500, -4.9500) to (4.9500, 4.9500, 4.9500)",
        "  face 5 B: still 768 x 768, 4 tiles, from (-4.9500, -4.9500, -4.9500) to (4.9500, -4.9500, 4.9500)",
        "layer 1 \"lamp\": hidden, * bytes of face records",
        "  face 0 N: still 384 x 256, 2 tiles, from (-3.6609, -0.9281, 4.9500) to (1.2891, 2.3719, 4.9500)",
        "  face 3 E: still 384 x 256, 2 tiles, from (4.9500, -2.2172, -1.2891) to (4.9500, 1.0828, 3.6609)",
        "layer 2 \"Sign\": hidden, * bytes of face records",
        "  face 4 T: still 200 x 200, 9 tiles, from (-4.9500, 4.9500, -4.9500) to (-2.3719, 4.9500, -2.3719)",
        "layer 3 \"door\": hidden, * bytes of face records",
        "  face 5 B: animated 200 x 200, 2 frames, 0.400 s, from (-4.8211, -4.9500, 2.1141) to (-2.2430, -4.9500, "
        "4.6922)",
    };
    const std::vector<std::string> lines = Lines(dumped.out);
    // Has to stop the test on a mismatch, because the loop indexes both vectors with one counter.
    ASSERT_EQ(lines.size(), expected.size()) << dumped.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // With an asterisk, the text before it must begin the line and the text after it must end
        // the line; whatever lies between is accepted.
        const std::size_t star = expected[i].find('*');
        if (star == std::string::npos) {
            EXPECT_EQ(lines[i], expected[i]);
        } else {
            EXPECT_TRUE(lines[i].starts_with(expected[i].substr(0, star))) << lines[i];
            EXPECT_TRUE(lines[i].ends_with(expected[i].substr(star + 1))) << lines[i];
        }
    }
}

TEST_F(PantoolTest, RefusesBadArgumentsWithAMessageAndWritesNothing)
{
    const std::string lamp = Path("lamp.bmp");
    // The search starts at 1 to pass the separator of the first path, so it finds the second one.
    // What remains is five faces with a leading space, ready to follow a bad first face.
    const std::string otherFaces = faces->substr(faces->find(" '", 1));
    // Each case breaks one rule and is otherwise complete. Offsets run from 0 to 767, so 768 is
    // the first one refused. The lamp is 384 x 256: at x 400 it would reach 784, and at y 600 it
    // would reach 856, both past 768.
    const struct {
        const char* what;
        std::string arguments;
    } cases[] = {
        {"no faces", Path("out.kpn")},
        {"five faces", Path("out.kpn") + faces->substr(0, faces->rfind(" '"))},
        {"a face of 767 x 768", Path("out.kpn") + " " + Path("narrow.bmp") + otherFaces},
        {"a face that is not a picture", Path("out.kpn") + " " + Path("notapicture.bmp") + otherFaces},
        {"a missing face", Path("out.kpn") + " " + Path("missing.bmp") + otherFaces},
        {"face 6", Path("out.kpn") + *faces + " --layer lamp 6 0 0 " + lamp},
        {"x of 768", Path("out.kpn") + *faces + " --layer lamp 0 768 0 " + lamp},
        {"an overlay passing the face", Path("out.kpn") + *faces + " --layer lamp 0 400 0 " + lamp},
        {"an overlay passing the bottom", Path("out.kpn") + *faces + " --layer lamp 0 0 600 " + lamp},
        {"the base layer's name", Path("out.kpn") + *faces + " --layer base 0 0 0 " + lamp},
        {"a name of 100 characters", Path("out.kpn") + *faces + " --layer " + std::string(100, 'n') + " 0 0 0 " + lamp},
        {"one face twice in a layer", Path("out.kpn") + *faces + " --layer lamp 1 0 0 " + lamp +
                                          " --layer lamp 1 10 10 " + lamp},
        {"a layer option cut short", Path("out.kpn") + *faces + " --layer lamp 0 0"},
        {"quality 0", Path("out.kpn") + *faces + " --quality 0"},
        {"an unknown option", Path("out.kpn") + *faces + " --fast"},
        {"an output folder that does not exist", Path("none/out.kpn") + *faces},
    };
    for (const auto& testCase : cases) {
        const ToolResult result = Pantool(testCase.arguments);
        EXPECT_EQ(result.status, 1) << testCase.what;
        EXPECT_FALSE(result.err.empty()) << testCase.what;
        // Looked for after each case, so a refused run must not leave even a partial file under
        // this name.
        EXPECT_FALSE(std::filesystem::exists(folder->Path() / "out.kpn")) << testCase.what;
    }
}

TEST_F(PantoolTest, DumpRefusesFilesTheEngineCannotRead)
{
    // The overlay is needed here so that the file holds a face record which can be spoiled on its
    // own.
    ASSERT_EQ(Pantool(Path("good.kpn") + *faces + " --layer lamp 0 0 0 " + Path("lamp.bmp")).status, 0);
    const std::string good = folder->Read("good.kpn");
    std::string badOverlay = good;
    // Searching from the end picks the last image record in the file. Only its first letter
    // changes, so the file keeps its length and the panorama around the record still reads.
    badOverlay[badOverlay.rfind("KIM10")] = 'X';
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2), "not a valid KPN13 panorama"},
        {"another magic", "KPN14" + good.substr(5), "not a valid KPN13 panorama"},
        {"bytes after the last layer", good + "more", "bytes follow the last layer"},
        {"an overlay record that is not an image", badOverlay, "the face record cannot be read"},
    };
    for (const auto& testCase : cases) {
        folder->Write("bad.kpn", testCase.bytes);
        const ToolResult result = Pantool("dump " + Path("bad.kpn"));
        EXPECT_EQ(result.status, 1) << testCase.what;
        // Looks for the message anywhere in the error text, so pantool may put other words around
        // it. The three messages tell a broken panorama, trailing bytes and a broken face record
        // apart.
        EXPECT_NE(result.err.find(testCase.message), std::string::npos) << testCase.what << ": " << result.err;
    }
    EXPECT_EQ(Pantool("dump " + Path("missing.kpn")).status, 1);
    EXPECT_EQ(Pantool("dump").status, 1);
}

}  // namespace
