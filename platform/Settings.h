#pragma once

#include "platform/DisplayMode.h"
#include "platform/Types.h"

#include <cstddef>
#include <optional>
#include <string>

// The configuration read from "Caldrevin.ini" in the user's configuration folder and from
// "languages.xml".
// The constructor builds the settings-file path; Read fills every field.
class Settings {
public:
    Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    // Ends the hold of the settings file; writes kept and not made by Write are dropped.
    ~Settings();

    // Takes the settings file into memory once (HoldPrivateProfile): until Write, every read of it
    // (the sound volumes too) is served from there. A file larger than kLargestProfileFile is kept
    // aside as "Caldrevin.ini.bad" (or the first free "Caldrevin.ini.<n>.bad") and every key takes
    // its default. Standard error names each line of the file that no read takes and each value
    // brought to one the game uses ("Subtitle" once LoadLanguage has settled it).
    bool Read();
    // Writes the display, subtitle and transition-speed keys back, with every write kept for the
    // settings file, in one replacement of the file, and ends the hold. False when it could not be
    // written (GetLastError says why).
    bool Write() const;

    DisplayMode display;
    i32 fullDepth = 0;
    u8 fullScreen = 0;
    u8 dynamicShadow = 0;
    i32 shadowDetail = 0;
    u8 softShadow = 0;
    u8 lowQuality = 0;
    f32 transSpeed = 0.0f;
    char language[kNameFieldSize] = {};
    u8 subtitle = 0;
    u8 showNodeName = 0;

private:
    friend bool LoadLanguage(Settings& settings);

    // The "Subtitle" value not understood, said with the value used once the language is known.
    std::optional<std::string> subtitleNotUnderstood;
};

// The settings file: the user's configuration folder, a backslash and "Caldrevin.ini". Empty while
// no Settings exists or when there is no such folder.
const char* SettingsFilePath();

// Readers of one key; a missing key ("<none>") gives false with the output untouched.
bool ReadIniInt(const char* section, const char* key, i32& output, const char* path);
// 1 when the value starts with "true" without regard to ASCII case, else 0.
bool ReadIniBool(const char* section, const char* key, u8& output, const char* path);
bool ReadIniFloat(const char* section, const char* key, f32& output, const char* path);
// Checked readers: a value that is no number reads as 0 (atoi/atof rules), a bool is 1 only when
// it starts with "true"; the value then goes through the check, and one the check refuses becomes
// the one used. Standard error names a value not understood (no number; for a bool neither
// "true..." nor "false") and one the check changed, with the value used.
// Integers are read by atoi rules, saturated at the ends of i32.
bool ReadIniBoolChecked(const char* section, const char* key, u8& output, const char* path);
bool ReadIniIntChecked(const char* section, const char* key, i32& output, bool (*accepted)(i32), i32 fallback,
    const char* path);
// A value outside low..high is brought to the nearer end.
bool ReadIniIntInRange(const char* section, const char* key, i32& output, i32 low, i32 high, const char* path);
// A value outside low..high (infinities included) is brought to the nearer end; NaN becomes fallback.
bool ReadIniFloatInRange(const char* section, const char* key, f32& output, f32 low, f32 high, f32 fallback,
    const char* path);
// Copies at most outputSize - 1 characters and the terminating zero.
bool ReadIniString(const char* section, const char* key, char* output, std::size_t outputSize, const char* path);

// The language suffix from "languages.xml" ("hu" when the file is missing or broken); any other
// language than "hu" switches subtitles on. Standard error then names a "Subtitle" value Read did not
// understand, with the value used. False when the file could not be read.
bool LoadLanguage(Settings& settings);

extern Settings* g_settings;
