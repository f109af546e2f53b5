#pragma once

#include "platform/Types.h"

// The most pixels one picture may decode to: 8192 x 8192, 256 MiB at 32 bits and 192 MiB at 24.
// The readers refuse a picture past it before allocating for it, whatever its file's size.
inline constexpr u64 kMostPicturePixels = u64{8192} * 8192;

// True when a picture of width x height pixels is within kMostPicturePixels. Otherwise false,
// after saying on standard error that the picture, by name (null or empty: "a picture"), is not
// read.
bool PictureSizeFits(i64 width, i64 height, const char* name);
