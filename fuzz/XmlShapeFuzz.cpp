// Any bytes as an XML document: one the shape check lets through nests no deeper and holds no
// more elements and attributes than its limits once the parser has read it.
#include "platform/XmlShape.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>

namespace {

// Enough zero bytes after the text for the parser's longest step over a character.
constexpr std::size_t kPadding = 8;

void Fail(const char* const what, const int value)
{
    std::fprintf(stderr, "the shape check let through a document with %s %d\n", what, value);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (CheckXmlShape(text) != XmlShapeFault::None) {
        return 0;
    }
    std::string buffer(text);
    buffer.append(kPadding, '\0');
    TiXmlDocument document;
    document.Parse(buffer.c_str(), nullptr, TIXML_ENCODING_UTF8);
    int counted = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&document, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaxXmlDepth) {
            Fail("a depth of", depth);
        }
        if (const TiXmlElement* const element = node->ToElement(); element != nullptr) {
            ++counted;
            for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
                ++counted;
            }
        }
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
            pending.emplace_back(child, child->ToElement() != nullptr ? depth + 1 : depth);
        }
    }
    if (counted > kMaxXmlNodes) {
        Fail("elements and attributes", counted);
    }
    return 0;
}
