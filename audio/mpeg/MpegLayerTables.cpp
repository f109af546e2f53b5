#include "audio/mpeg/MpegLayerTables.h"

#include <cmath>

namespace {

// ISO/IEC 11172-3 table 3-B.4: the classes of 3, 5, ... 65535 levels.
constexpr u8 kClass3 = 0, kClass5 = 1, kClass7 = 2, kClass9 = 3, kClass15 = 4, kClass31 = 5,
             kClass63 = 6, kClass127 = 7, kClass255 = 8, kClass511 = 9, kClass1023 = 10,
             kClass2047 = 11, kClass4095 = 12, kClass8191 = 13, kClass16383 = 14,
             kClass32767 = 15, kClass65535 = 16;

// Rows of the allocation tables (ISO/IEC 11172-3 tables 3-B.2a to d, ISO/IEC 13818-3 table B.1).
constexpr u8 kRowHigh[15] = {kClass3, kClass7, kClass15, kClass31, kClass63, kClass127, kClass255,
                             kClass511, kClass1023, kClass2047, kClass4095, kClass8191,
                             kClass16383, kClass32767, kClass65535};
// Code c selects entry c - 1, as code 0 means no allocation. The last code jumps from 8191 to
// 65535 levels, so code 14 gives 8191 and code 15 gives 65535.
constexpr u8 kRowMiddle[15] = {kClass3, kClass5, kClass7, kClass9, kClass15, kClass31, kClass63,
                               kClass127, kClass255, kClass511, kClass1023, kClass2047,
                               kClass4095, kClass8191, kClass65535};
// Used with 3-bit codes, which reach entry 6 at most; the zero-filled rest, which would read as
// kClass3, is out of their reach.
constexpr u8 kRowUpper[15] = {kClass3, kClass5, kClass7, kClass9, kClass15, kClass31, kClass65535};
constexpr u8 kRowTop[15] = {kClass3, kClass5, kClass65535};
constexpr u8 kRowLowFirst[15] = {kClass3, kClass5, kClass9, kClass15, kClass31, kClass63, kClass127,
                                 kClass255, kClass511, kClass1023, kClass2047, kClass4095,
                                 kClass8191, kClass16383, kClass32767};
// Seven entries for 3-bit codes, shared by the low tables and the middle subbands of the LSF
// table.
constexpr u8 kRowLowRest[15] = {kClass3, kClass5, kClass9, kClass15, kClass31, kClass63, kClass127};
constexpr u8 kRowLsfFirst[15] = {kClass3, kClass5, kClass7, kClass9, kClass15, kClass31, kClass63,
                                 kClass127, kClass255, kClass511, kClass1023, kClass2047,
                                 kClass4095, kClass8191, kClass16383};
constexpr u8 kRowLsfTop[15] = {kClass3, kClass5, kClass9};

template <i32 N>
struct Table {
    u8 widths[N];
    u8 classes[N][15];
};

// Gives subbands first to last - 1 the same width and row. The ranges of successive calls must
// join up to N, or a gap keeps width 0.
template <i32 N>
constexpr void Fill(Table<N>& table, const i32 first, const i32 last, const u8 width, const u8* row)
{
    for (i32 sb = first; sb < last; ++sb) {
        table.widths[sb] = width;
        for (i32 i = 0; i < 15; ++i) {
            table.classes[sb][i] = row[i];
        }
    }
}

constexpr Table<27> MakeTable27()
{
    // Value-initialised because a constexpr function needs it before C++20. The four runs make 3*4
    // + 8*4 + 12*3 + 4*2 = 88 allocation bits per channel.
    Table<27> t{};
    Fill(t, 0, 3, 4, kRowHigh);
    Fill(t, 3, 11, 4, kRowMiddle);
    Fill(t, 11, 23, 3, kRowUpper);
    Fill(t, 23, 27, 2, kRowTop);
    return t;
}

constexpr Table<30> MakeTable30()
{
    Table<30> t{};
    Fill(t, 0, 3, 4, kRowHigh);
    Fill(t, 3, 11, 4, kRowMiddle);
    Fill(t, 11, 23, 3, kRowUpper);
    Fill(t, 23, 30, 2, kRowTop);
    return t;
}

template <i32 N>
constexpr Table<N> MakeLowTable()
{
    Table<N> t{};
    Fill(t, 0, 2, 4, kRowLowFirst);
    Fill(t, 2, N, 3, kRowLowRest);
    return t;
}

constexpr Table<30> MakeLsfTable()
{
    Table<30> t{};
    Fill(t, 0, 4, 4, kRowLsfFirst);
    Fill(t, 4, 11, 3, kRowLowRest);
    Fill(t, 11, 30, 2, kRowLsfTop);
    return t;
}

constexpr Table<27> kTable27 = MakeTable27();
constexpr Table<30> kTable30 = MakeTable30();
constexpr Table<8> kTable8 = MakeLowTable<8>();
constexpr Table<12> kTable12 = MakeLowTable<12>();
constexpr Table<30> kTableLsf = MakeLsfTable();

// The order must follow MpegAllocationTableId, since the id is the index. The entries point into
// the constexpr tables above, whose static storage keeps the pointers valid.
constexpr MpegAllocationTable kTables[5] = {
    {27, kTable27.widths, kTable27.classes},
    {30, kTable30.widths, kTable30.classes},
    {8, kTable8.widths, kTable8.classes},
    {12, kTable12.widths, kTable12.classes},
    {30, kTableLsf.widths, kTableLsf.classes},
};

struct Scalefactors {
    f32 value[64];
    Scalefactors()
    {
        for (i32 i = 0; i < 63; ++i) {
            // Three steps halve the value: entry 0 is 2.0, entry 3 is 1.0 and entry 6 is 0.5.
            value[i] = static_cast<f32>(std::pow(2.0, 1.0 - i / 3.0));
        }
        // Fills the last slot, so a 6-bit index can't read past the table.
        value[63] = 0.0f;
    }
};

}  // namespace

// Ordered by the kClass constants. A grouped class packs three samples in one code: 3 levels give
// 27 combinations in 5 bits, 9 levels give 729 in 10. The others have 2^bits - 1 levels.
const MpegQuantClass kMpegQuantClasses[17] = {
    {3, 5, true}, {5, 7, true}, {7, 3, false}, {9, 10, true}, {15, 4, false}, {31, 5, false},
    {63, 6, false}, {127, 7, false}, {255, 8, false}, {511, 9, false}, {1023, 10, false},
    {2047, 11, false}, {4095, 12, false}, {8191, 13, false}, {16383, 14, false},
    {32767, 15, false}, {65535, 16, false},
};

const f32* MpegScalefactors()
{
    // Built by the first call, with initialisation that is thread-safe in C++11 and later; the
    // returned pointer stays valid afterwards.
    static const Scalefactors table;
    return table.value;
}

// The id is not range-checked and must be one of the five enumerators.
const MpegAllocationTable& MpegAllocation(const MpegAllocationTableId id)
{
    return kTables[id];
}
