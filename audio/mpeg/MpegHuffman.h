#pragma once

#include "audio/mpeg/MpegBitReader.h"
#include "platform/Types.h"

#include <vector>

// Lookup tables for the layer III Huffman codes, built once from the code tables.
class MpegHuffman {
public:
    static const MpegHuffman& Instance();

    // False for the undefined tables 4 and 14.
    bool IsDefined(u32 table) const { return table < 32 && tables[table].defined; }
    u32 Linbits(u32 table) const { return tables[table].linbits; }

    // Decodes one pair of big values (without linbits and signs) of a defined table.
    void DecodePair(u32 table, MpegBitReader& reader, u32& x, u32& y) const
    {
        const Table& t = tables[table];
        if (t.rootBits == 0) {
            x = y = 0;
            return;
        }
        u32 bits = reader.Peek32();
        u32 entry = pool[t.offset + (bits >> (32 - t.rootBits))];
        if ((entry & kLink) != 0) {
            reader.Skip(t.rootBits);
            bits <<= t.rootBits;
            const u32 subBits = (entry >> 24) & 31;
            entry = pool[(entry & 0xFFFFFF) + (bits >> (32 - subBits))];
        }
        reader.Skip((entry >> 8) & 31);
        x = (entry >> 4) & 15;
        y = entry & 15;
    }

    // Decodes one count1 quadruple vwxy (table A, or B when tableB).
    u32 DecodeQuad(bool tableB, MpegBitReader& reader) const
    {
        if (tableB) {
            return 15 - reader.Get(4);
        }
        const u32 entry = count1[reader.Peek32() >> 26];
        reader.Skip(entry >> 4);
        return entry & 15;
    }

private:
    static constexpr u32 kLink = 0x80000000u;
    static constexpr u32 kMaxRootBits = 8;

    struct Table {
        bool defined = false;
        u32 linbits = 0;
        u32 rootBits = 0;
        u32 offset = 0;
    };

    MpegHuffman();
    void Build(u32 index);

    Table tables[32];
    std::vector<u32> pool;
    u8 count1[64] = {};
};
