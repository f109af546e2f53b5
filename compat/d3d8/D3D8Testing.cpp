/*
 * Holds the test overrides and the test record, each a single static object made on first call.
 */
#include "compat/d3d8/D3D8Testing.h"

D3D8TestOverrides& D3D8Overrides()
{
    static D3D8TestOverrides overrides;
    return overrides;
}

D3D8TestRecord& D3D8Record()
{
    static D3D8TestRecord record;
    return record;
}
