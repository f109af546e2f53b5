#pragma once

#include "tools/mesh/Arguments.h"

#include <string>

class Mesh;

// Each returns the exit status: 0, or 1 after a message on standard error.
int WriteShape(const std::string& shape, const std::string& out, Arguments& arguments);
int WriteAnim(const std::string& out, Arguments& arguments);
int WriteModel(const std::string& out, Arguments& arguments);
int PrintInfo(const std::string& path);
int PrintModel(const std::string& path);

// Writes the mesh to a disk file; false with a message when it cannot be written.
bool SaveMesh(const std::string& path, const Mesh& mesh);
// Reads a mesh file through the engine's reader; false with a message when it does not read.
bool LoadMesh(const std::string& path, Mesh& mesh);
