/*
 * Checks the conversion between code page 1250 bytes and UTF-8 in both directions, including bytes
 * without a character, a full output buffer and a sequence cut short.
 */
#include "compat/win32/Win32KeysSdl.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

bool HasCharacter(const int byte)
{
    // Code page 1250 assigns no character to these five bytes, so they cannot survive a round
    // trip.
    return byte != 0x81 && byte != 0x83 && byte != 0x88 && byte != 0x90 && byte != 0x98;
}

TEST(WindowCodePageTest, EveryCharacterOfTheCodePageComesBackAsItsByte)
{
    for (int byte = 1; byte < 256; ++byte) {
        if (!HasCharacter(byte)) {
            continue;
        }
        const std::string utf8 = Win32AnsiToUtf8(std::string(1, static_cast<char>(byte)));
        std::array<unsigned char, 4> back {};
        ASSERT_EQ(Win32Utf8ToAnsi(utf8, back.data(), back.size()), 1u) << byte;
        EXPECT_EQ(back[0], byte);
    }
}

TEST(WindowCodePageTest, BytesWithoutCharacterShowAsQuestionMarks)
{
    EXPECT_EQ(Win32AnsiToUtf8("a\x81z\x98"), "a?z?");
    // F5 is a two-byte letter in UTF-8, and 80 is the three-byte euro sign.
    EXPECT_EQ(Win32AnsiToUtf8("\xF5\x80"), "\xC5\x91\xE2\x82\xAC");
}

TEST(WindowCodePageTest, ConversionStopsAtTheCapacity)
{
    std::array<unsigned char, 2> out {};
    // Three characters meet room for two: the third is dropped, and the result counts bytes
    // written.
    EXPECT_EQ(Win32Utf8ToAnsi("\xC5\x91\xC5\x91\xC5\x91", out.data(), out.size()), 2u);
    EXPECT_EQ(out[0], 0xF5);
    EXPECT_EQ(out[1], 0xF5);
}

TEST(WindowCodePageTest, TruncatedSequenceIsOneQuestionMarkPerByte)
{
    std::array<unsigned char, 4> out {};
    ASSERT_EQ(Win32Utf8ToAnsi("\xE2\x82", out.data(), out.size()), 2u);
    EXPECT_EQ(out[0], '?');
    EXPECT_EQ(out[1], '?');
}

} // namespace
