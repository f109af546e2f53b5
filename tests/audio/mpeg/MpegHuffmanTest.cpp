/*
 * Checks Huffman decoding against the code tables: code words are written bit by bit into a
 * buffer, and a bit reader over it must yield the value again and stop right behind the word. The
 * pair tables are also examined without the decoder, as sets of bit strings.
 */
#include "audio/mpeg/MpegHuffman.h"
#include "audio/mpeg/MpegHuffmanTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every code word, placed at an odd bit offset and followed by ones, decodes to its own pair
// and consumes exactly its length.
TEST(MpegHuffman, EveryCodeWordDecodesToItsPair)
{
    const MpegHuffman& huffman = MpegHuffman::Instance();
    for (u32 table = 1; table < 32; ++table) {
        const MpegHuffmanCodes& codes = kMpegHuffmanCodes[table];
        ASSERT_EQ(huffman.IsDefined(table), table != 4 && table != 14) << table;
        for (u32 i = 0; i < static_cast<u32>(codes.size) * codes.size; ++i) {
            u8 bytes[16] = {};
            const u32 length = codes.lengths[i];
            for (u32 b = 0; b < 100; ++b) {
                // Bits 0 to 2 stay zero, then the word follows with its highest bit first. A word
                // of length 4 fills bits 3 to 6, and bit 3 takes the code shifted right by 3.
                const bool one = b < 3 ? false : (b < 3 + length ? ((codes.codes[i] >> (length - 1 - (b - 3))) & 1) != 0 : true);
                if (one) {
                    bytes[b / 8] |= static_cast<u8>(0x80u >> (b % 8));
                }
            }
            MpegBitReader reader(bytes, 3);
            u32 x = 99;
            u32 y = 99;
            huffman.DecodePair(table, reader, x, y);
            ASSERT_EQ(x, i / codes.size) << "table " << table;
            ASSERT_EQ(y, i % codes.size) << "table " << table;
            // The ones after the word would show up here if the call also consumed sign or
            // extension bits.
            ASSERT_EQ(reader.Position(), 3 + length) << "table " << table;
        }
    }
}

// The code tables are complete prefix codes (Kraft sum exactly 1, no word a prefix of another).
TEST(MpegHuffman, TablesAreCompletePrefixCodes)
{
    for (const u32 table : {1u, 2u, 3u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 15u, 16u, 24u}) {
        const MpegHuffmanCodes& codes = kMpegHuffmanCodes[table];
        const u32 count = static_cast<u32>(codes.size) * codes.size;
        u64 kraft = 0;
        std::vector<std::string> words;
        for (u32 i = 0; i < count; ++i) {
            // The sum is scaled by 2^32 to stay in integers: a word of length 1 adds 2^31, one of
            // length 2 adds 2^30.
            kraft += 1ull << (32 - codes.lengths[i]);
            std::string word;
            for (u32 b = 0; b < codes.lengths[i]; ++b) {
                word += ((codes.codes[i] >> (codes.lengths[i] - 1 - b)) & 1) != 0 ? '1' : '0';
            }
            words.push_back(word);
        }
        EXPECT_EQ(kraft, 1ull << 32) << "table " << table;
        std::sort(words.begin(), words.end());
        for (size_t i = 1; i < words.size(); ++i) {
            // After sorting, a word that is a prefix of others stands directly before one of them,
            // so comparing neighbours is enough. Equal words are caught too.
            EXPECT_NE(words[i].rfind(words[i - 1], 0), 0u) << "table " << table << ": " << words[i - 1];
        }
    }
}

TEST(MpegHuffman, Count1Tables)
{
    const MpegHuffman& huffman = MpegHuffman::Instance();
    for (u32 value = 0; value < 16; ++value) {
        const u32 length = kMpegCount1Lengths[value];
        u8 bytes[8] = {};
        bytes[0] = static_cast<u8>(kMpegCount1Codes[value] << (8 - length));
        MpegBitReader a(bytes, 0);
        EXPECT_EQ(huffman.DecodeQuad(false, a), value);
        EXPECT_EQ(a.Position(), length);
        // The second table is a fixed four-bit code holding the inverted value: 5 is stored as
        // 1010, the byte 0xA0.
        u8 inverted[8] = {static_cast<u8>((15 - value) << 4)};
        MpegBitReader b(inverted, 0);
        EXPECT_EQ(huffman.DecodeQuad(true, b), value);
        EXPECT_EQ(b.Position(), 4u);
    }
}

}  // namespace
