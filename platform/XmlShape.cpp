#include "platform/XmlShape.h"

#include <cstring>
#include <string>

namespace {

bool IsBlank(const char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The parser reads a byte of 127 or more as a letter.
bool StartsName(const char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || c == '_' || byte >= 127;
}

// The parser steps over a character of text or of a quoted value by the length its lead byte
// gives, without looking at the bytes it steps over.
std::size_t Utf8Step(const char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xC2 && byte <= 0xDF) {
        return 2;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 3;
    }
    return byte >= 0xF0 && byte <= 0xF4 ? 4 : 1;
}

bool StartsWithNoCase(const std::string_view text, const std::size_t at, const std::string_view prefix)
{
    if (text.size() - at < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[at + i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) {
            return false;
        }
    }
    return true;
}

class ShapeScanner {
public:
    explicit ShapeScanner(const std::string_view text) : text(text) {}

    XmlShapeFault Scan()
    {
        bool inText = false;
        while (fault == XmlShapeFault::None && at < text.size()) {
            if (text[at] == '<') {
                inText = false;
                Markup();
                continue;
            }
            // Text inside an element that is not all blanks becomes a node of its own.
            if (!inText && depth > 0 && !IsBlank(text[at])) {
                inText = true;
                Count(nodes, kMaxXmlNodes, XmlShapeFault::TooManyNodes);
            }
            at += Utf8Step(text[at]);
        }
        return fault;
    }

private:
    void Markup()
    {
        // An end tag makes no node.
        if (Follows("</")) {
            depth = depth > 0 ? depth - 1 : 0;
            SkipPast(2, ">");
            return;
        }
        if (!Count(nodes, kMaxXmlNodes, XmlShapeFault::TooManyNodes)) {
            return;
        }
        if (StartsWithNoCase(text, at, "<?xml")) {
            Declaration();
        } else if (Follows("<!--")) {
            SkipPast(4, "-->");
        } else if (Follows("<![CDATA[")) {
            SkipPast(9, "]]>");
        } else if (at + 1 < text.size() && StartsName(text[at + 1])) {
            StartTag();
        } else {
            // Any other markup ("<!DOCTYPE", "<?name") ends at its first '>'.
            SkipPast(1, ">");
        }
    }

    // Attributes whose values are quoted may hold '>'; the parser reads the rest up to a blank or '>'.
    void Declaration()
    {
        at += 5;
        while (at < text.size()) {
            if (text[at] == '>') {
                ++at;
                return;
            }
            SkipBlanks();
            if (StartsWithNoCase(text, at, "version") || StartsWithNoCase(text, at, "encoding") ||
                StartsWithNoCase(text, at, "standalone")) {
                if (!DeclarationAttribute()) {
                    at = text.size();
                    return;
                }
            } else {
                while (at < text.size() && text[at] != '>' && !IsBlank(text[at])) {
                    ++at;
                }
            }
        }
    }

    // name = value; false where the parser fails (no '=', an unterminated quote).
    bool DeclarationAttribute()
    {
        while (at < text.size() && !IsBlank(text[at]) && text[at] != '=' && text[at] != '>') {
            ++at;
        }
        SkipBlanks();
        if (at >= text.size() || text[at] != '=') {
            return false;
        }
        ++at;
        SkipBlanks();
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            return SkipQuoted();
        }
        while (at < text.size() && !IsBlank(text[at]) && text[at] != '/' && text[at] != '>') {
            ++at;
        }
        return true;
    }

    // Up to the '>' outside quotes; "/>" closes the element at once.
    void StartTag()
    {
        ++at;
        i32 attributes = 0;
        char previous = '\0';
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"' || c == '\'') {
                if (!SkipQuoted()) {
                    break;
                }
                previous = c;
                continue;
            }
            if (c == '=' && (!Count(attributes, kMaxXmlAttributesPerElement, XmlShapeFault::TooManyAttributes) ||
                             !Count(nodes, kMaxXmlNodes, XmlShapeFault::TooManyNodes))) {
                return;
            }
            ++at;
            if (c == '>') {
                if (previous != '/') {
                    Count(depth, kMaxXmlDepth, XmlShapeFault::TooDeep);
                } else if (depth >= kMaxXmlDepth) {
                    fault = XmlShapeFault::TooDeep;
                }
                return;
            }
            previous = c;
        }
        // A tag cut off by the end of the text still makes an element, one level down.
        Count(depth, kMaxXmlDepth, XmlShapeFault::TooDeep);
    }

    // One more of a counted thing; false (the fault set) past its limit.
    bool Count(i32& counter, const i32 limit, const XmlShapeFault tooMany)
    {
        if (++counter > limit) {
            fault = tooMany;
            return false;
        }
        return true;
    }

    bool Follows(const std::string_view markup) const { return text.substr(at).starts_with(markup); }

    // The end is searched from the given offset on, past the opening of the markup.
    void SkipPast(const std::size_t offset, const std::string_view end)
    {
        const std::size_t found = text.find(end, at + offset);
        at = found == std::string_view::npos ? text.size() : found + end.size();
    }

    // A value from its opening quote past the closing one; false (at the end) without one.
    bool SkipQuoted()
    {
        const char quote = text[at];
        ++at;
        while (at < text.size() && text[at] != quote) {
            at += Utf8Step(text[at]);
        }
        if (at >= text.size()) {
            at = text.size();
            return false;
        }
        ++at;
        return true;
    }

    void SkipBlanks()
    {
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
    }

    std::string_view text;
    std::size_t at = 0;
    i32 depth = 0;
    i32 nodes = 0;
    XmlShapeFault fault = XmlShapeFault::None;
};

// Appended in steps: a literal added before a temporary string warns at -O3.
std::string BoundText(const char* const before, const i32 bound, const char* const after)
{
    std::string text(before);
    text += std::to_string(bound);
    text += after;
    return text;
}

}  // namespace

XmlShapeFault CheckXmlShape(const std::string_view text)
{
    return ShapeScanner(text).Scan();
}

std::string XmlShapeFaultText(const XmlShapeFault fault)
{
    switch (fault) {
    case XmlShapeFault::TooDeep:
        return BoundText("nests elements deeper than ", kMaxXmlDepth, "");
    case XmlShapeFault::TooManyNodes:
        return BoundText("holds more than ", kMaxXmlNodes, " nodes and attributes");
    case XmlShapeFault::TooManyAttributes:
        return BoundText("gives an element more than ", kMaxXmlAttributesPerElement, " attributes");
    case XmlShapeFault::None:
        break;
    }
    return "is well within the limits";
}
