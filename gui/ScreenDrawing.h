#pragma once

#include "platform/Types.h"

class Texture;

inline constexpr u32 kOpaqueWhite = 0xFFFFFFFFu;
inline constexpr u32 kTransparentWhite = 0x00FFFFFFu;

// White with the alpha of the fraction, clamped to 0 to 1.
u32 WhiteWithAlpha(f32 fraction);
// White with the alpha 0 to 255, clamped.
u32 WhiteWithAlphaByte(i32 alpha);

// An opaque black quad over the whole 800 x 600 screen, untextured and unblended.
void DrawBlackScreen();
// An untextured, unblended rectangle of one colour (0xAARRGGBB) in screen pixels.
void DrawFilledRect(f32 left, f32 top, f32 right, f32 bottom, u32 colour);
// The half-see-through black box under a hint or a name, untextured and blended.
void DrawShadeBox(i32 left, i32 top, i32 width, i32 height);
// The start of a span of that size moved back inside 0 to limit; 0 when the span is longer.
i32 KeptWithin(i32 start, i32 size, i32 limit);

// A corner of a textured quad.
struct QuadCorner {
    f32 x;
    f32 y;
    f32 u;
    f32 v;
};

// The four corners as a triangle strip with the texture: with a colour (vertex format 0x15) when
// blended, else without (0x11). Alpha blending uses source alpha and its inverse.
void DrawTexturedQuad(const QuadCorner (&corners)[4], Texture* texture, u32 colour, bool blended);
