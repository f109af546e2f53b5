#include "compat/d3d8/GlHeap.h"

#include <malloc.h>

void KeepHeapTopForGlDriver()
{
#if defined(M_TRIM_THRESHOLD)
    mallopt(M_TRIM_THRESHOLD, kKeptHeapTopBytes);
#endif
}
