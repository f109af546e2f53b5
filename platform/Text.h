#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

// ASCII-only text helpers: names and keywords of data are compared without regard to ASCII case,
// and fixed fields take bounded copies.

constexpr char LowerAscii(const char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsNoCase(const std::string_view a, const std::string_view b)
{
    return std::ranges::equal(a, b, [](const char x, const char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Orders like strcmp after lowering both sides.
inline int CompareNoCase(const std::string_view a, const std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t index = 0; index < common; ++index) {
        const unsigned char x = static_cast<unsigned char>(LowerAscii(a[index]));
        const unsigned char y = static_cast<unsigned char>(LowerAscii(b[index]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

// Copies at most outputSize - 1 characters and always terminates.
inline void CopyBounded(char* const output, const std::size_t outputSize, const std::string_view text)
{
    if (outputSize == 0) {
        return;
    }
    const std::size_t length = std::min(text.size(), outputSize - 1);
    std::memcpy(output, text.data(), length);
    output[length] = '\0';
}

template <std::size_t Size>
void CopyBounded(char (&output)[Size], const std::string_view text)
{
    CopyBounded(output, Size, text);
}
