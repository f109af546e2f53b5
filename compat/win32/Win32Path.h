#pragma once

// The disk-path boundary: engine paths in Windows form ("Level_00\Items\a.kim", CP1250 bytes)
// become Linux paths.

#include <string>
#include <string_view>

// "\" and "/" are separators, doubled ones collapse, "." is dropped and ".." is lexical; each
// component that exists is matched without regard to ASCII case (the exact spelling first, else
// the first match in byte order), so creating reuses an existing case variant. Bytes >= 0x80 are
// CP1250 and become UTF-8. False for an empty path or a drive ("x:"), which never resolves.
bool ToDiskPath(const char* windowsPath, std::string& diskPath);

// True when a relative path taken from data or a save file stays inside the folder it is
// appended to: not absolute, no drive, and no ".." that leaves that folder.
bool PathStaysInside(const char* relativePath);

// Names of the disk and of INI files are compared without regard to ASCII case.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// The text with ASCII capitals made small, for names kept without regard to case.
std::string AsciiLowerCase(std::string_view text);

std::string Cp1250ToUtf8(std::string_view text);
// Decodes the UTF-8 character at text[at] and moves at past it; false for a malformed one (one
// byte consumed for a bad lead or a cut sequence, the whole sequence for an overlong form, a
// surrogate or a value past Unicode).
bool DecodeUtf8(std::string_view text, std::size_t& at, char32_t& codePoint);
// Characters without a CP1250 byte become '?'; false when there was one (or bad UTF-8).
bool Utf8ToCp1250(std::string_view text, std::string& out);
