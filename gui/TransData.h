#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

class Stream;

inline constexpr char kMaskSetMagic[5] = {'K', 'S', 'M', '1', '0'};
// Magic and record count.
inline constexpr u32 kMaskSetHeaderSize = 7;
// Id, x, y and the image size.
inline constexpr u32 kMaskRecordHeaderSize = 9;
inline constexpr u32 kMaskSetMostRecords = 0xFFFF;

// One record of a "KSM10" mask set: a region id, its place, and a JPEG picture of its mask.
struct MaskRecord {
    u8 id = 0;
    u16 x = 0;
    u16 y = 0;
    std::vector<u8> image;
};

// The records of a "KSM10" mask set from the stream's position. False, with no records, for
// another magic, a count of 0, or a record that passes the end of the stream.
bool ReadMaskSet(Stream& stream, std::vector<MaskRecord>& records);
// The bytes of a mask set; false for no records, more than 65535, or an image too large.
bool SerializeMaskSet(const std::vector<MaskRecord>& records, std::vector<u8>& out);

// One "subtitle" of an overlay's texts file.
struct OverlayText {
    u32 id = 0;
    std::string text;
};

// The "subtitle" children of the texts file's root, in order; other children are skipped.
// False when the stream is not XML or has no root.
bool ReadOverlayTexts(Stream& stream, std::vector<OverlayText>& texts);
