/*
 * Turns a stream into a parsed XML document and reads typed values out of the attributes of its
 * elements. Loading goes in a fixed order: the size is checked, the rest of the stream is read
 * into a zero-terminated buffer, the shape of the text is held against the limits, and only then
 * does the parser see it. The attribute readers share one lookup and differ in how they convert
 * the text; those for pairs and tuples cut a bounded copy at its commas first.
 */
#include "platform/Xml.h"

#include "compat/win32/Win32Stderr.h"
#include "platform/Text.h"

#include "platform/DataBuffer.h"
#include "platform/FileHandle.h"
#include "platform/Stream.h"
#include "platform/WholeFile.h"
#include "platform/XmlShape.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>

namespace {

constexpr std::size_t kPairTextSize = 128;
// The parser steps over a UTF-8 sequence by its lead byte (up to 4 bytes) before it looks for the
// end of the text: enough zero bytes follow the text that such a step never leaves the buffer.
constexpr u32 kTerminatorSize = 8;
constexpr std::size_t kTupleTextSize = 100;

// Copies the value into the buffer (bounded) and cuts it at its first commas, one part per slot.
// Returns the number of parts found; the slots past them are null.
std::size_t SplitAtCommas(const char* const value, const std::span<char> buffer, const std::span<const char*> parts)
{
    // The parts point into the buffer, so it must outlive their use; the attribute text itself is
    // never cut.
    CopyBounded(buffer.data(), buffer.size(), value);
    std::size_t found = 0;
    char* cursor = buffer.data();
    while (found < parts.size() && cursor != nullptr) {
        parts[found++] = cursor;
        char* const comma = std::strchr(cursor, ',');
        // The last slot keeps the rest of the text with its commas: "1,2,3" in two slots gives "1"
        // and "2,3", and the number readers stop at the comma and read 2.
        if (comma != nullptr && found < parts.size()) {
            *comma = '\0';
            cursor = comma + 1;
        } else {
            cursor = nullptr;
        }
    }
    for (std::size_t index = found; index < parts.size(); ++index) {
        parts[index] = nullptr;
    }
    return found;
}

// The decimal prefix as atoi reads it, a value out of range held at the nearest end (atoi's own
// result is undefined there).
i32 IntPrefix(const char* const text)
{
    const long value = std::strtol(text, nullptr, 10);
    // strtol holds at the ends of long; where long is wider than i32 the clamp does the rest, so
    // "3000000000" gives 2147483647.
    return static_cast<i32>(std::clamp<long>(value, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

// Pairs and pixel values are positions, sizes and ranges of screens and pictures: each is held to
// this magnitude, so that the sums and differences the readers make of a few of them stay in range.
constexpr long kLargestPairPart = 1L << 24;

i32 PixelPrefix(const char* const text)
{
    // The limit is 16777216 either way: "20000000" reads as 16777216.
    return static_cast<i32>(std::clamp<long>(IntPrefix(text), -kLargestPairPart, kLargestPairPart));
}

f32 FloatOrZero(const char* const part)
{
    return part != nullptr ? static_cast<f32>(std::atof(part)) : 0.0f;
}

}  // namespace

bool LoadXml(Stream& stream, TiXmlDocument& document)
{
    const auto* const file = dynamic_cast<const FileHandle*>(&stream);
    // Only a FileHandle brings a name for the messages; any other stream is reported as "an XML
    // document".
    const char* const name = file != nullptr ? file->Name() : "";
    if (!FitsWholeRead(stream, name)) {
        return false;
    }
    const u32 size = BytesLeft(stream);
    DataBuffer buffer;
    // The extra bytes hold the terminator, whose zeros are written after the text has been read.
    if (!buffer.Resize(size + kTerminatorSize)) {
        return false;
    }
    char* const text = reinterpret_cast<char*>(buffer.Data());
    const u32 received = stream.Read(text, size);
    // The zeros start where the received bytes end, not at the expected size, so a short read
    // leaves no stale bytes in front of them.
    std::memset(text + received, 0, kTerminatorSize);

    const u32 skipped = received >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    const char* const start = text + skipped;
    // This has to come before Parse, which recurses once per nested element: a document nested 300
    // deep passes the limit of 256 and is turned away here.
    if (const XmlShapeFault fault = CheckXmlShape({start, received - skipped}); fault != XmlShapeFault::None) {
        SayOnStderr("caldrevin: %s%s%s %s; not read\n", name[0] != '\0' ? "\"" : "an XML document",
                    name, name[0] != '\0' ? "\"" : "", XmlShapeFaultText(fault).c_str());
        return false;
    }
    document.Parse(start, nullptr, TIXML_ENCODING_UTF8);
    return !document.Error();
}

i32 XmlCountChildren(const TiXmlNode* const node)
{
    if (node == nullptr) {
        return 0;
    }
    i32 count = 0;
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
        ++count;
    }
    return count;
}

const char* XmlElementRef::Attribute(const char* const name) const
{
    // The element must not be null. All the readers below come through here, so a missing
    // attribute reaches them as null.
    return element->Attribute(name);
}

bool XmlElementRef::HasAttribute(const char* const name) const
{
    return Attribute(name) != nullptr;
}

const char* XmlElementRef::IntAttribute(const char* const name, i32& output) const
{
    const char* const value = Attribute(name);
    if (value != nullptr) {
        // A value without leading digits is still written, as 0: "abc" sets the output to 0, while
        // a missing attribute leaves it alone.
        output = IntPrefix(value);
    }
    return value;
}

const char* XmlElementRef::PixelAttribute(const char* const name, i32& output) const
{
    const char* const value = Attribute(name);
    if (value != nullptr) {
        output = PixelPrefix(value);
    }
    return value;
}

const char* XmlElementRef::FloatAttribute(const char* const name, f32& output) const
{
    const char* const value = Attribute(name);
    if (value != nullptr) {
        output = static_cast<f32>(std::atof(value));
    }
    return value;
}

bool XmlElementRef::StringAttribute(const char* const name, char* const output, const std::size_t outputSize) const
{
    const char* const value = Attribute(name);
    if (value == nullptr) {
        return false;
    }
    CopyBounded(output, outputSize, value);
    return true;
}

bool XmlElementRef::StringAttributeCopy(const char* const name, char*& output) const
{
    const char* const value = Attribute(name);
    if (value == nullptr) {
        return false;
    }
    // The size counts the terminating zero. The output pointer is simply replaced, so an array it
    // already owns must be freed by the caller beforehand.
    const std::size_t size = std::strlen(value) + 1;
    output = new char[size];
    std::memcpy(output, value, size);
    return true;
}

bool XmlElementRef::BoolAttribute(const char* const name, u8& output) const
{
    const char* const value = Attribute(name);
    if (value == nullptr) {
        return false;
    }
    // Only the word "true" counts: "TRUE" gives 1, but "1" and "yes" give 0.
    output = EqualsNoCase(value, "true") ? 1 : 0;
    return true;
}

bool XmlElementRef::Float2Attribute(const char* const name, f32& a, f32& b) const
{
    const char* const value = Attribute(name);
    if (value == nullptr) {
        return false;
    }
    char buffer[kPairTextSize];
    const char* parts[2];
    // With one part neither output is written. A trailing comma still makes two parts, so "4,"
    // gives 4 and 0.
    if (SplitAtCommas(value, buffer, parts) < 2) {
        return false;
    }
    a = static_cast<f32>(std::atof(parts[0]));
    b = static_cast<f32>(std::atof(parts[1]));
    return true;
}

bool XmlElementRef::Int2Attribute(const char* const name, i32& a, i32& b) const
{
    const char* const value = Attribute(name);
    if (value == nullptr) {
        return false;
    }
    char buffer[kPairTextSize];
    const char* parts[2];
    // The same rule as for the float pair: both numbers are written or neither is.
    if (SplitAtCommas(value, buffer, parts) < 2) {
        return false;
    }
    a = PixelPrefix(parts[0]);
    b = PixelPrefix(parts[1]);
    return true;
}

bool XmlElementRef::Float3Attribute(const char* const name, f32& x, f32& y, f32& z) const
{
    const char* const value = Attribute(name);
    if (value == nullptr) {
        return false;
    }
    char buffer[kTupleTextSize];
    const char* parts[3];
    // The number of parts does not matter here: "1,2" gives 1, 2, 0 and the result is still true.
    // A fourth number is ignored.
    SplitAtCommas(value, buffer, parts);
    x = FloatOrZero(parts[0]);
    y = FloatOrZero(parts[1]);
    z = FloatOrZero(parts[2]);
    return true;
}

bool XmlElementRef::Float4Attribute(const char* const name, f32& a, f32& b, f32& c, f32& d) const
{
    const char* const value = Attribute(name);
    if (value == nullptr) {
        return false;
    }
    char buffer[kTupleTextSize];
    const char* parts[4];
    // Slots without a part are null and become 0, so all four outputs are written once the
    // attribute exists.
    SplitAtCommas(value, buffer, parts);
    a = FloatOrZero(parts[0]);
    b = FloatOrZero(parts[1]);
    c = FloatOrZero(parts[2]);
    d = FloatOrZero(parts[3]);
    return true;
}
