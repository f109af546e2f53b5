/*
 * Reads and writes mask sets, a packed byte form of MaskRecord lists, and gathers id and text
 * pairs from XML. The mask reader measures the bytes left in the stream once, then checks the
 * count and each size against that figure before it allocates or reads. The writer emits the
 * fields in the order the reader takes them, so a change of layout must be made in both. Both
 * readers empty their output first, so nothing from an earlier call survives a failure.
 */
#include "gui/TransData.h"

#include "graphics/ImageBytes.h"
#include "platform/Stream.h"
#include "platform/Xml.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <tinyxml.h>

namespace {

bool ReadExactly(Stream& stream, void* const buffer, const u32 count)
{
    return stream.Read(buffer, count) == count;
}

}  // namespace

bool ReadMaskSet(Stream& stream, std::vector<MaskRecord>& records)
{
    records.clear();
    u8 header[kMaskSetHeaderSize];
    if (!ReadExactly(stream, header, kMaskSetHeaderSize) ||
        std::memcmp(header, kMaskSetMagic, sizeof(kMaskSetMagic)) != 0) {
        return false;
    }
    const u32 count = LoadU16(header + 5);
    const u32 size = stream.GetSize();
    const u32 start = stream.Tell();
    // Held at 0 when the position is past the end, since the unsigned subtraction would wrap to a
    // huge value.
    u32 left = size > start ? size - start : 0;
    // A record takes at least 9 bytes, so 100 bytes left admit a count of 11 and refuse 12 before
    // anything is reserved.
    if (count == 0 || count > left / kMaskRecordHeaderSize) {
        return false;
    }
    records.reserve(count);
    for (u32 index = 0; index < count; ++index) {
        u8 fields[kMaskRecordHeaderSize];
        // The check of the count allowed for empty images; earlier images may have used up the
        // room, so it is tested again for this header.
        if (left < kMaskRecordHeaderSize || !ReadExactly(stream, fields, kMaskRecordHeaderSize)) {
            records.clear();
            return false;
        }
        left -= kMaskRecordHeaderSize;
        MaskRecord record;
        record.id = fields[0];
        record.x = LoadU16(fields + 1);
        record.y = LoadU16(fields + 3);
        const u32 imageSize = LoadU32(fields + 5);
        // Compared before the resize, so a false size cannot ask for more memory than the stream
        // has bytes.
        if (imageSize > left) {
            records.clear();
            return false;
        }
        record.image.resize(imageSize);
        if (imageSize > 0 && !ReadExactly(stream, record.image.data(), imageSize)) {
            records.clear();
            return false;
        }
        left -= imageSize;
        records.push_back(std::move(record));
    }
    return true;
}

bool SerializeMaskSet(const std::vector<MaskRecord>& records, std::vector<u8>& out)
{
    out.clear();
    // The count is stored in 16 bits, so a longer list would lose its upper part.
    if (records.empty() || records.size() > kMaskSetMostRecords) {
        return false;
    }
    u8 field[4];
    AppendBytes(out, reinterpret_cast<const u8*>(kMaskSetMagic), sizeof(kMaskSetMagic));
    StoreU16(field, static_cast<u16>(records.size()));
    AppendBytes(out, field, 2);
    for (const MaskRecord& record : records) {
        if (record.image.size() > std::numeric_limits<u32>::max() - out.size()) {
            out.clear();
            return false;
        }
        out.push_back(record.id);
        StoreU16(field, record.x);
        AppendBytes(out, field, 2);
        StoreU16(field, record.y);
        AppendBytes(out, field, 2);
        StoreU32(field, static_cast<u32>(record.image.size()));
        AppendBytes(out, field, 4);
        AppendBytes(out, record.image.data(), record.image.size());
    }
    return true;
}

bool ReadOverlayTexts(Stream& stream, std::vector<OverlayText>& texts)
{
    texts.clear();
    TiXmlDocument document;
    if (!LoadXml(stream, document) || document.RootElement() == nullptr) {
        return false;
    }
    for (const TiXmlElement* subtitle = document.RootElement()->FirstChildElement("subtitle"); subtitle != nullptr;
         subtitle = subtitle->NextSiblingElement("subtitle")) {
        const XmlElementRef attributes(subtitle);
        OverlayText entry;
        const char* const id = attributes.Attribute("id");
        // Parsing stops at the first character that is no digit: "12a" gives 12. A missing or
        // non-numeric id gives 0, and duplicate ids are kept.
        entry.id = id != nullptr ? static_cast<u32>(std::strtoul(id, nullptr, 10)) : 0;
        const char* const text = attributes.Attribute("text");
        entry.text = text != nullptr ? text : "";
        texts.push_back(std::move(entry));
    }
    return true;
}
