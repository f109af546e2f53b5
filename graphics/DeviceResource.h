#pragma once

class DeviceResourceList;

// The part of a texture or render target that the renderer tells to give up its device memory
// before a reset and to rebuild itself after it.
class DeviceResource {
public:
    virtual void OnDeviceLost() = 0;
    virtual void OnDeviceReset() = 0;

    DeviceResource* prev = nullptr;
    DeviceResource* next = nullptr;
    // The list it is registered with; null when none.
    DeviceResourceList* owner = nullptr;

protected:
    DeviceResource() = default;
    DeviceResource(const DeviceResource&) = delete;
    DeviceResource& operator=(const DeviceResource&) = delete;
    ~DeviceResource() = default;
};

// The renderer's list of registered resources, newest first.
class DeviceResourceList {
public:
    // Sets the part's owner and links it at the head.
    virtual void Add(DeviceResource* resource) = 0;
    // Unlinks it; the head moves on when it was the head.
    virtual void Remove(DeviceResource* resource) = 0;

protected:
    ~DeviceResourceList() = default;
};
