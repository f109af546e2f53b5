/*
 * Counts how often render targets are begun and ended and how many draws fall between. Each target
 * refers back to the device that made it and switches the device's inside flag; the draw overrides
 * check that flag, then pass the draw on to the base to be recorded.
 */
#pragma once

#include "graphics/RenderTarget.h"
#include "tests/support/RecordingRenderDevice.h"

// What the render targets of a RenderTargetDevice saw.
struct RenderTargetLog {
    i32 begins = 0;
    i32 ends = 0;
    // Draws recorded while a target was begun.
    i32 drawsInside = 0;
    bool failBegin = false;
};

// A recording device that also makes render targets, which draw nothing.
class RenderTargetDevice final : public RecordingRenderDevice {
public:
    // The device keeps no pointer to the target, so its release is left to the caller, and the
    // device must outlive it.
    void CreateRenderTarget(RenderTarget** const out, Texture*) override { *out = new LoggingTarget(*this); }
    void DrawIndexedUP(const u32 type, const void* vertices, const u32 vertexCount, const u16* indices,
                       const u32 indexCount) override
    {
        CountInside();
        RecordingRenderDevice::DrawIndexedUP(type, vertices, vertexCount, indices, indexCount);
    }
    void DrawUP(const u32 type, const void* vertices, const u32 vertexCount) override
    {
        CountInside();
        RecordingRenderDevice::DrawUP(type, vertices, vertexCount);
    }

    RenderTargetLog log;

private:
    class LoggingTarget final : public RenderTarget {
    public:
        explicit LoggingTarget(RenderTargetDevice& device) : device(device) {}
        bool Begin() override
        {
            ++device.log.begins;
            // A refused Begin still counts in begins but leaves inside false, so later draws don't
            // raise drawsInside.
            device.inside = !device.log.failBegin;
            return device.inside;
        }
        void End() override
        {
            ++device.log.ends;
            device.inside = false;
        }
        void OnDeviceLost() override {}
        void OnDeviceReset() override {}

    private:
        RenderTargetDevice& device;
    };

    void CountInside()
    {
        if (inside) {
            ++log.drawsInside;
        }
    }

    // One flag shared by all targets, not a depth: after two Begins a single End clears it.
    bool inside = false;
};
