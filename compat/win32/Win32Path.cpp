/*
 * Turns Windows paths in CP1250 into Linux paths in UTF-8, and finds the disk's own spelling of
 * names whose ASCII case differs. ToDiskPath refuses drives, converts the text, reduces it to its
 * components and then looks each one up in the folder resolved so far. One table serves both
 * directions of the character conversion. PathStaysInside judges the text alone and does not
 * consult the disk. No state is kept between calls.
 */
#include "compat/win32/Win32Path.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Code points of the CP1250 bytes 0x80..0xFF; bytes the code page leaves undefined keep their
// own value (C1 controls), so every byte converts both ways.
constexpr std::array<std::uint16_t, 128> kCp1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

bool IsSeparator(const char c)
{
    return c == '\\' || c == '/';
}

bool IsAsciiLetter(const char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A letter and a colon are enough, with or without a separator after them: "C:" and "c:x" both
// count.
bool HasDrive(const std::string_view path)
{
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

char AsciiLower(const char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Writes at most three bytes, which covers the whole CP1250 table (its largest entry is 0x2122);
// code points from 0x10000 on must not be passed. 0x20AC becomes E2 82 AC.
void AppendUtf8(const char32_t codePoint, std::string& out)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The result is an int so that -1, for no such byte, stays apart from the bytes 0..255. 0x0141
// stands at index 35 of the table and so gives 0x80 + 35 = 0xA3.
int Cp1250ByteOf(const char32_t codePoint)
{
    if (codePoint < 0x80) {
        return static_cast<int>(codePoint);
    }
    for (std::size_t i = 0; i < kCp1250High.size(); ++i) {
        if (kCp1250High[i] == codePoint) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// The components of a path after "." and lexical "..": a ".." above the start of a relative
// path stays, above the root of an absolute one is dropped.
std::vector<std::string> LexicalComponents(const std::string_view path)
{
    std::vector<std::string> components;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        const std::string_view component = path.substr(at, end - at);
        // This steps over the separator; after the last component it lands one past the size,
        // which ends the loop before substr could be called out of range.
        at = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            // A kept ".." must not be cancelled by the next one, or "../.." would shrink to
            // nothing. "a/../../b" gives "..", "b", while "/../b" gives just "b".
            if (!components.empty() && components.back() != "..") {
                components.pop_back();
            } else if (!IsSeparator(path[0])) {
                components.emplace_back("..");
            }
            continue;
        }
        components.emplace_back(component);
    }
    return components;
}

// An empty folder means the current one, so the result stays relative; the root already ends in a
// slash and gets no second one.
std::string Join(const std::string& folder, const std::string& component)
{
    if (folder.empty()) {
        return component;
    }
    if (folder.back() == '/') {
        return folder + component;
    }
    return folder + "/" + component;
}

// The spelling of component inside folder: as given when it exists, else the first entry in
// byte order that differs only in ASCII case; empty when there is none.
std::string MatchComponent(const std::string& folder, const std::string& component)
{
    std::error_code error;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as an
    // existing name.
    if (fs::exists(fs::symlink_status(Join(folder, component), error))) {
        return component;
    }
    std::string best;
    fs::directory_iterator entries(folder.empty() ? "." : folder, error);
    if (error) {
        return best;
    }
    for (const fs::directory_entry& entry : entries) {
        std::string name = entry.path().filename().string();
        // Directory entries come in no fixed order; keeping the smallest name makes the choice
        // repeatable. With "Readme" and "README" on disk, "readme" gives "README", as 'E' sorts
        // before 'e'.
        if (EqualsIgnoringAsciiCase(name, component) && (best.empty() || name < best)) {
            best = std::move(name);
        }
    }
    return best;
}

}  // namespace

std::string AsciiLowerCase(const std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        c = AsciiLower(c);
    }
    return lower;
}

// Bytes from 0x80 on must match exactly, so accented letters that differ in case are different
// names.
bool EqualsIgnoringAsciiCase(const std::string_view a, const std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// at must lie below text.size(), since the lead byte is read unchecked. codePoint is written only
// on success.
bool DecodeUtf8(const std::string_view text, std::size_t& at, char32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 0;
    char32_t value = 0;
    // The least value that needs this length. C0 AF decodes to 0x2F, below 0x80, and is therefore
    // refused as a second spelling of "/".
    char32_t smallest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        ++at;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        ++at;
        return false;
    }
    if (at + length > text.size()) {
        ++at;
        return false;
    }
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead is skipped, so that a good character behind it is not swallowed: in C5
            // 41 the next call still decodes 'A'.
            ++at;
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    at += length;
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    codePoint = value;
    return true;
}

// windowsPath must not point into diskPath, which is cleared before the input is read.
bool ToDiskPath(const char* windowsPath, std::string& diskPath)
{
    diskPath.clear();
    // The null test has to come first, as HasDrive builds a string_view from the pointer.
    if (windowsPath == nullptr || windowsPath[0] == '\0' || HasDrive(windowsPath)) {
        return false;
    }
    const std::string utf8 = Cp1250ToUtf8(windowsPath);
    const bool absolute = IsSeparator(utf8[0]);
    std::string resolved = absolute ? "/" : "";
    // Once a component is missing, nothing below it can exist, so the rest is taken as written
    // without searching the disk. With only "SAVE" present, "save\New\a.txt" becomes
    // "SAVE/New/a.txt".
    bool resolving = true;
    for (const std::string& component : LexicalComponents(utf8)) {
        std::string spelling = component;
        if (resolving && component != "..") {
            spelling = MatchComponent(resolved, component);
            if (spelling.empty()) {
                spelling = component;
                resolving = false;
            }
        }
        resolved = Join(resolved, spelling);
    }
    // A relative path that cancels itself out, such as "a\..", names the current folder.
    diskPath = resolved.empty() ? "." : resolved;
    return true;
}

bool PathStaysInside(const char* relativePath)
{
    if (relativePath == nullptr) {
        return false;
    }
    const std::string_view path(relativePath);
    if (!path.empty() && IsSeparator(path[0])) {
        return false;
    }
    // A colon is refused at any position, not just behind a drive letter.
    if (path.find(':') != std::string_view::npos) {
        return false;
    }
    int depth = 0;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        const std::string_view component = path.substr(at, end - at);
        at = end + 1;
        if (component == "..") {
            --depth;
            // Checked at every step, not just at the end: "a\..\..\b" runs through 1, 0, -1 and
            // fails, though its final depth would be 0. An empty path passes.
            if (depth < 0) {
                return false;
            }
        } else if (!component.empty() && component != ".") {
            ++depth;
        }
    }
    return true;
}

std::string Cp1250ToUtf8(const std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // char may be signed; without the cast a byte such as 0xA3 could turn negative and miss
        // the table.
        const auto byte = static_cast<unsigned char>(c);
        AppendUtf8(byte < 0x80 ? byte : kCp1250High[byte - 0x80], out);
    }
    return out;
}

bool Utf8ToCp1250(const std::string_view text, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    bool exact = true;
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t codePoint = 0;
        // A malformed sequence and a character outside CP1250 both end as -1. DecodeUtf8 moves at
        // forward by at least one byte even on failure, so the loop ends.
        const int byte = DecodeUtf8(text, at, codePoint) ? Cp1250ByteOf(codePoint) : -1;
        if (byte < 0) {
            out += '?';
            exact = false;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return exact;
}
