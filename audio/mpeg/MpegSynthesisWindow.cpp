/*
 * Builds two tables of synthesis window weights, one from a short cosine sum and one from stored
 * integers. Both window functions map a position n in 0..511 to a weight, and Build samples them
 * into the tap and subband layout for three rates. Each table is computed on the first call of its
 * accessor and shared by reference afterwards.
 */
#include "audio/mpeg/MpegSynthesisWindow.h"

#include <cmath>
#include <numbers>

namespace {

// ISO/IEC 11172-3 table 3-B.3: the synthesis window D[i] x 65536 for i = 0..256; the window is
// symmetric about 256 and changes sign every 64 entries.
constexpr i32 kStandardHalfWindow[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3, -3, -4, -4, -5,
    -5, -6, -7, -7, -8, -9, -10, -11, -13, -14, -16, -17, -19, -21, -24, -26,
    -29, -31, -35, -38, -41, -45, -49, -53, -58, -63, -68, -73, -79, -85, -91, -97,
    -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183, -190, -196, -202, -208,
    -213, -218, -222, -225, -227, -228, -228, -227, -224, -221, -215, -208, -200, -189, -177, -163,
    -146, -127, -106, -83, -57, -29, 2, 36, 72, 111, 153, 197, 244, 294, 347, 401,
    459, 519, 581, 645, 711, 779, 848, 919, 991, 1064, 1137, 1210, 1283, 1356, 1428, 1498,
    1567, 1634, 1698, 1759, 1817, 1870, 1919, 1962, 2001, 2032, 2057, 2075, 2085, 2087, 2080, 2063,
    2037, 2000, 1952, 1893, 1822, 1739, 1644, 1535, 1414, 1280, 1131, 970, 794, 605, 402, 185,
    -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351, -3705, -4063, -4425, -4788,
    -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597, -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585,
    -9727, -9838, -9916, -9959, -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134,
    -6574, -5959, -5288, -4561, -3776, -2935, -2037, -1082, -70, 998, 2122, 3300, 4533, 5818, 7154, 8540,
    9975, 11455, 12980, 14548, 16155, 17799, 19478, 21189, 22929, 24694, 26482, 28289, 30112, 31947, 33791, 35640,
    37489, 39336, 41176, 43006, 44821, 46617, 48390, 50137, 51853, 53534, 55178, 56778, 58333, 59838, 61289, 62684,
    64019, 65290, 66494, 67629, 68692, 69679, 70590, 71420, 72169, 72835, 73415, 73908, 74313, 74630, 74856, 74992,
    75038,
};

constexpr f32 kCosineTerms[8] = {0.5f, -0.99996388f, 0.99624050f, -0.93980467f,
                                 0.70710677f, -0.34171221f, 0.08663075f, -0.00849729f};

// Negates every second run of 64 positions: n = 63 gives 1, n = 64 gives -1, n = 128 gives 1
// again.
f64 Sign(const i32 n)
{
    return ((n >> 6) & 1) != 0 ? -1.0 : 1.0;
}

// At n = 256 the cosines alternate between 1 and -1, the terms add up to about 4.57996, and 8192
// times that is 37519, the same peak as StandardWindow.
f64 CosineWindow(const i32 n)
{
    const f64 t = n * std::numbers::pi / 256.0;
    f64 sum = 0.0;
    for (i32 k = 0; k < 8; ++k) {
        sum += static_cast<f64>(kCosineTerms[k]) * std::cos(k * t);
    }
    return 8192.0 * sum * Sign(n);
}

f64 StandardWindow(const i32 n)
{
    const i32 mirrored = n <= 256 ? n : 512 - n;
    // The sign comes from n, not from the mirrored index: 65 and 447 share the entry -218 but
    // yield 109 and -109. The factor 0.5 turns the 65536 scale into 32768.
    return 0.5 * kStandardHalfWindow[mirrored] * Sign(n);
}

template <typename Function>
MpegSynthesisWindow Build(Function window)
{
    MpegSynthesisWindow result{};
    for (i32 rate = 0; rate < 3; ++rate) {
        const i32 subbands = 32 >> rate;
        for (i32 tap = 0; tap < 16; ++tap) {
            for (i32 j = 0; j < subbands; ++j) {
                // Lower rates step through the same 512 positions more coarsely: rate 2, tap 1, j
                // = 3 samples position 32 + 12 = 44. Slots from subbands up to 31 stay zero.
                result.coefficient[rate][tap][j] = static_cast<f32>(window(32 * tap + (j << rate)));
            }
        }
    }
    return result;
}

}  // namespace

const MpegSynthesisWindow& MpegCosineWindow()
{
    static const MpegSynthesisWindow window = Build(CosineWindow);
    return window;
}

const MpegSynthesisWindow& MpegStandardWindow()
{
    static const MpegSynthesisWindow window = Build(StandardWindow);
    return window;
}
