/*
 * Expands the layer III Huffman codes into tables indexed directly by the next bits of the stream.
 * Instance builds them all on first use and shares them read-only afterwards. Each big-value table
 * has a root level of at most 8 bits in a common pool, and longer codes continue in a second level
 * reached through a link entry. DecodePair follows at most one such link, while the count1 codes
 * have their own 6-bit table.
 */
#include "audio/mpeg/MpegHuffman.h"

#include "audio/mpeg/MpegHuffmanTables.h"

#include <algorithm>

const MpegHuffman& MpegHuffman::Instance()
{
    static const MpegHuffman instance;
    return instance;
}

MpegHuffman::MpegHuffman()
{
    for (u32 i = 0; i < 32; ++i) {
        Build(i);
    }
    for (u32 value = 0; value < 16; ++value) {
        const u32 length = kMpegCount1Lengths[value];
        // Codes are aligned to the top of the 6-bit index and repeated for every value of the
        // unused low bits, so a 4-bit code fills 4 slots. DecodeQuad reads the length from the
        // high nibble.
        const u32 first = static_cast<u32>(kMpegCount1Codes[value]) << (6 - length);
        for (u32 fill = 0; fill < (1u << (6 - length)); ++fill) {
            count1[first + fill] = static_cast<u8>((length << 4) | value);
        }
    }
}

void MpegHuffman::Build(const u32 index)
{
    const MpegHuffmanCodes& codes = kMpegHuffmanCodes[index];
    Table& table = tables[index];
    table.linbits = codes.linbits;
    // Table 0 has no codes either but stays defined: its rootBits of 0 makes DecodePair return a
    // pair of zeros without consuming bits.
    table.defined = index != 4 && index != 14;
    if (codes.size == 0) {
        return;
    }
    const u32 count = static_cast<u32>(codes.size) * codes.size;
    const u32 maxLength = *std::max_element(codes.lengths, codes.lengths + count);
    const u32 rootBits = std::min(maxLength, kMaxRootBits);
    table.rootBits = rootBits;
    // An offset, not a pointer, since later growth of the pool may move its storage.
    table.offset = static_cast<u32>(pool.size());
    pool.resize(pool.size() + (1u << rootBits), 0);

    // Longest code under each root prefix that needs a second level.
    std::vector<u32> subBits(1u << rootBits, 0);
    for (u32 i = 0; i < count; ++i) {
        const u32 length = codes.lengths[i];
        if (length > rootBits) {
            const u32 prefix = static_cast<u32>(codes.codes[i]) >> (length - rootBits);
            subBits[prefix] = std::max(subBits[prefix], length - rootBits);
        }
    }
    for (u32 prefix = 0; prefix < subBits.size(); ++prefix) {
        if (subBits[prefix] > 0) {
            const u32 subOffset = static_cast<u32>(pool.size());
            pool.resize(pool.size() + (1u << subBits[prefix]), 0);
            // The low 24 bits hold the position of the second level, the bits from 24 up its index
            // width, and the top bit tells a link from a plain entry.
            pool[table.offset + prefix] = kLink | (subBits[prefix] << 24) | subOffset;
        }
    }
    // Runs after all links are in place, because long codes find their second level through them.
    for (u32 i = 0; i < count; ++i) {
        const u32 length = codes.lengths[i];
        const u32 code = codes.codes[i];
        const u32 x = i / codes.size;
        const u32 y = i % codes.size;
        if (length <= rootBits) {
            const u32 entry = (length << 8) | (x << 4) | y;
            // A 3-bit code 101 under 8 root bits fills the 32 slots 160 to 191.
            const u32 first = code << (rootBits - length);
            for (u32 fill = 0; fill < (1u << (rootBits - length)); ++fill) {
                pool[table.offset + first + fill] = entry;
            }
            continue;
        }
        const u32 prefix = code >> (length - rootBits);
        const u32 link = pool[table.offset + prefix];
        const u32 bits = (link >> 24) & 31;
        const u32 rest = length - rootBits;
        const u32 tail = code & ((1u << rest) - 1);
        // Stores only the bits beyond the root, because DecodePair has already skipped the root
        // bits when it reads this entry.
        const u32 entry = (rest << 8) | (x << 4) | y;
        const u32 first = tail << (bits - rest);
        for (u32 fill = 0; fill < (1u << (bits - rest)); ++fill) {
            pool[(link & 0xFFFFFF) + first + fill] = entry;
        }
    }
}
