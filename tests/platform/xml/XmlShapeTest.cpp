/*
 * Checks the scan that judges an XML text by depth, node count and attribute count before TinyXML
 * parses it. Generated texts go through CheckXmlShape, and for the depth cases the same text is
 * also parsed, so that the verdict is held against the tree TinyXML really builds. Further tests
 * cover the count limits, the wording of refusals, and LoadXml, which must refuse a deep document
 * while the target document is still empty.
 */
#include "platform/Stream.h"
#include "platform/Xml.h"
#include "platform/XmlShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tinyxml.h>

namespace {

std::string Repeat(const std::string& piece, const int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// "<a>" nested the given times, each level also holding the filler, then every end tag.
std::string Nested(const int levels, const std::string& filler = "")
{
    return Repeat("<a>" + filler, levels) + Repeat("</a>", levels);
}

// The depth the parser itself reaches on the text.
int ParsedDepth(const std::string& text)
{
    std::string buffer = text;
    // TinyXML steps over as many bytes as a UTF-8 lead byte announces, so a sequence cut off at
    // the end could carry it over the terminator; the extra zero bytes give it somewhere to stop.
    buffer.append(8, '\0');
    TiXmlDocument document;
    // The outcome of the parse is not looked at, since some cases are cut off on purpose; the
    // depth is measured on whatever tree was built by then.
    document.Parse(buffer.c_str(), nullptr, TIXML_ENCODING_UTF8);
    int deepest = 0;
    int depth = 0;
    const TiXmlNode* node = document.FirstChild();
    // Walks the tree with a loop rather than recursion, so its own stack use does not grow with
    // the depth. An element adds 1 on entry and takes it off on leaving. For <a><b/></a>, depth
    // goes 1 at a, 2 at b, back to 1 as b has no children, then 0 on the climb through a, and 2 is
    // returned.
    while (node != nullptr) {
        if (node->ToElement() != nullptr) {
            deepest = std::max(deepest, ++depth);
        }
        if (node->FirstChild() != nullptr && node->ToElement() != nullptr) {
            node = node->FirstChild();
            continue;
        }
        if (node->ToElement() != nullptr) {
            --depth;
        }
        // Climbs out of each last sibling, leaving one level for each element parent. Above the
        // document there is no parent, so node becomes null and the walk ends.
        while (node != nullptr && node->NextSibling() == nullptr) {
            node = node->Parent();
            if (node != nullptr && node->ToElement() != nullptr) {
                --depth;
            }
        }
        node = node != nullptr ? node->NextSibling() : nullptr;
    }
    return deepest;
}

struct ShapeCase {
    const char* name;
    std::string text;
    XmlShapeFault expected;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of a text
// that can run to thousands of characters.
void PrintTo(const ShapeCase& shape, std::ostream* out)
{
    *out << shape.name;
}

class XmlShapeCaseTest : public ::testing::TestWithParam<ShapeCase> {};

// The verdict, and the parser's own depth on the side of it: what is let through nests no deeper
// than the limit when parsed.
TEST_P(XmlShapeCaseTest, CountsTheDepthTheParserReaches)
{
    const ShapeCase& shape = GetParam();
    EXPECT_EQ(CheckXmlShape(shape.text), shape.expected);
    // Both directions are checked, so a scan that counts too few levels fails as surely as one
    // that counts too many.
    if (shape.expected == XmlShapeFault::None) {
        EXPECT_LE(ParsedDepth(shape.text), kMaxXmlDepth);
    } else if (shape.expected == XmlShapeFault::TooDeep) {
        EXPECT_GT(ParsedDepth(shape.text), kMaxXmlDepth);
    }
}

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The limit is 256 levels. With 255 levels of <a>, a self-closing <b/> sits at level 256 and
// passes; with 256 levels it sits at 257 and is refused. Where end tags hide in comments, CDATA,
// quotes or instructions, a scan that counted them would stay near level 1 and wrongly accept 257
// open elements. The byte E0 announces three bytes, so it swallows the "</" after it and the end
// tag is lost; in the quote case it swallows the closing quote, and the value runs on to the next
// one.
INSTANTIATE_TEST_SUITE_P(
    Shapes, XmlShapeCaseTest,
    ::testing::Values(
        ShapeCase{"AtTheLimit", Nested(256), XmlShapeFault::None},
        ShapeCase{"OnePast", Nested(257), XmlShapeFault::TooDeep},
        ShapeCase{"OnePastUnclosed", Repeat("<a>", 257), XmlShapeFault::TooDeep},
        ShapeCase{"OnePastCutInItsTag", Repeat("<a>", 256) + "<a", XmlShapeFault::TooDeep},
        ShapeCase{"OnePastCutInAQuote", Repeat("<a>", 256) + "<a x=\"", XmlShapeFault::TooDeep},
        ShapeCase{"AtTheLimitCutInItsTag", Repeat("<a>", 255) + "<a", XmlShapeFault::None},
        ShapeCase{"DeclarationFirst", kDeclaration + Nested(257), XmlShapeFault::TooDeep},
        ShapeCase{"SelfClosingSiblings", Nested(255, "<b/><c x='1' />"), XmlShapeFault::None},
        ShapeCase{"SelfClosingPastTheLimit", Nested(256, "<b/>"), XmlShapeFault::TooDeep},
        ShapeCase{"SelfClosingAfterQuotedSlash", Nested(255, "<b x=\"/\"></b>"), XmlShapeFault::None},
        ShapeCase{"WideAtLevelOne", "<r>" + Repeat("<a></a>", 5000) + "</r>", XmlShapeFault::None},
        ShapeCase{"TagsInComments", "<r><!--" + Repeat("<a>", 300) + "--></r>", XmlShapeFault::None},
        ShapeCase{"EndTagsInComments", Repeat("<a><!--</a>-->", 257), XmlShapeFault::TooDeep},
        ShapeCase{"CommentEndSearchedPastItsOpening", Repeat("<a><!--></a>-->", 257), XmlShapeFault::TooDeep},
        ShapeCase{"EndTagsInCdata", Repeat("<a><![CDATA[</a>]]>", 257), XmlShapeFault::TooDeep},
        ShapeCase{"TagsInCdata", "<r><![CDATA[" + Repeat("<a>", 300) + "]]></r>", XmlShapeFault::None},
        ShapeCase{"QuotedGreaterThan", Repeat("<a x=\">\" y='<'>", 257), XmlShapeFault::TooDeep},
        ShapeCase{"QuotedEndTags", Repeat("<a x=\"</a>\">", 257), XmlShapeFault::TooDeep},
        ShapeCase{"QuotedTags", "<r x=\"" + Repeat("<a>", 300) + "\"/>", XmlShapeFault::None},
        ShapeCase{"EndTagsInInstructions", Repeat("<a><?p </a> ?>", 257), XmlShapeFault::TooDeep},
        // Any markup other than a declaration ends at its first '>'.
        ShapeCase{"InstructionEndsAtFirstGreaterThan", "<?p >" + Nested(257) + "?>", XmlShapeFault::TooDeep},
        ShapeCase{"DoctypeEndsAtFirstGreaterThan", "<!DOCTYPE r [ <!ENTITY e 'x'> ]>" + Nested(200), XmlShapeFault::None},
        ShapeCase{"EndTagsInDeclarations", Repeat("<a><?xml version='</a>'?>", 257), XmlShapeFault::TooDeep},
        // A lead byte of a UTF-8 sequence carries the parser over the bytes after it, '<' and quotes included.
        ShapeCase{"LeadByteHidesEndTag", Repeat("<a>\xE0</a>", 257), XmlShapeFault::TooDeep},
        ShapeCase{"LeadByteHidesQuote", Repeat("<a y=\"z\xE0\" x=\">", 257), XmlShapeFault::TooDeep},
        ShapeCase{"Utf8TextAroundTags", Nested(256, "\xC3\xA1rv\xC3\xADz"), XmlShapeFault::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlShapeTest, RefusesTooManyNodesAndAttributes)
{
    // The root counts too, so filling it with kMaxXmlNodes children gives one node more than
    // allowed. Comments weigh the same as elements.
    EXPECT_EQ(CheckXmlShape("<r>" + Repeat("<a/>", kMaxXmlNodes) + "</r>"), XmlShapeFault::TooManyNodes);
    EXPECT_EQ(CheckXmlShape("<r>" + Repeat("<!---->", kMaxXmlNodes) + "</r>"), XmlShapeFault::TooManyNodes);
    // Each <a>t</a> makes two nodes, so half the limit in pairs plus the root is again one too
    // many. With blanks in place of the text only about half the limit is used.
    EXPECT_EQ(CheckXmlShape("<r>" + Repeat("<a>t</a>", kMaxXmlNodes / 2) + "</r>"), XmlShapeFault::TooManyNodes)
        << "every text is a node";
    EXPECT_EQ(CheckXmlShape("<r>" + Repeat("<a> \r\n\t</a>", kMaxXmlNodes / 2) + "</r>"), XmlShapeFault::None)
        << "blanks are no text";
    std::string attributes;
    // Runs up to and including the limit, which makes one attribute too many; the numbered names
    // keep them distinct.
    for (int i = 0; i <= kMaxXmlAttributesPerElement; ++i) {
        attributes += " a" + std::to_string(i) + "=\"\"";
    }
    EXPECT_EQ(CheckXmlShape("<r" + attributes + "/>"), XmlShapeFault::TooManyAttributes);
    EXPECT_EQ(CheckXmlShape("<r>" + Repeat("<a/>", kMaxXmlNodes / 2) + "</r>"), XmlShapeFault::None);
}

TEST(XmlShapeTest, RefusalsNameTheBoundsInForce)
{
    struct Told {
        XmlShapeFault fault;
        i32 bound;
    };
    for (const Told told : {Told{XmlShapeFault::TooDeep, kMaxXmlDepth}, Told{XmlShapeFault::TooManyNodes, kMaxXmlNodes},
                            Told{XmlShapeFault::TooManyAttributes, kMaxXmlAttributesPerElement}}) {
        // The spaces around the number make it match only as a whole word, so 256 is not found
        // inside 2560. The one added here lets a number at the very end of the text match as well.
        const std::string text = XmlShapeFaultText(told.fault) + " ";
        const std::string bound = std::string(" ").append(std::to_string(told.bound)).append(" ");
        EXPECT_NE(text.find(bound), std::string::npos) << text;
    }
    EXPECT_EQ(XmlShapeFaultText(XmlShapeFault::TooManyNodes), "holds more than 100000 nodes and attributes");
}

class TextStream final : public Stream {
public:
    explicit TextStream(std::string text) : text(std::move(text)) {}

    bool Open(const char*, i32) override { return true; }
    void Close() override {}
    u32 Read(void* const buffer, const u32 count) override
    {
        // Holds the copy to what is left, so a reader that asks for more gets a short count, and 0
        // at the end.
        const u32 moved = std::min(count, static_cast<u32>(text.size()) - position);
        std::memcpy(buffer, text.data() + position, moved);
        position += moved;
        return moved;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return static_cast<u32>(text.size()); }
    u32 Seek(const i32 offset, i32) override { return position = static_cast<u32>(offset); }

private:
    std::string text;
    u32 position = 0;
};

TEST(XmlShapeTest, LoadXmlRefusesADeepDocumentBeforeParsingIt)
{
    // The byte order mark in front must not hide the depth from the check.
    TextStream deep("\xEF\xBB\xBF" + Nested(257));
    TiXmlDocument document;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadXml(deep, document));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("an XML document nests elements deeper than 256"), std::string::npos) << said;
    // A document without children shows that the refusal came before TinyXML added anything to it,
    // so the same object can serve for the accepted text below.
    EXPECT_EQ(document.FirstChild(), nullptr);

    TextStream limit(Nested(256));
    EXPECT_TRUE(LoadXml(limit, document));
}

}  // namespace
