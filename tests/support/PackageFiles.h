#pragma once

#include "platform/PackageWriter.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

class TempFolder;

// The layout of a package holding the given files (paths below the root, backslash-separated).
PackageImage PackageImageOf(std::string_view rootName,
                            std::initializer_list<std::pair<std::string_view, std::string_view>> files);

// Writes a package below the folder ('/'-separated relative path) and returns its bytes.
std::string WritePackage(const TempFolder& folder, std::string_view relative, const PackageImage& image);
