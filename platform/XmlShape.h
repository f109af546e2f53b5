#pragma once

#include "platform/Types.h"

#include <string>
#include <string_view>

// Limits of a document handed to the XML parser, which recurses once per nested element and takes
// up to a few microseconds for every node and attribute: real data stays far below them. Nodes are
// the elements, texts, comments, declarations and other markup, counted with the attributes.
inline constexpr i32 kMaxXmlDepth = 256;
inline constexpr i32 kMaxXmlNodes = 100000;
inline constexpr i32 kMaxXmlAttributesPerElement = 128;

enum class XmlShapeFault : u8 { None, TooDeep, TooManyNodes, TooManyAttributes };

// One pass over the text as the parser will read it (comments, CDATA sections, declarations and
// other markup, quoted attribute values, self-closing and end tags): the first limit the document
// passes, or None.
XmlShapeFault CheckXmlShape(std::string_view text);

// The limit in words, for messages.
std::string XmlShapeFaultText(XmlShapeFault fault);
