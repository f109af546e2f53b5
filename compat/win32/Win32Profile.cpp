#include "compat/win32/Win32Profile.h"

#include "compat/win32/Win32Errors.h"
#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32Path.h"
#include "compat/win32/Win32Stderr.h"
#include "compat/win32/Win32TempFiles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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

// Lines that hold no setting are passed over, as UnreadableProfileLines names them.
bool IsSectionNamed(const std::string_view line, const std::string_view section)
{
    std::string_view name;
    return KindOf(line) == LineKind::kSection && ParseSectionHeader(line, name) &&
           EqualsIgnoringAsciiCase(name, section);
}

bool IsKeyNamed(const std::string_view line, const std::string_view key)
{
    std::string_view name;
    std::string_view value;
    return KindOf(line) == LineKind::kSetting && ParseKeyLine(line, name, value) && EqualsIgnoringAsciiCase(name, key);
}

std::size_t FindSection(const ProfileText& profile, const std::string_view section)
{
    for (std::size_t index = 0; index < profile.lines.size(); ++index) {
        if (IsSectionNamed(profile.lines[index].text, section)) {
            return index;
        }
    }
    return kNotFound;
}

// A header line, damaged or not: either way the section above ends there.
bool StartsSection(const std::string_view line)
{
    std::string_view name;
    return ParseSectionHeader(line, name);
}

// The index past the section's last line: the next section header or the end of the file.
std::size_t SectionEnd(const ProfileText& profile, const std::size_t header)
{
    for (std::size_t index = header + 1; index < profile.lines.size(); ++index) {
        if (StartsSection(profile.lines[index].text)) {
            return index;
        }
    }
    return profile.lines.size();
}

// What lookups make of a line of the file.
enum class LineUse {
    kNothing,         // blank or a comment
    kHeader,          // the first header of its name: lookups of the section search below it
    kSetting,         // the first key of its name below such a header: what a lookup of it gives
    kRepeatedHeader,  // a header whose name came before: no lookup reaches below it
    kNotRead,         // no setting, or one that no lookup reaches
};

// The use of every line, as FindSection and FindKey find them.
std::vector<LineUse> UsesOf(const ProfileText& profile)
{
    std::vector<LineUse> uses;
    uses.reserve(profile.lines.size());
    std::set<std::string> sections;
    std::set<std::string> keys;
    bool readSection = false;
    for (const ProfileLine& line : profile.lines) {
        const LineKind kind = KindOf(line.text);
        std::string_view name;
        std::string_view value;
        if (StartsSection(line.text)) {
            // A damaged header ends the section above all the same; the keys below it belong to none.
            keys.clear();
            const bool header = kind == LineKind::kSection && ParseSectionHeader(line.text, name);
            readSection = header && sections.insert(AsciiLowerCase(name)).second;
            uses.push_back(readSection ? LineUse::kHeader : header ? LineUse::kRepeatedHeader : LineUse::kNotRead);
        } else if (kind == LineKind::kNothing) {
            uses.push_back(LineUse::kNothing);
        } else if (kind == LineKind::kSetting && readSection && ParseKeyLine(line.text, name, value) &&
                   keys.insert(AsciiLowerCase(name)).second) {
            uses.push_back(LineUse::kSetting);
        } else {
            uses.push_back(LineUse::kNotRead);
        }
    }
    return uses;
}

std::size_t FindKey(const ProfileText& profile, const std::size_t header, const std::string_view key)
{
    const std::size_t end = SectionEnd(profile, header);
    for (std::size_t index = header + 1; index < end; ++index) {
        if (IsKeyNamed(profile.lines[index].text, key)) {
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

// The settings looked up or written while a file is held, by section and key folded to lower case.
using KeyNames = std::set<std::pair<std::string, std::string>>;

// What a write that would pass kLargestProfileFile leaves out, from the least to the most.
enum class LeftOut { kLinesNotRead, kWhatNoReadTakes, kSettingsNotAsked };

// "key=value" with the value as a lookup gives it: the blanks around it and what lies past
// kMaxValueLength left out, and quoted where a lookup would take something off it.
std::string SettingAsRead(const std::string_view line)
{
    std::string_view key;
    std::string_view raw;
    ParseKeyLine(line, key, raw);
    const std::string_view value = Unquote(raw).substr(0, kMaxValueLength);
    const bool quoted = Unquote(value) != value;
    std::string text(key);
    text.append(1, '=');
    if (quoted) {
        text.append(1, '"');
    }
    text.append(value);
    if (quoted) {
        text.append(1, '"');
    }
    return text;
}

// Only headers and settings are left: a header with no setting below it goes too.
void DropEmptySections(ProfileText& profile)
{
    std::vector<ProfileLine> kept;
    kept.reserve(profile.lines.size());
    for (std::size_t index = 0; index < profile.lines.size(); ++index) {
        const bool emptySection = StartsSection(profile.lines[index].text) &&
                                  (index + 1 == profile.lines.size() || StartsSection(profile.lines[index + 1].text));
        if (!emptySection) {
            kept.push_back(std::move(profile.lines[index]));
        }
    }
    profile.lines = std::move(kept);
}

// The profile with only what lookups reach, each value as they give it from kWhatNoReadTakes on,
// and from kSettingsNotAsked on only the settings asked.
ProfileText LeaveOut(const ProfileText& profile, const LeftOut leftOut, const KeyNames& asked)
{
    const std::vector<LineUse> uses = UsesOf(profile);
    const bool asRead = leftOut != LeftOut::kLinesNotRead;
    ProfileText kept;
    kept.byteOrderMark = profile.byteOrderMark;
    std::string section;
    for (std::size_t index = 0; index < profile.lines.size(); ++index) {
        const ProfileLine& line = profile.lines[index];
        std::string_view name;
        std::string_view value;
        if (uses[index] == LineUse::kHeader) {
            ParseSectionHeader(line.text, name);
            section = AsciiLowerCase(name);
            std::string header;
            if (asRead) {
                header.append(1, '[').append(name).append(1, ']');
            }
            kept.lines.push_back({asRead ? std::move(header) : line.text, line.ending});
        } else if (uses[index] == LineUse::kSetting) {
            ParseKeyLine(line.text, name, value);
            if (leftOut != LeftOut::kSettingsNotAsked || asked.contains({section, AsciiLowerCase(name)})) {
                kept.lines.push_back({asRead ? SettingAsRead(line.text) : line.text, line.ending});
            }
        }
    }
    DropEmptySections(kept);
    return kept;
}

void SayLeftOut(const char* const fileName, const LeftOut leftOut)
{
    const char* what = "its comments and the lines no lookup reaches are left out";
    if (leftOut == LeftOut::kWhatNoReadTakes) {
        what = "its comments, the lines no lookup reaches, the blanks around values and what lies past a value's 255 "
               "characters are left out";
    } else if (leftOut == LeftOut::kSettingsNotAsked) {
        what = "only the settings read or written in this run are kept";
    }
    std::string diskPath;
    ToDiskPath(fileName, diskPath);
    SayOnStderr("caldrevin: written whole, \"%s\" would hold more than the %u bytes it may hold and would not be "
                "read again: %s\n", diskPath.c_str(), kLargestProfileFile, what);
}

// The profile's bytes, within what the reader takes: when the whole would pass kLargestProfileFile,
// what no lookup takes is left out, then (with the settings asked known) the settings not asked. False
// (ERROR_FILE_TOO_LARGE) when even that passes it.
bool BytesWithinBound(const char* const fileName, const ProfileText& profile, const KeyNames* const asked,
    std::string& bytes)
{
    bytes = JoinProfile(profile);
    if (bytes.size() <= kLargestProfileFile) {
        return true;
    }
    const KeyNames none;
    for (const LeftOut leftOut : {LeftOut::kLinesNotRead, LeftOut::kWhatNoReadTakes, LeftOut::kSettingsNotAsked}) {
        if (leftOut == LeftOut::kSettingsNotAsked && asked == nullptr) {
            break;
        }
        bytes = JoinProfile(LeaveOut(profile, leftOut, asked != nullptr ? *asked : none));
        if (bytes.size() <= kLargestProfileFile) {
            SayLeftOut(fileName, leftOut);
            return true;
        }
    }
    bytes.clear();
    SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
}

// Replaces the file with the profile, within the bound.
BOOL WriteProfile(const char* const fileName, const ProfileText& profile, const KeyNames* const asked)
{
    std::string bytes;
    return BytesWithinBound(fileName, profile, asked, bytes) && ReplaceWholeFile(fileName, bytes) ? TRUE : FALSE;
}

// The file's bytes, when it holds at most kLargestProfileFile of them; a size that grows while it
// is read counts as it comes.
ProfileHold ReadProfileBytes(const char* const fileName, std::string& bytes)
{
    bytes.clear();
    SetLastError(ERROR_FILE_NOT_FOUND);
    const HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ProfileHold::kMissing
                                                                              : ProfileHold::kUnreadable;
    }
    DWORD sizeHigh = 0;
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetFileSize(file, &sizeHigh);
    ProfileHold result = ProfileHold::kRead;
    if (size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
        result = ProfileHold::kUnreadable;
    } else if (sizeHigh != 0 || size > kLargestProfileFile) {
        result = ProfileHold::kTooLarge;
    } else {
        bytes.reserve(size);
        char chunk[4096];
        DWORD done = 0;
        while (result == ProfileHold::kRead) {
            if (ReadFile(file, chunk, sizeof chunk, &done, nullptr) == FALSE) {
                result = ProfileHold::kUnreadable;
            } else if (done == 0) {
                break;
            } else if (done > kLargestProfileFile - bytes.size()) {
                result = ProfileHold::kTooLarge;
            } else {
                bytes.append(chunk, done);
            }
        }
    }
    CloseHandle(file);
    if (result != ProfileHold::kRead) {
        bytes.clear();
    }
    return result;
}

struct PendingWrite {
    std::string section;
    std::string key;
    std::string text;
};

// A file taken into memory: its text with the kept writes applied, those writes, and the settings
// looked up or written.
struct HeldProfile {
    ProfileText profile;
    std::vector<PendingWrite> writes;
    KeyNames asked;
};

// The held files, by the name the calls give.
std::map<std::string, HeldProfile, std::less<>>& HeldProfiles()
{
    static std::map<std::string, HeldProfile, std::less<>> held;
    return held;
}

HeldProfile* FindHeld(const char* const fileName)
{
    const auto found = HeldProfiles().find(std::string_view(fileName));
    return found != HeldProfiles().end() ? &found->second : nullptr;
}

// The file as it is on the disk; false (GetLastError says why) when it is larger than a profile may
// be or cannot be read.
bool LoadProfile(const char* const fileName, ProfileText& profile)
{
    std::string bytes;
    switch (ReadProfileBytes(fileName, bytes)) {
    case ProfileHold::kRead:
    case ProfileHold::kMissing:
        profile = ParseProfile(bytes);
        return true;
    case ProfileHold::kTooLarge:
        SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    case ProfileHold::kUnreadable:
        break;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

// Makes the writes kept for a held file, on the file as it is now, and ends the hold.
BOOL FlushHeldWrites(const char* const fileName)
{
    const auto held = HeldProfiles().find(std::string_view(fileName));
    if (held == HeldProfiles().end()) {
        return TRUE;
    }
    const std::vector<PendingWrite> writes = std::move(held->second.writes);
    const KeyNames asked = std::move(held->second.asked);
    HeldProfiles().erase(held);
    if (writes.empty()) {
        return TRUE;
    }
    ProfileText profile;
    if (!LoadProfile(fileName, profile)) {
        return FALSE;
    }
    for (const PendingWrite& write : writes) {
        SetValue(profile, write.section, write.key, write.text);
    }
    return WriteProfile(fileName, profile, &asked);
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
    if (section == nullptr || key == nullptr || fileName == nullptr) {
        return CopyValue(fallback, buffer, bufferSize);
    }
    ProfileText read;
    HeldProfile* const held = FindHeld(fileName);
    if (held == nullptr && !LoadProfile(fileName, read)) {
        return CopyValue(fallback, buffer, bufferSize);
    }
    if (held != nullptr) {
        held->asked.insert({AsciiLowerCase(section), AsciiLowerCase(key)});
    }
    std::string_view value;
    const bool found = LookUp(held != nullptr ? held->profile : read, section, key, value);
    return CopyValue(found ? value : fallback, buffer, bufferSize);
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
        return FlushHeldWrites(fileName);
    }
    if (section == nullptr || key == nullptr || text == nullptr) {
        return FALSE;
    }
    if (HeldProfile* const held = FindHeld(fileName)) {
        SetValue(held->profile, section, key, text);
        held->writes.push_back({section, key, text});
        held->asked.insert({AsciiLowerCase(section), AsciiLowerCase(key)});
        return TRUE;
    }
    ProfileText profile;
    if (!LoadProfile(fileName, profile)) {
        return FALSE;
    }
    SetValue(profile, section, key, text);
    return WriteProfile(fileName, profile, nullptr);
}

ProfileHold HoldPrivateProfile(const char* const fileName)
{
    if (fileName == nullptr) {
        return ProfileHold::kMissing;
    }
    std::string bytes;
    const ProfileHold result = ReadProfileBytes(fileName, bytes);
    HeldProfile& held = HeldProfiles()[fileName];
    held.profile = ParseProfile(bytes);
    for (const PendingWrite& write : held.writes) {
        SetValue(held.profile, write.section, write.key, write.text);
    }
    return result;
}

void DeferPrivateProfileWrites(const char* const fileName)
{
    if (fileName != nullptr && FindHeld(fileName) == nullptr) {
        HoldPrivateProfile(fileName);
    }
}

void ReleasePrivateProfile(const char* const fileName)
{
    if (fileName != nullptr) {
        HeldProfiles().erase(std::string(fileName));
    }
}

std::vector<DWORD> UnreadableProfileLines(const char* const fileName)
{
    std::vector<DWORD> unreadable;
    if (fileName == nullptr) {
        return unreadable;
    }
    ProfileText read;
    const HeldProfile* const held = FindHeld(fileName);
    if (held == nullptr && !LoadProfile(fileName, read)) {
        return unreadable;
    }
    const std::vector<LineUse> uses = UsesOf(held != nullptr ? held->profile : read);
    for (std::size_t index = 0; index < uses.size(); ++index) {
        if (uses[index] == LineUse::kNotRead) {
            unreadable.push_back(static_cast<DWORD>(index + 1));
        }
    }
    return unreadable;
}
