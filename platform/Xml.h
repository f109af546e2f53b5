#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <tinyxml.h>

class Stream;

// Reads the rest of the stream, skips a UTF-8 byte-order mark and parses the text into the
// document. The caller opens and closes the stream. True when the document parsed.
bool LoadXml(Stream& stream, TiXmlDocument& document);

// Number of child nodes of every kind (elements, comments, text) of the node.
i32 XmlCountChildren(const TiXmlNode* node);

// Typed attribute readers of one element. A missing attribute leaves the outputs untouched.
class XmlElementRef {
public:
    explicit XmlElementRef(const TiXmlElement* element) : element(element) {}

    const TiXmlElement* Element() const { return element; }

    // The value, an empty text for an empty value, null when absent.
    const char* Attribute(const char* name) const;
    bool HasAttribute(const char* name) const;

    // Decimal prefix (atoi rules, a value out of range held at the nearest end); returns the
    // value, null when absent.
    const char* IntAttribute(const char* name, i32& output) const;
    // The same for a position or size in pixels, held to -2^24..2^24 as the pairs below are.
    const char* PixelAttribute(const char* name, i32& output) const;
    // Decimal prefix (atof rules); returns the value, null when absent.
    const char* FloatAttribute(const char* name, f32& output) const;

    // Copies at most outputSize - 1 characters and the terminating zero.
    bool StringAttribute(const char* name, char* output, std::size_t outputSize = kNameFieldSize) const;
    // The output becomes a new copy (delete[] by the caller).
    bool StringAttributeCopy(const char* name, char*& output) const;

    // 1 when the value equals "true" without regard to ASCII case, else 0.
    bool BoolAttribute(const char* name, u8& output) const;

    // "a,b": split at the first comma; without a comma nothing is written. The whole numbers are
    // held to -2^24..2^24 (they are positions, sizes and ranges).
    bool Float2Attribute(const char* name, f32& a, f32& b) const;
    bool Int2Attribute(const char* name, i32& a, i32& b) const;

    // "x,y,z" and "a,b,c,d": parts missing from the value read as 0.
    bool Float3Attribute(const char* name, f32& x, f32& y, f32& z) const;
    bool Float4Attribute(const char* name, f32& a, f32& b, f32& c, f32& d) const;

private:
    const TiXmlElement* element;
};
