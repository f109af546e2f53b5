#include "compat/win32/Win32Stderr.h"

#include <cstdarg>
#include <cstdio>

namespace {

bool IsContinuation(const unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at text[at] that is no control character; 0 when
// the byte there starts none.
std::size_t PrintableUtf8Length(const std::string_view text, const std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0x20 && lead < 0x7F) {
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0xA0;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(next)) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, the C1 controls (below 0xA0), surrogates and values past Unicode are escaped.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    return length;
}

void AppendEscaped(const unsigned char byte, std::string& out)
{
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

}  // namespace

std::string EscapedForTerminal(const std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = PrintableUtf8Length(text, at);
        if (length == 0) {
            AppendEscaped(static_cast<unsigned char>(text[at]), out);
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

void SayOnStderr(const char* const format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string message;
    if (length > 0) {
        message.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(message.data(), message.size(), format, arguments);
        message.resize(static_cast<std::size_t>(length));
    }
    va_end(arguments);
    const bool ended = !message.empty() && message.back() == '\n';
    if (ended) {
        message.pop_back();
    }
    std::string said = EscapedForTerminal(message);
    if (ended) {
        said += '\n';
    }
    std::fputs(said.c_str(), stderr);
}

void SayLinesOnStderr(const std::string_view text)
{
    std::string said;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        said += EscapedForTerminal(line);
        said += '\n';
        start = end + 1;
    }
    std::fputs(said.c_str(), stderr);
}
