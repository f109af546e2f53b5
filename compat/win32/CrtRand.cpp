/*
 * Multiplies and adds modulo 2^32; from seed 1 the state becomes 2745024, whose upper half gives
 * 41.
 */
#include "compat/win32/CrtRand.h"

#include <cstdint>

namespace {

thread_local std::uint32_t t_crtRandState = 1;

}  // namespace

int CrtRand()
{
    t_crtRandState = t_crtRandState * 214013u + 2531011u;
    return static_cast<int>((t_crtRandState >> 16) & 0x7FFFu);
}

void CrtSrand(const unsigned int seed)
{
    t_crtRandState = seed;
}
