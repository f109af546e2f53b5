/*
 * Checks a table of named integers that is declared in XML and saved as binary records. Parsing
 * flattens nested classes into dotted names with defaults; Save and Load then carry the current
 * values through a stream, matching records by name. Helpers build saved sections byte by byte, so
 * that loading can be tested against unknown, overlong and cut-off records that a plain round trip
 * would not produce.
 */
#include "scene/VariableTable.h"

#include "platform/Xml.h"
#include "tests/platform/files/StringStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void ParseInto(VariableTable& table, const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    // Hands over just the first top-level node, so whatever stands before the root element is what
    // the table gets to see.
    table.Parse(document.FirstChild());
}

// One saved record, low bytes first: a 16-bit name length, the name padded with zeros to that
// length, then the 32-bit value. "day" with length 4 and value 8 gives 04 00, d a y 00, 08 00 00
// 00. The length must not be below the name's own size, or the padding count wraps around.
std::string SavedText(const std::string& name, const u16 storedLength, const i32 value)
{
    std::string bytes;
    bytes += static_cast<char>(storedLength & 0xFF);
    bytes += static_cast<char>(storedLength >> 8);
    bytes += name;
    bytes.resize(bytes.size() + (storedLength - name.size()), '\0');
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((static_cast<u32>(value) >> shift) & 0xFF);
    }
    return bytes;
}

std::string SectionOf(const i32 count, const std::string& records)
{
    std::string bytes(4, '\0');
    // Only the low byte of the four-byte count is set, which is enough for the small counts used
    // here.
    bytes[0] = static_cast<char>(count);
    return bytes + records;
}

class VariableTableTest : public testing::Test {
protected:
    VariableTableTest()
    {
        // Declares six variables; the junk element adds none. The plain variables "map" and "mapx"
        // share their spelling with the class "map" to catch a careless prefix match.
        ParseInto(table, R"(<vars><var name="day" def="1"/><class name="map"><var name="pier" def="0"/>)"
                         R"(<class name="hall"><var name="open" def="3"/></class></class><var name="map" def="1"/>)"
                         R"(<var name="mapx" def="1"/><var name="plain"/><junk name="x"/></vars>)");
    }

    VariableTable table;
};

TEST_F(VariableTableTest, ClassesJoinTheirNamesWithDots)
{
    ASSERT_EQ(table.Count(), 6);
    EXPECT_STREQ(table.At(0).name, "day");
    EXPECT_EQ(table.At(0).value, 1);
    EXPECT_STREQ(table.At(1).name, "map.pier");
    EXPECT_STREQ(table.At(2).name, "map.hall.open");
    EXPECT_EQ(table.Find("MAP.PIER"), &table.At(1));
    EXPECT_EQ(table.Find("pier"), nullptr);
}

TEST_F(VariableTableTest, AVariableWithoutDefStartsAtZero)
{
    ASSERT_NE(table.Find("plain"), nullptr);
    EXPECT_EQ(table.Find("plain")->value, 0);
    EXPECT_EQ(table.Find("plain")->def, 0);
}

TEST_F(VariableTableTest, ClassHasValueCountsOnlyMembersOfTheClass)
{
    // "map" and "mapx" both hold 1, but neither lies inside the class, whose members start at 0
    // and 3.
    EXPECT_FALSE(table.ClassHasValue("map", 1));
    table.Find("map.hall.open")->value = 1;
    EXPECT_TRUE(table.ClassHasValue("MAP", 1));
    EXPECT_TRUE(table.ClassHasValue("map.hall", 1));
    EXPECT_FALSE(table.ClassHasValue("ma", 1));
    EXPECT_TRUE(table.ClassHasValue("map", 0));
}

TEST_F(VariableTableTest, ResetRestoresTheDefaults)
{
    table.Find("day")->value = 9;
    table.ResetToDefaults();
    EXPECT_EQ(table.Find("day")->value, 1);
}

TEST_F(VariableTableTest, SaveThenLoadRestoresEveryValue)
{
    table.Find("day")->value = 5;
    table.Find("map.hall.open")->value = -7;
    StringStream stream;
    ASSERT_TRUE(table.Save(stream));
    // Count 6 in four bytes, then length 4, which includes the terminating zero, then the name.
    // The explicit size 10 keeps the zeros inside the literal from ending the string.
    EXPECT_EQ(stream.Text().substr(0, 4 + 2 + 4), std::string("\x06\0\0\0\x04\0day\0", 10));

    table.ResetToDefaults();
    stream.Rewind();
    ASSERT_TRUE(table.Load(stream));
    EXPECT_EQ(table.Find("day")->value, 5);
    EXPECT_EQ(table.Find("map.hall.open")->value, -7);
    EXPECT_EQ(stream.Tell(), stream.GetSize());
}

TEST_F(VariableTableTest, LoadSkipsUnknownNamesAndKeepsTheRest)
{
    StringStream stream(SectionOf(2, SavedText("gone", 5, 4) + SavedText("DAY", 4, 8)));
    ASSERT_TRUE(table.Load(stream));
    EXPECT_EQ(table.Find("day")->value, 8);
    EXPECT_EQ(table.Find("map.pier")->value, 0);
}

TEST_F(VariableTableTest, AnOverlongSavedNameIsConsumedWholeAndKeptTo99Characters)
{
    const std::string longName(150, 'v');
    VariableTable wide;
    ParseInto(wide, "<vars><var name=\"" + longName + "\"/><var name=\"after\"/></vars>");
    EXPECT_EQ(std::string(wide.At(0).name), std::string(99, 'v'));
    // The record holds 151 name bytes although the table keeps 99 characters. If the rest were not
    // skipped, "after" would be read from the middle of the long name.
    StringStream stream(SectionOf(2, SavedText(longName, 151, 3) + SavedText("after", 6, 4)));
    ASSERT_TRUE(wide.Load(stream));
    EXPECT_EQ(wide.At(0).value, 3);
    EXPECT_EQ(wide.Find("after")->value, 4);
}

TEST_F(VariableTableTest, ATruncatedSectionReportsFailureAndChangesNothing)
{
    // The count promises two records but one follows. The first is complete and would set "day" to
    // 6, so the value staying 1 shows that nothing is applied before the whole section has been
    // read.
    StringStream stream(SectionOf(2, SavedText("day", 4, 6)));
    EXPECT_FALSE(table.Load(stream));
    EXPECT_EQ(table.Find("day")->value, 1);
}

TEST(VariableTableFile, ADeclarationBeforeTheRootDeclaresNothing)
{
    VariableTable table;
    ParseInto(table, R"(<?xml version="1.0"?><vars><var name="day" def="1"/></vars>)");
    EXPECT_EQ(table.Count(), 0);
    // A leading comment is the first node just as a declaration is, so the root is again not
    // reached.
    ParseInto(table, R"(<!-- c --><vars><var name="day" def="1"/></vars>)");
    EXPECT_EQ(table.Count(), 0);
}

}  // namespace
