#include "compat/win32/Win32Profile.h"

#include "compat/win32/Win32Errors.h"
#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32Path.h"
#include "compat/win32/Win32TempFiles.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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
        if (ParseSectionHeader(profile.lines[index].text, name) && EqualsIgnoringAsciiCase(name, section)) {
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
        if (ParseKeyLine(profile.lines[index].text, name, value) && EqualsIgnoringAsciiCase(name, key)) {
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

struct PendingWrite {
    std::string section;
    std::string key;
    std::string text;
};

// The writes kept for each deferred file, by disk path.
std::map<std::string, std::vector<PendingWrite>>& DeferredWrites()
{
    static std::map<std::string, std::vector<PendingWrite>> writes;
    return writes;
}

// The file as it is on the disk with the writes deferred for it applied; false when it cannot be
// read.
bool LoadProfile(const std::string& diskPath, ProfileText& profile)
{
    std::string bytes;
    if (ReadWholeFile(diskPath, bytes) == ReadResult::kFailed) {
        return false;
    }
    profile = ParseProfile(bytes);
    const auto deferred = DeferredWrites().find(diskPath);
    if (deferred != DeferredWrites().end()) {
        for (const PendingWrite& write : deferred->second) {
            SetValue(profile, write.section, write.key, write.text);
        }
    }
    return true;
}

// Makes the writes deferred for the file and ends its deferral.
BOOL FlushDeferredWrites(const char* const fileName, const std::string& diskPath)
{
    const auto deferred = DeferredWrites().find(diskPath);
    if (deferred == DeferredWrites().end()) {
        return TRUE;
    }
    if (deferred->second.empty()) {
        DeferredWrites().erase(deferred);
        return TRUE;
    }
    ProfileText profile;
    const bool loaded = LoadProfile(diskPath, profile);
    DeferredWrites().erase(deferred);
    if (!loaded) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ReplaceWholeFile(fileName, JoinProfile(profile)) ? TRUE : FALSE;
}

bool HasControlCharacter(const std::string_view text)
{
    return std::ranges::any_of(text, [](const char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

// What the reader makes of a line.
enum class LineKind { kNothing, kSection, kSetting, kUnreadable };

LineKind KindOf(const std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    std::string_view name;
    std::string_view value;
    if (HasControlCharacter(line)) {
        return LineKind::kUnreadable;
    }
    if (trimmed.empty() || trimmed.front() == ';') {
        return LineKind::kNothing;
    }
    if (ParseSectionHeader(line, name)) {
        return LineKind::kSection;
    }
    return ParseKeyLine(line, name, value) && !name.empty() ? LineKind::kSetting : LineKind::kUnreadable;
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
    ProfileText profile;
    if (section == nullptr || key == nullptr || fileName == nullptr || !ToDiskPath(fileName, diskPath)
        || !LoadProfile(diskPath, profile)) {
        return CopyValue(fallback, buffer, bufferSize);
    }
    std::string_view value;
    return CopyValue(LookUp(profile, section, key, value) ? value : fallback, buffer, bufferSize);
}

BOOL WritePrivateProfileStringA(const char* const section, const char* const key, const char* const text,
    const char* const fileName)
{
    std::string diskPath;
    if (fileName == nullptr || !ToDiskPath(fileName, diskPath)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (section == nullptr && key == nullptr && text == nullptr) {
        return FlushDeferredWrites(fileName, diskPath);
    }
    if (section == nullptr || key == nullptr || text == nullptr) {
        return FALSE;
    }
    const auto deferred = DeferredWrites().find(diskPath);
    if (deferred != DeferredWrites().end()) {
        deferred->second.push_back({section, key, text});
        return TRUE;
    }
    ProfileText profile;
    if (!LoadProfile(diskPath, profile)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    SetValue(profile, section, key, text);
    return ReplaceWholeFile(fileName, JoinProfile(profile)) ? TRUE : FALSE;
}

void DeferPrivateProfileWrites(const char* const fileName)
{
    std::string diskPath;
    if (fileName != nullptr && ToDiskPath(fileName, diskPath)) {
        DeferredWrites().try_emplace(diskPath);
    }
}

std::vector<DWORD> UnreadableProfileLines(const char* const fileName)
{
    std::vector<DWORD> unreadable;
    std::string diskPath;
    std::string bytes;
    if (fileName == nullptr || !ToDiskPath(fileName, diskPath) || ReadWholeFile(diskPath, bytes) != ReadResult::kRead) {
        return unreadable;
    }
    const ProfileText profile = ParseProfile(bytes);
    bool inSection = false;
    for (std::size_t index = 0; index < profile.lines.size(); ++index) {
        const LineKind kind = KindOf(profile.lines[index].text);
        inSection = inSection || kind == LineKind::kSection;
        if (kind == LineKind::kUnreadable || (kind == LineKind::kSetting && !inSection)) {
            unreadable.push_back(static_cast<DWORD>(index + 1));
        }
    }
    return unreadable;
}
