/*
 * Converts an engine light into the structure that RenderDx8::SetLight hands to the device. The
 * type is settled first, because it decides which of position, direction and cone are copied.
 */
#include "RenderDX8/Dx8Light.h"

#include "graphics/Light.h"

namespace {

D3DCOLORVALUE DeviceColor(const ColorValue& color)
{
    return {color.r, color.g, color.b, color.a};
}

D3DVECTOR DeviceVector(const Vec3& vector)
{
    return {vector.x, vector.y, vector.z};
}

} // namespace

D3DLIGHT8 ToDeviceLight(const Light& light)
{
    // Zeroed first, so whatever a type does not use stays 0: a point light leaves with no
    // direction and no cone angles.
    D3DLIGHT8 device {};
    switch (light.type) {
    case 1:
        device.Type = D3DLIGHT_POINT;
        break;
    case 2:
        device.Type = D3DLIGHT_SPOT;
        break;
    case 3:
        device.Type = D3DLIGHT_DIRECTIONAL;
        break;
    default:
        // Refused by the device: the slot keeps what it had.
        device.Type = static_cast<D3DLIGHTTYPE>(0);
        break;
    }
    device.Diffuse = DeviceColor(light.diffuse);
    device.Specular = DeviceColor(light.specular);
    device.Ambient = DeviceColor(light.ambient);
    if (device.Type == D3DLIGHT_DIRECTIONAL) {
        device.Direction = DeviceVector(light.direction);
    } else {
        device.Position = DeviceVector(light.position);
    }
    // A spot light has its position from the branch above and needs the direction as well. The
    // angles are copied unconverted, so they must already be in the radians Direct3D expects.
    if (device.Type == D3DLIGHT_SPOT) {
        device.Direction = DeviceVector(light.direction);
        device.Theta = light.spotTheta;
        device.Phi = light.spotPhi;
        device.Falloff = 1.0f;
    }
    device.Range = light.range;
    device.Attenuation0 = light.attenuation[0];
    device.Attenuation1 = light.attenuation[1];
    device.Attenuation2 = light.attenuation[2];
    return device;
}
