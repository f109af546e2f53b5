#pragma once

#include "platform/Types.h"

// Window of the polyphase synthesis filter, laid out for the output loop: coefficient[rate][tap][j]
// weighs output sample j of the tap-th newest ring slot, for 32, 16 and 8 subbands (rate 0, 1, 2).
// Values are scaled for 16-bit output.
struct MpegSynthesisWindow {
    alignas(32) f32 coefficient[3][16][32];
};

// The decoder's own window: a cosine sum that approximates the standard's.
const MpegSynthesisWindow& MpegCosineWindow();
// The window of ISO/IEC 11172-3 (table 3-B.3), for comparisons against other decoders.
const MpegSynthesisWindow& MpegStandardWindow();
