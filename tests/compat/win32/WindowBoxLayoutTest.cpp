#include "compat/win32/Win32BoxLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The text without its spaces and line breaks: what wrapping may move but not lose.
std::string Letters(std::string text)
{
    std::erase_if(text, [](const char c) { return c == ' ' || c == '\n'; });
    return text;
}

bool Inside(const Win32DeskRect& box, const Win32DeskRect& display)
{
    return box.x >= display.x && box.y >= display.y && box.x + box.width <= display.x + display.width &&
           box.y + box.height <= display.y + display.height;
}

// Where the box over its owner lies on a desktop that holds the window in no frame: the window's
// position counted twice.
Win32DeskRect Unframed(Win32DeskRect box, const Win32DeskRect& owner)
{
    box.x += owner.x;
    box.y += owner.y;
    return box;
}

const std::string kUnreadableScene =
    "The place cannot be entered: /home/player/games/caldrevin/Data/level_00/the_scene_with_the_long_name_03/"
    "scene.xml cannot be read.";

struct DeskCase {
    const char* name;
    Win32BoxDesk desk;
    bool overOwner;
};

// The error box of a long path was wider than the game's window and ran off a 1024-wide display;
// wherever the window stands, the box now lies on a display.
TEST(WindowBoxLayoutTest, TheBoxLiesOnTheDisplayWhereverItsOwnerStands)
{
    const Win32DeskRect desktop {0, 0, 1024, 768};
    const DeskCase cases[] = {
        {"centred window", {desktop, Win32DeskRect {112, 84, 800, 600}, desktop}, true},
        {"full screen", {{0, 0, 800, 600}, Win32DeskRect {0, 0, 800, 600}, {0, 0, 800, 600}}, true},
        {"window moved right", {desktop, Win32DeskRect {600, 84, 800, 600}, desktop}, false},
        {"window past the edge", {desktop, Win32DeskRect {-300, -50, 800, 600}, desktop}, false},
        {"display smaller than the window", {{0, 0, 640, 480}, Win32DeskRect {0, 0, 800, 600}, {0, 0, 640, 480}}, false},
        {"second display", {{0, 0, 1920, 1080}, Win32DeskRect {2160, 212, 800, 600}, {1920, 0, 1280, 1024}}, false},
        {"no owner", {desktop, std::nullopt, desktop}, false},
    };
    for (const DeskCase& test : cases) {
        const Win32BoxLayout layout = Win32LayOutBox(kUnreadableScene, test.desk);
        EXPECT_EQ(layout.overOwner, test.overOwner) << test.name;
        EXPECT_EQ(Letters(layout.text), Letters(kUnreadableScene)) << test.name;
        EXPECT_GT(Lines(layout.text).size(), 1u) << test.name << ": wrapped";
        if (layout.overOwner) {
            EXPECT_LE(layout.box.width, test.desk.owner->width) << test.name;
            EXPECT_TRUE(Inside(layout.box, test.desk.ownerDisplay)) << test.name;
            EXPECT_TRUE(Inside(Unframed(layout.box, *test.desk.owner), test.desk.ownerDisplay)) << test.name;
        } else {
            EXPECT_TRUE(Inside(layout.box, test.desk.firstDisplay)) << test.name;
            EXPECT_EQ(layout.box.x, test.desk.firstDisplay.x + (test.desk.firstDisplay.width - layout.box.width) / 2)
                << test.name << ": centred";
        }
    }
}

TEST(WindowBoxLayoutTest, AShortTextKeepsItsLinesOverTheWindow)
{
    const std::string report = "Software Exception\nMethod: RenderDx8::SetDisplay\nLocate: (12) a\\b\\c\nMessage: m";
    const Win32BoxDesk desk {{0, 0, 1024, 768}, Win32DeskRect {112, 84, 800, 600}, {0, 0, 1024, 768}};
    const Win32BoxLayout layout = Win32LayOutBox(report, desk);
    EXPECT_EQ(layout.text, report);
    EXPECT_TRUE(layout.overOwner);
    EXPECT_EQ(layout.box.x, 112 + (800 - layout.box.width) / 2);
    EXPECT_EQ(layout.box.y, 84 + (600 - layout.box.height) / 3);
}

std::size_t CharacterCount(const std::string& line)
{
    return static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), [](const char byte) { return (byte & 0xC0) != 0x80; }));
}

struct CutCase {
    const char* name;
    std::string text;
    std::string front;  // how the first line starts
};

// Cut where it would pass the display's height, the last line kept ends in an ellipsis, and that
// line too stays within the wrap width: an 800-wide display, less its margins and the text's
// padding, holds 81 characters a line.
TEST(WindowBoxLayoutTest, ATextTooLongForTheDisplayIsCutWithAnEllipsis)
{
    std::string words;
    for (int word = 0; word < 3000; ++word) {
        words += "word" + std::to_string(word) + ' ';
    }
    std::string accented;
    for (int letter = 0; letter < 10000; ++letter) {
        accented += "\xC3\xA9";
    }
    const CutCase cases[] = {
        {"words", words, "word0 word1 "},
        {"one unbroken word", std::string(10000, 'x'), std::string(81, 'x')},
        {"one unbroken word of two-byte letters", accented, accented.substr(0, 81 * 2)},
    };
    const Win32BoxDesk desk {{0, 0, 800, 600}, std::nullopt, {0, 0, 800, 600}};
    for (const CutCase& test : cases) {
        const Win32BoxLayout layout = Win32LayOutBox(test.text, desk);
        EXPECT_TRUE(Inside(layout.box, desk.firstDisplay)) << test.name;
        const std::vector<std::string> lines = Lines(layout.text);
        ASSERT_GT(lines.size(), 3u) << test.name;
        EXPECT_TRUE(lines.back().ends_with("\xE2\x80\xA6")) << test.name << ": " << lines.back();
        EXPECT_TRUE(lines.front().starts_with(test.front)) << test.name << ": " << lines.front();
        for (const std::string& line : lines) {
            EXPECT_LE(CharacterCount(line), 81u) << test.name << ": " << line;
        }
    }
}

struct WordCase {
    const char* name;
    std::string text;
};

// A word longer than a line breaks after a path separator where it has one, else anywhere between
// two characters.
TEST(WindowBoxLayoutTest, AWordLongerThanALineBreaksAfterASeparatorOrBetweenCharacters)
{
    std::string path;
    for (int folder = 0; folder < 30; ++folder) {
        path += "/folder_" + std::to_string(folder);
    }
    std::string accented;
    for (int letter = 0; letter < 400; ++letter) {
        accented += "\xC3\xA9";
    }
    const Win32BoxDesk desk {{0, 0, 1024, 768}, std::nullopt, {0, 0, 1024, 768}};
    const Win32BoxLayout atSeparators = Win32LayOutBox(path, desk);
    const std::vector<std::string> pathLines = Lines(atSeparators.text);
    ASSERT_GT(pathLines.size(), 1u);
    for (std::size_t index = 0; index + 1 < pathLines.size(); ++index) {
        EXPECT_TRUE(pathLines[index].ends_with('/')) << pathLines[index];
    }
    EXPECT_EQ(Letters(atSeparators.text), path);

    const Win32BoxLayout anywhere = Win32LayOutBox(accented, desk);
    const std::vector<std::string> letterLines = Lines(anywhere.text);
    ASSERT_GT(letterLines.size(), 1u);
    for (const std::string& line : letterLines) {
        EXPECT_EQ(line.size() % 2, 0u) << "whole characters only";
        EXPECT_EQ(line.front(), '\xC3');
    }
    EXPECT_EQ(Letters(anywhere.text), accented);
    EXPECT_TRUE(Inside(anywhere.box, desk.firstDisplay));
}

}  // namespace
