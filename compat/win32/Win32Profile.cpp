#include "compat/win32/Win32Profile.h"

#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32Path.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr DWORD kMaxValueLength = 255;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDefaultLineEnding = "\r\n";
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

struct ProfileLine {
    std::string text;     // without its line ending
    std::string ending;   // "\r\n", "\n", or empty on a last line without one
};

struct ProfileText {
    bool byteOrderMark = false;
    std::vector<ProfileLine> lines;
};

std::string_view Trim(std::string_view text)
{
    const auto isBlank = [](const char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char LowerAscii(const char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(const std::string_view a, const std::string_view b)
{
    return std::ranges::equal(a, b, [](const char x, const char y) { return LowerAscii(x) == LowerAscii(y); });
}

// "[name]": true with the trimmed name.
bool ParseSectionHeader(const std::string_view line, std::string_view& name)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() != '[') {
        return false;
    }
    const std::string_view inside = trimmed.substr(1);
    name = Trim(inside.substr(0, inside.find(']')));
    return true;
}

// "key=value" outside comments: true with the trimmed key and the raw value.
bool ParseKeyLine(const std::string_view line, std::string_view& key, std::string_view& value)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') {
        return false;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    key = Trim(trimmed.substr(0, equals));
    value = trimmed.substr(equals + 1);
    return true;
}

std::string_view Unquote(std::string_view value)
{
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

ProfileText ParseProfile(std::string_view bytes)
{
    ProfileText profile;
    if (bytes.starts_with(kByteOrderMark)) {
        profile.byteOrderMark = true;
        bytes.remove_prefix(kByteOrderMark.size());
    }
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        std::string_view text = bytes.substr(0, newline);
        std::string_view ending;
        if (newline != std::string_view::npos) {
            ending = "\n";
            if (text.ends_with('\r')) {
                text.remove_suffix(1);
                ending = "\r\n";
            }
        }
        profile.lines.push_back({std::string(text), std::string(ending)});
        bytes.remove_prefix(newline == std::string_view::npos ? bytes.size() : newline + 1);
    }
    return profile;
}

std::string JoinProfile(const ProfileText& profile)
{
    std::string bytes = profile.byteOrderMark ? std::string(kByteOrderMark) : std::string();
    for (const ProfileLine& line : profile.lines) {
        bytes += line.text;
        bytes += line.ending;
    }
    return bytes;
}

// New lines take the ending of the file's first ended line.
std::string LineEndingOf(const ProfileText& profile)
{
    for (const ProfileLine& line : profile.lines) {
        if (!line.ending.empty()) {
            return line.ending;
        }
    }
    return std::string(kDefaultLineEnding);
}

std::size_t FindSection(const ProfileText& profile, const std::string_view section)
{
    for (std::size_t index = 0; index < profile.lines.size(); ++index) {
        std::string_view name;
        if (ParseSectionHeader(profile.lines[index].text, name) && EqualsNoCase(name, section)) {
            return index;
        }
    }
    return kNotFound;
}

// The index past the section's last line: the next section header or the end of the file.
std::size_t SectionEnd(const ProfileText& profile, const std::size_t header)
{
    for (std::size_t index = header + 1; index < profile.lines.size(); ++index) {
        std::string_view name;
        if (ParseSectionHeader(profile.lines[index].text, name)) {
            return index;
        }
    }
    return profile.lines.size();
}

std::size_t FindKey(const ProfileText& profile, const std::size_t header, const std::string_view key)
{
    const std::size_t end = SectionEnd(profile, header);
    for (std::size_t index = header + 1; index < end; ++index) {
        std::string_view name;
        std::string_view value;
        if (ParseKeyLine(profile.lines[index].text, name, value) && EqualsNoCase(name, key)) {
            return index;
        }
    }
    return kNotFound;
}

std::size_t LastNonBlankLine(const ProfileText& profile, const std::size_t header)
{
    std::size_t last = header;
    const std::size_t end = SectionEnd(profile, header);
    for (std::size_t index = header + 1; index < end; ++index) {
        if (!Trim(profile.lines[index].text).empty()) {
            last = index;
        }
    }
    return last;
}

void SetValue(ProfileText& profile, const std::string_view section, const std::string_view key,
    const std::string_view text)
{
    const std::string ending = LineEndingOf(profile);
    std::string keyLine = std::string(key) + "=" + std::string(text);
    const std::size_t header = FindSection(profile, section);
    if (header == kNotFound) {
        if (!profile.lines.empty() && profile.lines.back().ending.empty()) {
            profile.lines.back().ending = ending;
        }
        std::string headerLine;
        headerLine.reserve(section.size() + 2);
        headerLine.append(1, '[').append(section).append(1, ']');
        profile.lines.push_back({std::move(headerLine), ending});
        profile.lines.push_back({std::move(keyLine), ending});
        return;
    }
    const std::size_t keyIndex = FindKey(profile, header, key);
    if (keyIndex != kNotFound) {
        profile.lines[keyIndex].text = std::move(keyLine);
        return;
    }
    const std::size_t after = LastNonBlankLine(profile, header);
    if (profile.lines[after].ending.empty()) {
        profile.lines[after].ending = ending;
    }
    profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(after + 1), {std::move(keyLine), ending});
}

// The unquoted value of the first matching key of the first matching section.
bool LookUp(const ProfileText& profile, const std::string_view section, const std::string_view key,
    std::string_view& value)
{
    const std::size_t header = FindSection(profile, section);
    if (header == kNotFound) {
        return false;
    }
    const std::size_t line = FindKey(profile, header, key);
    if (line == kNotFound) {
        return false;
    }
    std::string_view name;
    ParseKeyLine(profile.lines[line].text, name, value);
    value = Unquote(value);
    return true;
}

enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadWholeFile(const std::string& diskPath, std::string& bytes)
{
    std::error_code error;
    if (!std::filesystem::exists(diskPath, error)) {
        return error ? ReadResult::kFailed : ReadResult::kMissing;
    }
    if (!std::filesystem::is_regular_file(diskPath, error)) {
        return ReadResult::kFailed;
    }
    CheckConfinedOpen(diskPath);
    std::ifstream file(diskPath, std::ios::binary);
    if (!file) {
        return ReadResult::kFailed;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return file.bad() ? ReadResult::kFailed : ReadResult::kRead;
}

// Writes a temporary file beside the target and renames it over the target.
bool ReplaceFile(const std::string& diskPath, const std::string& bytes)
{
    const std::string temporaryPath = diskPath + ".tmp";
    {
        std::ofstream file(temporaryPath, std::ios::binary | std::ios::trunc);
        if (!file) {
            return false;
        }
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            std::error_code ignored;
            std::filesystem::remove(temporaryPath, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporaryPath, diskPath, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporaryPath, ignored);
        return false;
    }
    return true;
}

DWORD CopyValue(const std::string_view value, char* const buffer, const DWORD bufferSize)
{
    const std::size_t length = std::min<std::size_t>({value.size(), bufferSize - 1, kMaxValueLength});
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}

}  // namespace

DWORD GetPrivateProfileStringA(const char* const section, const char* const key, const char* const defaultText,
    char* const buffer, const DWORD bufferSize, const char* const fileName)
{
    if (buffer == nullptr || bufferSize == 0) {
        return 0;
    }
    const std::string_view fallback = defaultText != nullptr ? defaultText : "";
    std::string diskPath;
    std::string bytes;
    if (section == nullptr || key == nullptr || fileName == nullptr || !ToDiskPath(fileName, diskPath)
        || ReadWholeFile(diskPath, bytes) != ReadResult::kRead) {
        return CopyValue(fallback, buffer, bufferSize);
    }
    const ProfileText profile = ParseProfile(bytes);
    std::string_view value;
    return CopyValue(LookUp(profile, section, key, value) ? value : fallback, buffer, bufferSize);
}

BOOL WritePrivateProfileStringA(const char* const section, const char* const key, const char* const text,
    const char* const fileName)
{
    if (section == nullptr || key == nullptr || text == nullptr || fileName == nullptr) {
        return FALSE;
    }
    std::string diskPath;
    if (!ToDiskPath(fileName, diskPath)) {
        return FALSE;
    }
    std::string bytes;
    if (ReadWholeFile(diskPath, bytes) == ReadResult::kFailed) {
        return FALSE;
    }
    ProfileText profile = ParseProfile(bytes);
    SetValue(profile, section, key, text);
    return ReplaceFile(diskPath, JoinProfile(profile)) ? TRUE : FALSE;
}
