#pragma once

#include "compat/d3d8/D3D8Types.h"

// The text the renderer keeps for a failed Direct3D call.
const char* Dx8ErrorText(HRESULT result);
