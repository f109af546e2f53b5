#pragma once

#include "compat/d3d8/D3D8Types.h"

class Light;

// The device light of an engine light: type, colours, range and attenuation; a directional
// light's direction, any other's position; a spot light's cone with falloff 1.
D3DLIGHT8 ToDeviceLight(const Light& light);
