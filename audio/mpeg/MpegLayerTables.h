#pragma once

#include "platform/Types.h"

// Scalefactors of layers I and II: 2^(1 - i/3) for i = 0..62, entry 63 = 0.
const f32* MpegScalefactors();

// A quantisation class of layer II: levels, bits per code (per group of three when grouped).
struct MpegQuantClass {
    u32 levels;
    u32 bits;
    bool grouped;
};

extern const MpegQuantClass kMpegQuantClasses[17];

// One layer II allocation table: the subband count, and per subband the allocation code width
// and the quantisation class of every code from 1 on (an index into kMpegQuantClasses).
struct MpegAllocationTable {
    i32 subbands;
    const u8* widths;
    const u8 (*classes)[15];
};

enum MpegAllocationTableId : i32 {
    kAllocation27 = 0,
    kAllocation30 = 1,
    kAllocation8 = 2,
    kAllocation12 = 3,
    kAllocationLowRate = 4,
};

const MpegAllocationTable& MpegAllocation(MpegAllocationTableId id);
