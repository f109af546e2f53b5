/*
 * Sets the C library's heap thresholds, where malloc.h offers both of them.
 */
#include "compat/d3d8/GlHeap.h"

#include <malloc.h>

void KeepHeapTopForGlDriver()
{
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimitBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptHeapTopBytes);
#endif
}
