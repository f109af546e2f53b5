/*
 * Checks a table of messages, indexed by id, that is filled from the children of an XML root
 * element. The table is sized by the number of child nodes, and each message then goes into the
 * record its id names, so an id at or above that size has no place. Most cases parse a string
 * through Parsed and read texts and captions back; the last ones load the real file path through
 * the harness. Find tells whether a record was filled, while Text and Caption may be null even for
 * a filled one.
 */
#include "game/MessageTable.h"

#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <tinyxml.h>

#include <string>

namespace {

// The document is destroyed on return, so the texts the tests read afterwards must be the table's
// own copies and not pointers into the XML.
MessageTable Parsed(const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    MessageTable table;
    table.Parse(document.RootElement());
    return table;
}

// Turns null into a visible word, since a std::string must not be built from a null pointer and
// comparing raw pointers would compare addresses.
std::string TextOr(const char* text, const char* fallback = "<none>")
{
    return text != nullptr ? text : fallback;
}

// The ids come in the order 2, 0, 1, so a table filled by position would put "two" into record 0.
TEST(MessageTableTest, ThreeChildrenWithIdsZeroToTwoFillEveryRecord)
{
    const MessageTable table = Parsed("<messages><message id=\"2\" msg=\"two\" cap=\"C2\"/>"
                                      "<message id=\"0\" msg=\"zero\" cap=\"C0\"/>"
                                      "<message id=\"1\" msg=\"one\" cap=\"C1\"/></messages>");
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(TextOr(table.Text(0)), "zero");
    EXPECT_EQ(TextOr(table.Caption(0)), "C0");
    EXPECT_EQ(TextOr(table.Text(1)), "one");
    EXPECT_EQ(TextOr(table.Text(2)), "two");
    EXPECT_EQ(TextOr(table.Caption(2)), "C2");
}

// The label becomes part of the test name, so it may hold only letters, digits and underscores and
// must be unique.
struct OutsideCase {
    const char* label;
    const char* badMessage;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const OutsideCase& testCase, std::ostream* os)
{
    *os << testCase.label;
}

class MessageTableOutsideTest : public testing::TestWithParam<OutsideCase> {};

// There are three children in each case, so the table has three records and id 3 is the first one
// outside. The bad message still counts towards the size, which leaves record 2 empty, and it
// stands in the middle to show that reading goes on after it.
TEST_P(MessageTableOutsideTest, AnIdOutsideTheTableIsSkippedAndTheOthersStay)
{
    const MessageTable table = Parsed(std::string("<messages><message id=\"0\" msg=\"zero\"/>") + GetParam().badMessage +
                                      "<message id=\"1\" msg=\"one\"/></messages>");
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(TextOr(table.Text(0)), "zero");
    EXPECT_EQ(TextOr(table.Text(1)), "one");
    EXPECT_EQ(table.Find(2), nullptr) << "no message named record 2";
}

INSTANTIATE_TEST_SUITE_P(Ids, MessageTableOutsideTest,
                         testing::Values(OutsideCase{"EqualToTheChildCount", "<message id=\"3\" msg=\"bad\"/>"},
                                         OutsideCase{"FarAbove", "<message id=\"2000000000\" msg=\"bad\"/>"},
                                         OutsideCase{"Negative", "<message id=\"-1\" msg=\"bad\"/>"}),
                         [](const testing::TestParamInfo<OutsideCase>& info) { return info.param.label; });

TEST(MessageTableTest, ARepeatedIdKeepsTheLastMessage)
{
    const MessageTable table = Parsed("<messages><message id=\"1\" msg=\"first\" cap=\"A\"/>"
                                      "<message id=\"1\" msg=\"second\"/></messages>");
    EXPECT_EQ(TextOr(table.Text(1)), "second");
    // The second message has no caption, and the "A" of the first must not shine through.
    EXPECT_EQ(table.Caption(1), nullptr) << "the whole record is replaced";
}

// The id carries over from child to child, so "b" and then "c" both land in record 2 and the last
// one stays. Position plays no part: records 0 and 1 remain empty.
TEST(MessageTableTest, AChildWithoutAnIdTakesThePreviousChildsId)
{
    const MessageTable table = Parsed("<messages><message id=\"2\" msg=\"a\"/><message msg=\"b\"/>"
                                      "<message msg=\"c\"/></messages>");
    EXPECT_EQ(TextOr(table.Text(2)), "c");
    EXPECT_EQ(table.Find(0), nullptr);
    EXPECT_EQ(table.Find(1), nullptr);
}

TEST(MessageTableTest, MissingTextsAreNullWhileTheMessageExists)
{
    const MessageTable table = Parsed("<messages><message id=\"0\" cap=\"Only caption\"/>"
                                      "<message id=\"1\" msg=\"Only text\"/><message id=\"2\"/></messages>");
    EXPECT_EQ(table.Text(0), nullptr);
    EXPECT_EQ(TextOr(table.Caption(0)), "Only caption");
    EXPECT_EQ(TextOr(table.Text(1)), "Only text");
    EXPECT_EQ(table.Caption(1), nullptr);
    // A record without text or caption still exists, which Text alone could not tell from an
    // absent one.
    ASSERT_NE(table.Find(2), nullptr);
    EXPECT_EQ(table.Text(2), nullptr);
}

// The comment, the other element and the message make three nodes, and so three records. Were
// messages alone counted, the size would be 1 and id 2 would fall outside.
TEST(MessageTableTest, EveryChildNodeCountsTowardsTheSizeButOnlyMessagesFillIt)
{
    const MessageTable table = Parsed("<messages><!-- note --><other id=\"0\" msg=\"x\"/>"
                                      "<message id=\"2\" msg=\"two\"/></messages>");
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Find(0), nullptr);
    EXPECT_EQ(TextOr(table.Text(2)), "two");
}

TEST(MessageTableTest, LookupsOutsideTheTableFindNothing)
{
    const MessageTable table = Parsed("<messages><message id=\"0\" msg=\"zero\"/></messages>");
    // The table has one record, so 1 is already past the end. The last value is the smallest i32,
    // written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    for (const i32 id : {-1, 1, 1000, -2147483647 - 1}) {
        EXPECT_EQ(table.Find(id), nullptr) << id;
        EXPECT_EQ(table.Text(id), nullptr) << id;
        EXPECT_EQ(table.Caption(id), nullptr) << id;
    }
}

class MessageTableFileTest : public testing::Test, protected EngineHarness {};

// The line breaks and indentation between the elements do not count as children, so the size is 2.
// The declaration ahead of the root does no harm.
TEST_F(MessageTableFileTest, LoadReadsTheMessagesFileOfTheSystemFolder)
{
    data.Write("System/messages.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<messages>\n"
                                      "  <message id=\"0\" msg=\"Start anew?\" cap=\"New game\"/>\n"
                                      "  <message id=\"1\" msg=\"Sure?\"/>\n</messages>\n");
    MessageTable table;
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(TextOr(table.Text(1)), "Sure?");
    EXPECT_EQ(TextOr(table.Text(0)), "Start anew?");
    EXPECT_EQ(TextOr(table.Caption(0)), "New game");
}

// A failed load must leave the table as it was, empty at first and later with the message read
// before. The new content may therefore replace the old only once the whole file has been parsed.
TEST_F(MessageTableFileTest, AMissingOrBrokenFileFailsAndKeepsTheTable)
{
    MessageTable table;
    EXPECT_FALSE(table.Load());
    EXPECT_EQ(table.Count(), 0);

    data.Write("System/messages.xml", "<messages><message id=\"0\" msg=\"kept\"/></messages>");
    ASSERT_TRUE(table.Load());
    data.Write("System/messages.xml", "<messages><message id=\"0\"");
    EXPECT_FALSE(table.Load());
    EXPECT_EQ(TextOr(table.Text(0)), "kept");
}

}  // namespace
