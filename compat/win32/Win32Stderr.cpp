/*
 * Makes text fit for a terminal and writes it to stderr. Both writers build their whole output in
 * one string through EscapedForTerminal and hand it over in a single fputs. A zero byte is escaped
 * like other control characters, so c_str() does not cut a message short. No state is kept between
 * calls.
 */
#include "compat/win32/Win32Stderr.h"

#include "compat/win32/Win32Path.h"

#include <cstdarg>
#include <cstdio>

namespace {

// C0, DEL and C1: the characters a terminal takes as commands.
bool IsControl(const char32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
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
        const std::size_t start = at;
        char32_t codePoint = 0;
        // DecodeUtf8 has to move at forward even when it fails, or this loop would not end. A
        // control character of two bytes is escaped byte by byte: U+0085 arrives as C2 85 and
        // leaves as \xc2\x85.
        if (DecodeUtf8(text, at, codePoint) && !IsControl(codePoint)) {
            out.append(text.substr(start, at - start));
            continue;
        }
        for (std::size_t index = start; index < at; ++index) {
            AppendEscaped(static_cast<unsigned char>(text[index]), out);
        }
    }
    return out;
}

void SayOnStderr(const char* const format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list measuring;
    // The measuring pass uses up its argument list, so the writing pass needs one that is still
    // unread.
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
    // The closing newline is taken off before the escaping, which would turn it into \x0a.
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
    // start may equal the size: an empty text gives one blank line, and a text ending in LF gets a
    // blank last line.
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
