/*
 * Restarts the shared CrtRand sequence from the current millisecond count.
 */
#include "scene/fx/ParticleRandom.h"

#include "compat/win32/Win32Time.h"

void SeedParticleRandom()
{
    CrtSrand(timeGetTime());
}
