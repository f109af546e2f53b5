#pragma once

#include "platform/Types.h"

// Scalefactor band boundaries in spectral lines: 22 long bands, and 13 short bands in lines of one
// window.
struct MpegBandTable {
    i16 longBounds[23];
    i16 shortBounds[14];
};

// The band table of a version and rate index.
const MpegBandTable& MpegLayer3Bands(i32 version, i32 rateIndex);

// Pretab of the long bands (ISO/IEC 11172-3 table B.6).
extern const u8 kMpegPretab[22];
// MPEG-1 scalefactor bit widths slen1 and slen2 per scalefac_compress.
extern const u8 kMpegSlen[2][16];
// MPEG-2 scalefactor bands per partition: [table][block kind: long, short, mixed][partition].
extern const u8 kMpegLsfPartitions[6][3][4];
