#pragma once

// The C runtime's rand and srand: a 15-bit linear congruential generator with one state per
// thread, seeded with 1 when the thread starts. The C library's own rand is never used.

// The largest value CrtRand returns (the C library's RAND_MAX differs here and does not apply).
inline constexpr int kCrtRandMax = 0x7FFF;

int CrtRand();
void CrtSrand(unsigned int seed);
