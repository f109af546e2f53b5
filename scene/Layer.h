#pragma once

#include "platform/Types.h"

// One picture or rectangle of a stand node's stack of layers, addressed by name.
class Layer {
public:
    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer() = default;

    virtual void Restore() {}
    virtual void Invalidate() {}
    virtual void Draw() const = 0;
    virtual void SetFrame(i32 /*frame*/) {}
    virtual void Play(bool /*loop*/) {}

    bool IsVisible() const { return visible; }
    void SetVisible(const bool on) { visible = on; }
    const char* Name() const { return name; }
    // Bounded to the name field.
    void SetName(const char* value);

protected:
    bool visible = false;

private:
    char name[kNameFieldSize] = {};
};
