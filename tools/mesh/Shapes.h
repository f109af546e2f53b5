#pragma once

#include "graphics/Mesh.h"

#include <string>
#include <vector>

// The meshes meshtool makes. Each has several material runs; the material names are given.

struct BoxShape {
    Vec3 size{1.0f, 1.0f, 1.0f};
    Vec3 centre;
    // Stores each sub-mesh box with its corners swapped (max first).
    bool swapCorners = false;
};

struct GridShape {
    i32 cells = 4;
    f32 size = 2.0f;
    Vec3 centre;
};

struct TubeShape {
    i32 segments = 12;
    i32 rings = 8;
    f32 radius = 0.25f;
    f32 height = 2.0f;
};

// "Sides" (front and back with the first material, left and right with the second) and "Caps"
// (top and bottom with the second).
void BuildBox(const BoxShape& shape, const std::vector<std::string>& materials, Mesh& mesh);
// "Grid": a flat square in the x-z plane facing up; the first half of its rows with the first
// material, the rest with the second.
void BuildGrid(const GridShape& shape, const std::vector<std::string>& materials, Mesh& mesh);
// "Tube": an open cylinder standing on the origin along y; the lower half of its rings with the
// first material, the upper half with the second. False when it needs more than 65536 vertices.
bool BuildTube(const TubeShape& shape, const std::vector<std::string>& materials, Mesh& mesh);
