/*
 * Loads the game's settings from an ini file held in memory, replaces values the game cannot use,
 * names them on standard error, and writes some settings back. Constructing a Settings builds the
 * file path in one static buffer; Read then fills the fields through small readers, one per kind
 * of value. LoadLanguage has to come after Read, since Read resets the language and the subtitle
 * switch and leaves an odd subtitle value for LoadLanguage to report. Write closes the hold that
 * Read opened, and the destructor releases it as well before it clears the path.
 */
#include "platform/Settings.h"

#include "compat/win32/Win32Stderr.h"
#include "platform/Text.h"

#include "compat/win32/Win32Errors.h"
#include "compat/win32/Win32Profile.h"
#include "compat/win32/Win32TempFiles.h"
#include "compat/win32/Win32UserFolders.h"
#include "platform/DiskPaths.h"
#include "platform/FileHandle.h"
#include "platform/Xml.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

Settings* g_settings = nullptr;

namespace {

// Handed to the profile lookup as its default, so a missing key can be told from one with an empty
// value. A key whose value is literally this text counts as missing too.
constexpr const char* kMissingValue = "<none>";
// Counts the terminating zero, so a reader sees at most 255 characters of a value.
constexpr DWORD kValueBufferSize = 256;
constexpr const char* kSettingsFileName = "Caldrevin.ini";
constexpr const char* kDefaultLanguage = "hu";
constexpr i32 kScreenWidth = 800;
constexpr i32 kScreenHeight = 600;
constexpr i32 kMaxMultiSampleType = 16;
constexpr i32 kDefaultShadowDetail = 512;
constexpr i32 kDefaultColourDepth = 32;
constexpr i32 kDefaultDepthBits = 16;
constexpr i32 kMaxRefreshRate = 1000;
constexpr f32 kDefaultTransSpeed = 0.0066f;
// The slowest and the fastest turn the options screen offers.
constexpr f32 kSlowestTransSpeed = 0.0033f;
constexpr f32 kFastestTransSpeed = 0.0132f;

// Shared by the whole program: a second Settings would rebuild it, and the end of either one
// empties it for both.
char g_settingsFilePath[kPathFieldSize] = {};

// Empty when the user has no configuration folder: the settings then keep their defaults.
void BuildSettingsFilePath()
{
    g_settingsFilePath[0] = '\0';
    const std::string folder = UserConfigFolder();
    if (folder.empty()) {
        return;
    }
    const int length = std::snprintf(g_settingsFilePath, sizeof g_settingsFilePath, "%s\\%s", folder.c_str(),
                                     kSettingsFileName);
    // snprintf returns the length it needed, so 260 or more means the path was cut. A cut path
    // could name some other file, so it is dropped and the path stays empty; 259 characters still
    // fit.
    if (length < 0 || length >= static_cast<int>(sizeof g_settingsFilePath)) {
        g_settingsFilePath[0] = '\0';
    }
}

// The value of the key, false when it is missing.
bool ReadIniValue(const char* const section, const char* const key, char (&value)[kValueBufferSize],
    const char* const path)
{
    GetPrivateProfileStringA(section, key, kMissingValue, value, kValueBufferSize, path);
    return std::strcmp(value, kMissingValue) != 0;
}

// 0 is refused, so a text that is no number ends at the caller's fallback.
bool IsShadowTextureSize(const i32 size)
{
    return size == 64 || size == 128 || size == 256 || size == 512;
}

// 0 and 2 to 16 pass; 1 is refused although it lies inside the range.
bool IsMultiSampleType(const i32 type)
{
    return type >= 0 && type <= kMaxMultiSampleType && type != 1;
}

bool IsColourDepth(const i32 depth)
{
    return depth == 16 || depth == 32;
}

bool IsDepthBufferSize(const i32 bits)
{
    return bits == 16 || bits == 24 || bits == 32;
}

// 0 passes and is also the value used when the key is missing.
bool IsRefreshRate(const i32 rate)
{
    return rate >= 0 && rate <= kMaxRefreshRate;
}

// The decimal prefix of the text (atoi rules), saturated at the ends of i32; false when the text
// does not start with a number.
bool ParseIntPrefix(const char* const text, i32& output)
{
    char* end = nullptr;
    // strtoll stops at the ends of long long when the text overflows, so the clamp below still
    // lands on the right end of i32. "99999999999" gives 2147483647, "32bit" gives 32, and "abc"
    // gives 0 with end left at text, which makes the result false.
    const long long value = std::strtoll(text, &end, 10);
    output = static_cast<i32>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    return end != text;
}

// What becomes of a value the game cannot take as it stands.
void ReportSetting(const char* const section, const char* const key, const char* const text, const char* const fault,
    const std::string& used)
{
    SayOnStderr("caldrevin: the setting [%s] %s=%s %s; %s is used instead\n", section, key, text, fault,
                used.c_str());
}

void ReportAdjusted(const char* const section, const char* const key, const char* const text, const std::string& used)
{
    ReportSetting(section, key, text, "is outside what the game can use", used);
}

void ReportNotUnderstood(const char* const section, const char* const key, const char* const text,
    const std::string& used)
{
    ReportSetting(section, key, text, "is not understood", used);
}

// "true" at the start, without regard to ASCII case.
bool IsTrueText(const std::string_view value)
{
    // substr shortens itself for a short value, so "tr" is compared whole and fails, while "TRUE"
    // and "trueish" both pass.
    return EqualsNoCase(value.substr(0, 4), "true");
}

// A few line numbers, then how many more.
void ReportUnreadableLines(const char* const path)
{
    constexpr std::size_t kNamed = 3;
    const std::vector<DWORD> lines = UnreadableProfileLines(path);
    if (lines.empty()) {
        return;
    }
    std::string numbers;
    for (std::size_t index = 0; index < lines.size() && index < kNamed; ++index) {
        numbers += (index == 0 ? "" : ", ") + std::to_string(lines[index]);
    }
    if (lines.size() > kNamed) {
        numbers += " and " + std::to_string(lines.size() - kNamed) + " more";
    }
    SayOnStderr("caldrevin: the settings file \"%s\" holds no setting the game can read on line%s %s; they "
                "are skipped\n", DiskPathOf(path).c_str(), lines.size() == 1 ? "" : "s", numbers.c_str());
}

// The file is held empty, so every key takes its default; kept aside, it is not in the way of the
// write at exit.
void KeepTooLargeFileAside(const char* const path)
{
    char kept[kPathFieldSize];
    if (KeepFileAside(path, kept, sizeof kept)) {
        SayOnStderr("caldrevin: the settings file \"%s\" holds more than the %u bytes a settings file may hold; it "
                    "is kept as \"%s\" and every setting takes its default\n", DiskPathOf(path).c_str(),
                    kLargestProfileFile, DiskPathOf(kept).c_str());
        return;
    }
    SayOnStderr("caldrevin: the settings file \"%s\" holds more than the %u bytes a settings file may hold; every "
                "setting takes its default, and it cannot be kept aside: %s\n", DiskPathOf(path).c_str(),
                kLargestProfileFile, DescribeFileError(GetLastError()));
}

void WriteIniInt(const char* const section, const char* const key, const i32 value, const char* const path)
{
    WritePrivateProfileStringA(section, key, std::to_string(value).c_str(), path);
}

// Both spellings read back without a report, because the comparisons of the switch readers ignore
// ASCII case.
const char* BoolText(const u8 value)
{
    return value != 0 ? "True" : "false";
}

// The switch (1 when its value starts with "true") and its value; false when it is missing.
bool ReadSwitch(const char* const section, const char* const key, u8& output, char (&value)[kValueBufferSize],
    const char* const path)
{
    // A missing key returns before output is touched, so a default set by the caller survives. The
    // text goes back to the caller as well, which needs it to judge and report the value.
    if (!ReadIniValue(section, key, value, path)) {
        return false;
    }
    output = IsTrueText(value) ? 1 : 0;
    return true;
}

// A switch's value read as on, or "false".
bool IsUnderstoodSwitch(const char* const value, const u8 read)
{
    // A 1 can only come from a text starting with "true", so just the 0 needs a second look:
    // "False" was meant as off, whereas "no", "0" or "falsey" also read as 0 but count as not
    // understood.
    return read != 0 || EqualsNoCase(value, "false");
}

// "%f", as the settings file holds a float.
std::string FloatText(const f32 value)
{
    // The longest f32 takes a sign, 39 digits, the point and six decimals, 47 characters in all,
    // so nothing is cut here.
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

}  // namespace

const char* SettingsFilePath()
{
    return g_settingsFilePath;
}

bool ReadIniInt(const char* const section, const char* const key, i32& output, const char* const path)
{
    char value[kValueBufferSize];
    if (!ReadIniValue(section, key, value, path)) {
        return false;
    }
    // The result is ignored on purpose of the plain reader's contract: a text without a number
    // stores 0 and the key still counts as found.
    ParseIntPrefix(value, output);
    return true;
}

bool ReadIniIntChecked(const char* const section, const char* const key, i32& output, bool (*const accepted)(i32),
    const i32 fallback, const char* const path)
{
    char value[kValueBufferSize];
    if (!ReadIniValue(section, key, value, path)) {
        return false;
    }
    i32 read = 0;
    const bool understood = ParseIntPrefix(value, read);
    // The check judges the number after saturation, and the fallback itself is not checked. With
    // IsColourDepth and a fallback of 32, "24" is refused and reported as adjusted to 32; "abc"
    // reads as 0, is refused too, but is reported only as not understood, since that test comes
    // first.
    output = accepted(read) ? read : fallback;
    if (!understood) {
        ReportNotUnderstood(section, key, value, std::to_string(output));
    } else if (output != read) {
        ReportAdjusted(section, key, value, std::to_string(output));
    }
    return true;
}

bool ReadIniIntInRange(const char* const section, const char* const key, i32& output, const i32 low, const i32 high,
    const char* const path)
{
    char value[kValueBufferSize];
    if (!ReadIniValue(section, key, value, path)) {
        return false;
    }
    i32 read = 0;
    const bool understood = ParseIntPrefix(value, read);
    // low must not exceed high, as std::clamp requires. There is no fallback here: with a range of
    // 5 to 10, "12" gives 10, and "abc" reads as 0 and so gives 5.
    output = std::clamp(read, low, high);
    if (!understood) {
        ReportNotUnderstood(section, key, value, std::to_string(output));
    } else if (output != read) {
        ReportAdjusted(section, key, value, std::to_string(output));
    }
    return true;
}

bool ReadIniBool(const char* const section, const char* const key, u8& output, const char* const path)
{
    char value[kValueBufferSize];
    return ReadSwitch(section, key, output, value, path);
}

bool ReadIniBoolChecked(const char* const section, const char* const key, u8& output, const char* const path)
{
    char value[kValueBufferSize];
    if (!ReadSwitch(section, key, output, value, path)) {
        return false;
    }
    if (!IsUnderstoodSwitch(value, output)) {
        ReportNotUnderstood(section, key, value, BoolText(output));
    }
    return true;
}

bool ReadIniFloat(const char* const section, const char* const key, f32& output, const char* const path)
{
    char value[kValueBufferSize];
    if (!ReadIniValue(section, key, value, path)) {
        return false;
    }
    output = static_cast<f32>(std::atof(value));
    return true;
}

bool ReadIniFloatInRange(const char* const section, const char* const key, f32& output, const f32 low,
    const f32 high, const f32 fallback, const char* const path)
{
    char value[kValueBufferSize];
    if (!ReadIniValue(section, key, value, path)) {
        return false;
    }
    char* end = nullptr;
    const double parsed = std::strtod(value, &end);
    const bool understood = end != value;
    // Converting a double beyond the range of f32 is undefined, so the value is first brought to
    // the largest f32; "1e300" and "inf" both end there. NaN has no order and is kept out of both
    // clamps.
    constexpr double kLargest = std::numeric_limits<f32>::max();
    const auto read = static_cast<f32>(std::isnan(parsed) ? parsed : std::clamp(parsed, -kLargest, kLargest));
    // With the range 0.0033 to 0.0132, "0.02" becomes 0.0132. A text that is no number was parsed
    // as 0 and so becomes 0.0033, the low end; only NaN takes the fallback.
    output = std::isnan(read) ? fallback : std::clamp(read, low, high);
    if (!understood) {
        ReportNotUnderstood(section, key, value, FloatText(output));
    } else if (output != read) {
        // NaN is unequal to every number, so the fallback taken for it is reported here too.
        ReportAdjusted(section, key, value, FloatText(output));
    }
    return true;
}

bool ReadIniString(const char* const section, const char* const key, char* const output,
    const std::size_t outputSize, const char* const path)
{
    char value[kValueBufferSize];
    if (!ReadIniValue(section, key, value, path)) {
        return false;
    }
    CopyBounded(output, outputSize, value);
    return true;
}

Settings::Settings()
{
    BuildSettingsFilePath();
}

Settings::~Settings()
{
    // The hold is found by its path, so it has to be released before the path is emptied.
    ReleasePrivateProfile(g_settingsFilePath);
    g_settingsFilePath[0] = '\0';
}

bool Settings::Read()
{
    const char* const path = SettingsFilePath();

    // The hold comes before the first lookup, so that all the keys below are read from the same
    // state of the file.
    if (HoldPrivateProfile(path) == ProfileHold::kTooLarge) {
        KeepTooLargeFileAside(path);
    }
    ReportUnreadableLines(path);
    // Here and below, the default is set before the reader runs, because a reader leaves its
    // output alone when the key is missing. Without this, a second Read would keep values from the
    // first.
    fullScreen = 1;
    ReadIniBoolChecked("Display", "FullScr", fullScreen, path);
    fullDepth = kDefaultColourDepth;
    ReadIniIntChecked("Display", "FullDepth", fullDepth, IsColourDepth, kDefaultColourDepth, path);

    i32 depthBits = kDefaultDepthBits;
    ReadIniIntChecked("ENGINE", "ZBufferDepth", depthBits, IsDepthBufferSize, kDefaultDepthBits, path);
    i32 refreshRate = 0;
    ReadIniIntChecked("ENGINE", "DesiredRefreshRate", refreshRate, IsRefreshRate, 0, path);
    i32 multiSampleType = 0;
    ReadIniIntChecked("ENGINE", "AntiAliasing", multiSampleType, IsMultiSampleType, 0, path);
    dynamicShadow = 1;
    ReadIniBoolChecked("ENGINE", "DynamicShadow", dynamicShadow, path);
    shadowDetail = kDefaultShadowDetail;
    ReadIniIntChecked("ENGINE", "ShadowDetail", shadowDetail, IsShadowTextureSize, kDefaultShadowDetail, path);
    softShadow = 0;
    ReadIniBoolChecked("ENGINE", "SoftShadow", softShadow, path);

    lowQuality = 0;
    ReadIniBoolChecked("MOVIE", "LowQuality", lowQuality, path);

    transSpeed = kDefaultTransSpeed;
    ReadIniFloatInRange("GAME", "TransSpeed", transSpeed, kSlowestTransSpeed, kFastestTransSpeed, kDefaultTransSpeed,
        path);
    // The language may still switch subtitles on: a value not understood is said once LoadLanguage
    // has settled the one used.
    subtitle = 0;
    // Clears what an earlier Read may have left, so that LoadLanguage does not report a value that
    // is no longer in use.
    subtitleNotUnderstood.reset();
    char subtitleValue[kValueBufferSize];
    if (ReadSwitch("GAME", "Subtitle", subtitle, subtitleValue, path) && !IsUnderstoodSwitch(subtitleValue, subtitle)) {
        // Copied into a string, since the local buffer is gone by the time LoadLanguage reports
        // it.
        subtitleNotUnderstood = subtitleValue;
    }

    showNodeName = 0;
    ReadIniBoolChecked("DEBUG", "ShowNodeName", showNodeName, path);

    // Stands until LoadLanguage puts the suffix from the language file in its place.
    CopyBounded(language, sizeof language, kDefaultLanguage);

    // 0 when not full screen; fullDepth still keeps the configured depth, which Write needs.
    display.bitsPerPixel = fullScreen != 0 ? fullDepth : 0;
    display.depthBuffer = 1;
    display.depthBits = depthBits;
    display.stencilBits = 0;
    display.width = kScreenWidth;
    display.height = kScreenHeight;
    display.refreshRate = refreshRate;
    display.multiSampleType = multiSampleType;
    return true;
}

bool Settings::Write() const
{
    const char* const path = SettingsFilePath();
    // Has to precede the writes below, which are then collected and reach the file together at the
    // last call.
    DeferPrivateProfileWrites(path);
    WritePrivateProfileStringA("Display", "FullScr", BoolText(fullScreen), path);
    // In full screen the depth now in display is saved. Otherwise Read has left 0 there, and
    // saving that would lose the configured depth, so fullDepth is written instead.
    WriteIniInt("Display", "FullDepth", fullScreen != 0 ? display.bitsPerPixel : fullDepth, path);
    WriteIniInt("ENGINE", "DesiredRefreshRate", display.refreshRate, path);
    WriteIniInt("ENGINE", "AntiAliasing", display.multiSampleType, path);
    WritePrivateProfileStringA("GAME", "Subtitle", BoolText(subtitle), path);
    // Saved with six decimals: 0.0066 is written as "0.006600".
    WritePrivateProfileStringA("GAME", "TransSpeed", FloatText(transSpeed).c_str(), path);
    // The call without section, key and value makes the collected writes. Its result alone decides
    // the answer, as the results of the calls above are not looked at.
    return WritePrivateProfileStringA(nullptr, nullptr, nullptr, path) != FALSE;
}

namespace {

// The suffix of the last "language" element with one; false when the file is missing or broken.
bool ReadLanguageSuffix(char (&language)[kNameFieldSize])
{
    FileHandle file;
    if (!file.Open("languages.xml", kModeRead)) {
        return false;
    }
    TiXmlDocument document;
    if (!LoadXml(file, document)) {
        return false;
    }
    const TiXmlElement* const root = document.RootElement();
    if (root != nullptr) {
        for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            if (std::strcmp(child->Value(), "language") == 0) {
                // There is no break, so a later element replaces the suffix of an earlier one.
                XmlElementRef(child).StringAttribute("suffix", language, sizeof language);
            }
        }
    }
    // Also true for a document without any "language" element; the caller's language then stays as
    // it was.
    return true;
}

}  // namespace

bool LoadLanguage(Settings& settings)
{
    // Set before the file is read, so a missing or broken file leaves a usable language.
    CopyBounded(settings.language, sizeof settings.language, kDefaultLanguage);
    const bool loaded = ReadLanguageSuffix(settings.language);
    // The language can only switch subtitles on; with "hu" the value from the settings file stays.
    if (!EqualsNoCase(settings.language, kDefaultLanguage)) {
        settings.subtitle = 1;
    }
    // Comes after the switch is settled, so the report names the value really used. For
    // "Subtitle=maybe" Read stored 0; with the suffix "en" the report says "True", with "hu" it
    // says "false".
    if (settings.subtitleNotUnderstood) {
        ReportNotUnderstood("GAME", "Subtitle", settings.subtitleNotUnderstood->c_str(), BoolText(settings.subtitle));
        // Emptied so that a second LoadLanguage does not repeat the report.
        settings.subtitleNotUnderstood.reset();
    }
    return loaded;
}
