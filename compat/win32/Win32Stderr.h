#pragma once

// Messages on standard error. What they name comes from data, saves and the disk and may hold any
// byte, so the text is written so that it cannot steer a terminal: control characters (C0, DEL,
// C1) and bytes that are not UTF-8 become \xNN.

#include <string>
#include <string_view>

// The text with those bytes escaped, newlines included.
std::string EscapedForTerminal(std::string_view text);

// printf-style; the message is escaped as above except the newline that ends it.
void SayOnStderr(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A text of several lines (LF or CRLF), each escaped and ended with a newline.
void SayLinesOnStderr(std::string_view text);
