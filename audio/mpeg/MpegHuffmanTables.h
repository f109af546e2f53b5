#pragma once

#include "platform/Types.h"

// One Huffman code table of layer III big values: size x size pairs with their code lengths and
// code words; linbits extend the value 15. Tables 0, 4 and 14 have no codes.
struct MpegHuffmanCodes {
    u8 size;
    u8 linbits;
    const u8* lengths;
    const u16* codes;
};

extern const MpegHuffmanCodes kMpegHuffmanCodes[32];
extern const u8 kMpegCount1Lengths[16];
extern const u8 kMpegCount1Codes[16];
