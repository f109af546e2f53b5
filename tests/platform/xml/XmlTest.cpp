/*
 * Checks loading XML from a stream and reading typed values from element attributes. Texts are
 * served by an in-memory stream, which can also claim more bytes than it has, and LoadXml turns
 * them into a TinyXML document. The attribute tests build a one-element document through the
 * fixture and read it back through XmlElementRef. Their outputs start at values the reader would
 * not produce, so a written zero can be told from an output left alone.
 */
#include "platform/Stream.h"
#include "platform/Xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A read-only stream over a text. With reportedSize it claims more bytes than it delivers and
// scribbles '<' over the part of the caller's buffer that it does not fill.
class TextStream : public Stream {
public:
    // The size is taken from this->text because the parameter of the same name has already been
    // moved from.
    explicit TextStream(std::string text) : text(std::move(text)), reportedSize(static_cast<u32>(this->text.size())) {}
    TextStream(std::string text, const u32 reportedSize) : text(std::move(text)), reportedSize(reportedSize) {}

    bool Open(const char*, i32) override { return true; }
    void Close() override {}
    u32 Read(void* const buffer, const u32 count) override
    {
        const u32 available = static_cast<u32>(text.size()) - position;
        const u32 moved = std::min(count, available);
        std::memcpy(buffer, text.data() + position, moved);
        // Fills the rest of the request with '<', so a loader that went by the count it asked for,
        // not the count returned, would hand broken markup to the parser.
        if (reportedSize != text.size()) {
            std::memset(static_cast<char*>(buffer) + moved, '<', count - moved);
        }
        position += moved;
        return moved;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return reportedSize; }
    u32 Seek(const i32 offset, i32) override
    {
        // Keeps the position between 0 and the text's length, so the subtraction in Read cannot
        // wrap below zero. The origin argument is ignored: offsets count from the start.
        position = static_cast<u32>(std::clamp<i32>(offset, 0, static_cast<i32>(text.size())));
        return position;
    }

private:
    // Must stay declared before reportedSize: members are initialised in declaration order, and
    // the first constructor reads the length of this one.
    std::string text;
    u32 reportedSize;
    u32 position = 0;
};

class XmlElementTest : public ::testing::Test {
protected:
    // Parses <e .../> with the given attribute text and returns a reference to it.
    XmlElementRef Element(const std::string& attributes)
    {
        TextStream stream("<e " + attributes + "/>");
        // Frees the elements of the previous call, so a reference obtained earlier must not be
        // used after this. The table tests take a new one for each row.
        document.Clear();
        EXPECT_TRUE(LoadXml(stream, document));
        return XmlElementRef(document.RootElement());
    }

    // Owns the elements that the references from Element point into, so it has to live as long as
    // they are used.
    TiXmlDocument document;
};

TEST(LoadXmlTest, ByteOrderMarkParsesLikeThePlainText)
{
    const std::string text = "<?xml version=\"1.0\"?>\n<root a=\"1\"><child/></root>";
    for (const std::string& bytes : {text, "\xEF\xBB\xBF" + text}) {
        TextStream stream(bytes);
        TiXmlDocument document;
        ASSERT_TRUE(LoadXml(stream, document)) << document.ErrorDesc();
        ASSERT_NE(document.RootElement(), nullptr);
        EXPECT_STREQ(document.RootElement()->Value(), "root");
        EXPECT_STREQ(XmlElementRef(document.RootElement()).Attribute("a"), "1");
        // The declaration and the root are the two children; neither the line break between them
        // nor the byte order mark adds a node.
        EXPECT_EQ(XmlCountChildren(&document), 2);
    }
}

TEST(LoadXmlTest, FailsOnBrokenOrEmptyText)
{
    // In turn: an end tag that does not match, no bytes at all, a byte order mark with nothing
    // after it, and text without any element.
    for (const char* const bytes : {"<root><child></root>", "", "\xEF\xBB\xBF", "plain words"}) {
        TextStream stream(bytes);
        TiXmlDocument document;
        EXPECT_FALSE(LoadXml(stream, document)) << bytes;
    }
}

TEST(LoadXmlTest, ReadsFromThePositionAndEndsTheTextAfterTheBytesThatCame)
{
    TextStream stream("JUNK<root a=\"2\"/>");
    // Skips the four letters of JUNK. Reading from the start instead would put them in front of
    // the root, and the child count would no longer be 1.
    stream.Seek(4, kSeekFromStart);
    TiXmlDocument document;
    ASSERT_TRUE(LoadXml(stream, document)) << document.ErrorDesc();
    EXPECT_STREQ(XmlElementRef(document.RootElement()).Attribute("a"), "2");
    EXPECT_EQ(XmlCountChildren(&document), 1);

    // Claims 64 bytes but delivers 13. The text must end after those 13, or the '<' filler behind
    // them would be parsed too.
    TextStream shortStream("<root b=\"3\"/>", 64);
    TiXmlDocument shortDocument;
    ASSERT_TRUE(LoadXml(shortStream, shortDocument)) << shortDocument.ErrorDesc();
    EXPECT_EQ(XmlCountChildren(&shortDocument), 1);
}

TEST(LoadXmlTest, KeepsUtf8Unconverted)
{
    // The first attribute holds the raw bytes C3 A9, the second the character reference for the
    // same letter, 233 or E9 in Unicode. Both must come out as the same two UTF-8 bytes.
    TextStream stream("<root name=\"\xC3\xA9\" entity=\"&#233;\"/>");
    TiXmlDocument document;
    ASSERT_TRUE(LoadXml(stream, document));
    const XmlElementRef root(document.RootElement());
    EXPECT_STREQ(root.Attribute("name"), "\xC3\xA9");
    EXPECT_STREQ(root.Attribute("entity"), "\xC3\xA9");
}

TEST(XmlCountChildrenTest, CountsEveryKindOfNode)
{
    TextStream stream("<root><a/><!-- note --><b/></root>");
    TiXmlDocument document;
    ASSERT_TRUE(LoadXml(stream, document));
    // The comment counts beside the two elements, which gives 3. An element without children and a
    // null node both give 0, and text counts as a node further below.
    EXPECT_EQ(XmlCountChildren(document.RootElement()), 3);
    EXPECT_EQ(XmlCountChildren(document.RootElement()->FirstChildElement("a")), 0);
    EXPECT_EQ(XmlCountChildren(nullptr), 0);

    TextStream textStream("<root>words<a/></root>");
    TiXmlDocument textDocument;
    ASSERT_TRUE(LoadXml(textStream, textDocument));
    EXPECT_EQ(XmlCountChildren(textDocument.RootElement()), 2);
}

TEST_F(XmlElementTest, EmptyValueIsPresentAndReadsAsZero)
{
    const XmlElementRef element = Element("v=\"\"");
    ASSERT_NE(element.Attribute("v"), nullptr);
    EXPECT_STREQ(element.Attribute("v"), "");
    EXPECT_TRUE(element.HasAttribute("v"));
    // Starts at 7 so that the 0 read from the empty value is seen to be written; a missing
    // attribute would leave the 7.
    i32 number = 7;
    EXPECT_NE(element.IntAttribute("v", number), nullptr);
    EXPECT_EQ(number, 0);
}

TEST_F(XmlElementTest, MissingAttributeLeavesEveryOutputUntouched)
{
    const XmlElementRef element = Element("other=\"1\"");
    EXPECT_EQ(element.Attribute("v"), nullptr);
    EXPECT_FALSE(element.HasAttribute("v"));
    // None of these start values is 0, so a reader that cleared its output before finding the
    // attribute missing would be caught.
    i32 number = 7;
    f32 value = 1.5f;
    u8 flag = 9;
    char text[8] = "keep";
    char* copy = nullptr;
    f32 a = 1.0f, b = 2.0f, c = 3.0f, d = 4.0f;
    i32 x = 5, y = 6;
    EXPECT_EQ(element.IntAttribute("v", number), nullptr);
    EXPECT_EQ(element.FloatAttribute("v", value), nullptr);
    EXPECT_FALSE(element.BoolAttribute("v", flag));
    EXPECT_FALSE(element.StringAttribute("v", text, sizeof text));
    EXPECT_FALSE(element.StringAttributeCopy("v", copy));
    EXPECT_FALSE(element.Float2Attribute("v", a, b));
    EXPECT_FALSE(element.Int2Attribute("v", x, y));
    EXPECT_FALSE(element.Float3Attribute("v", a, b, c));
    EXPECT_FALSE(element.Float4Attribute("v", a, b, c, d));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(flag, 9);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(c, 3.0f);
    EXPECT_EQ(d, 4.0f);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
}

TEST_F(XmlElementTest, NumbersFollowTheCConversionRules)
{
    // Conversion stops at the first character that does not fit: 42px reads as 42, 2.5abc as 2.5,
    // and 1,5 as 1, as the comma is no decimal point. The returned pointer still gives the whole
    // text.
    const XmlElementRef element = Element("i=\"42px\" n=\"-7\" f=\"2.5abc\" comma=\"1,5\" word=\"abc\"");
    i32 number = 0;
    f32 value = 0.0f;
    EXPECT_STREQ(element.IntAttribute("i", number), "42px");
    EXPECT_EQ(number, 42);
    element.IntAttribute("n", number);
    EXPECT_EQ(number, -7);
    // The variable still holds -7 here, so the 0 that follows proves that a word without digits is
    // written as zero, not skipped.
    element.IntAttribute("word", number);
    EXPECT_EQ(number, 0);
    EXPECT_STREQ(element.FloatAttribute("f", value), "2.5abc");
    EXPECT_EQ(value, 2.5f);
    element.FloatAttribute("comma", value);
    EXPECT_EQ(value, 1.0f);
}

struct BoolCase {
    const char* value;
    u8 expected;
};

TEST_F(XmlElementTest, BoolIsTrueOnlyForTheWordTrue)
{
    // Case does not matter but the whole value must match, so a trailing blank or extra letters
    // make it 0. The call still returns true for these rows, since its result tells only whether
    // the attribute is there.
    const BoolCase cases[] = {
        {"true", 1}, {"TRUE", 1}, {"True", 1}, {"tRuE", 1},
        {"true ", 0}, {"trueness", 0}, {"1", 0}, {"yes", 0}, {"", 0}, {"false", 0},
    };
    for (const BoolCase& test : cases) {
        const XmlElementRef element = Element(std::string("b=\"") + test.value + "\"");
        u8 flag = 7;
        EXPECT_TRUE(element.BoolAttribute("b", flag)) << test.value;
        EXPECT_EQ(flag, test.expected) << "\"" << test.value << "\"";
    }
}

// Rows with written false expect -1 in both parts, the value the outputs start with, as a refused
// pair must not change them.
struct PairCase {
    const char* value;
    bool written;
    f32 a;
    f32 b;
};

TEST_F(XmlElementTest, PairsSplitAtTheFirstComma)
{
    // A value without a comma is refused, even an empty one. With one, each side is read as a
    // number and an empty side gives 0. In 1,2,3 the second side is "2,3", which reads as 2.
    const PairCase cases[] = {
        {"3.5", false, -1.0f, -1.0f},
        {"", false, -1.0f, -1.0f},
        {"1,2,3", true, 1.0f, 2.0f},
        {"1.5,-2", true, 1.5f, -2.0f},
        {",4", true, 0.0f, 4.0f},
        {"4,", true, 4.0f, 0.0f},
    };
    for (const PairCase& test : cases) {
        const XmlElementRef element = Element(std::string("p=\"") + test.value + "\"");
        f32 a = -1.0f;
        f32 b = -1.0f;
        EXPECT_EQ(element.Float2Attribute("p", a, b), test.written) << test.value;
        EXPECT_EQ(a, test.a) << test.value;
        EXPECT_EQ(b, test.b) << test.value;

        i32 x = -1;
        i32 y = -1;
        EXPECT_EQ(element.Int2Attribute("p", x, y), test.written) << test.value;
        // Whole-number pairs are expected to drop the fraction toward zero, so 1.5,-2 gives 1 and
        // -2.
        EXPECT_EQ(x, static_cast<i32>(test.a)) << test.value;
        EXPECT_EQ(y, static_cast<i32>(test.b)) << test.value;
    }
}

TEST_F(XmlElementTest, WholeNumbersOutOfRangeAreHeldAtTheNearestEnd)
{
    // A single value is held to the i32 range, so 2147483648 becomes 2147483647. A part of a pair
    // is held to 16777216 either way, 1 << 24, beyond which f32 cannot represent every whole
    // number: 16777217 stays as it is when single but becomes 16777216 in a pair. The lowest i32
    // is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    const struct {
        const char* value;
        i32 single;
        i32 pairPart;
    } cases[] = {
        {"2147483647", 2147483647, 1 << 24},    {"2147483648", 2147483647, 1 << 24},
        {"4294967295", 2147483647, 1 << 24},    {"-2147483648", -2147483647 - 1, -(1 << 24)},
        {"-99999999999999999999", -2147483647 - 1, -(1 << 24)}, {"16777217", 16777217, 1 << 24},
        {"-16777216", -16777216, -(1 << 24)},  {"nan", 0, 0},
    };
    for (const auto& test : cases) {
        const std::string value(test.value);
        const XmlElementRef element = Element("n=\"" + value + "\" p=\"" + value + "," + value + "\"");
        i32 single = -1;
        element.IntAttribute("n", single);
        EXPECT_EQ(single, test.single) << test.value;
        i32 x = -1;
        i32 y = -1;
        ASSERT_TRUE(element.Int2Attribute("p", x, y)) << test.value;
        EXPECT_EQ(x, test.pairPart) << test.value;
        EXPECT_EQ(y, test.pairPart) << test.value;
    }
}

// Shared by the triple and quadruple tests. Parts not listed in a row are zero, and the triple
// test does not look at the fourth.
struct TupleCase {
    const char* value;
    f32 parts[4];
};

TEST_F(XmlElementTest, TriplesReadMissingPartsAsZero)
{
    // Unlike pairs, a triple needs no comma: "5" and even an empty value succeed, with the missing
    // parts set to 0. Blanks around a number do no harm, 3e1 reads as 30, and a fourth part is
    // dropped.
    const TupleCase cases[] = {
        {"1,2,3", {1.0f, 2.0f, 3.0f}},
        {"1.5, -2.5 ,3e1", {1.5f, -2.5f, 30.0f}},
        {"1,2", {1.0f, 2.0f, 0.0f}},
        {"5", {5.0f, 0.0f, 0.0f}},
        {"", {0.0f, 0.0f, 0.0f}},
        {"1,2,3,4", {1.0f, 2.0f, 3.0f}},
    };
    for (const TupleCase& test : cases) {
        const XmlElementRef element = Element(std::string("t=\"") + test.value + "\"");
        f32 x = -1.0f, y = -1.0f, z = -1.0f;
        EXPECT_TRUE(element.Float3Attribute("t", x, y, z)) << test.value;
        EXPECT_EQ(x, test.parts[0]) << test.value;
        EXPECT_EQ(y, test.parts[1]) << test.value;
        EXPECT_EQ(z, test.parts[2]) << test.value;
    }
}

TEST_F(XmlElementTest, QuadruplesReadMissingPartsAsZero)
{
    // Follows the same rules with four parts, so in 1,2,3,4,5 the 5 is dropped.
    const TupleCase cases[] = {
        {"1,2,3,4", {1.0f, 2.0f, 3.0f, 4.0f}},
        {"1,2,3", {1.0f, 2.0f, 3.0f, 0.0f}},
        {"1,2", {1.0f, 2.0f, 0.0f, 0.0f}},
        {"1,2,3,4,5", {1.0f, 2.0f, 3.0f, 4.0f}},
    };
    for (const TupleCase& test : cases) {
        const XmlElementRef element = Element(std::string("q=\"") + test.value + "\"");
        f32 a = -1.0f, b = -1.0f, c = -1.0f, d = -1.0f;
        EXPECT_TRUE(element.Float4Attribute("q", a, b, c, d)) << test.value;
        EXPECT_EQ(a, test.parts[0]) << test.value;
        EXPECT_EQ(b, test.parts[1]) << test.value;
        EXPECT_EQ(c, test.parts[2]) << test.value;
        EXPECT_EQ(d, test.parts[3]) << test.value;
    }
}

TEST_F(XmlElementTest, LongTupleTextIsCutBeforeSplitting)
{
    // 98 zeros, then ",7": the comma lies at index 98 and the 7 past the 99 characters kept.
    const XmlElementRef element = Element("t=\"" + std::string(98, '0') + ",7,8\"");
    // The value is 102 characters long. What is kept ends with the comma, so the second part is
    // empty and reads as 0, not 7.
    f32 x = -1.0f, y = -1.0f, z = -1.0f;
    EXPECT_TRUE(element.Float3Attribute("t", x, y, z));
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);

    // Pairs are read from the uncut text, so the same attribute gives 7 here.
    f32 a = -1.0f, b = -1.0f;
    EXPECT_TRUE(element.Float2Attribute("t", a, b));
    EXPECT_EQ(b, 7.0f);
}

TEST_F(XmlElementTest, StringCopyIsBoundedByTheField)
{
    const std::string longValue(150, 'x');
    const XmlElementRef element = Element("s=\"" + longValue + "\" short=\"abc\"");

    // One element longer than the field, with a marker in the last place that must survive the
    // copy. Of the 150 characters 99 are kept, followed by the terminator.
    char field[kNameFieldSize + 1];
    std::memset(field, '#', sizeof field);
    EXPECT_TRUE(element.StringAttribute("s", field));
    EXPECT_EQ(std::string(field), std::string(99, 'x'));
    EXPECT_EQ(field[kNameFieldSize], '#');

    char small[8];
    // A size of 8 leaves room for seven characters and the terminator.
    EXPECT_TRUE(element.StringAttribute("s", small, sizeof small));
    EXPECT_STREQ(small, "xxxxxxx");

    // The buffer still holds the seven x characters, so reading back exactly abc shows that the
    // short copy is terminated too.
    EXPECT_TRUE(element.StringAttribute("short", small, sizeof small));
    EXPECT_STREQ(small, "abc");
}

TEST_F(XmlElementTest, StringAttributeCopyGivesAnOwnedCopy)
{
    const XmlElementRef element = Element("s=\"hello\" e=\"\"");
    char* copy = nullptr;
    ASSERT_TRUE(element.StringAttributeCopy("s", copy));
    EXPECT_STREQ(copy, "hello");
    // The copy must not share the document's memory, because the caller frees it with delete[].
    EXPECT_NE(copy, element.Attribute("s"));
    delete[] copy;

    // An empty value still gets an allocation of its own, holding just the terminator, and it is
    // freed the same way.
    char* empty = nullptr;
    ASSERT_TRUE(element.StringAttributeCopy("e", empty));
    EXPECT_STREQ(empty, "");
    delete[] empty;
}

}  // namespace
