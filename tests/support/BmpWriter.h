#pragma once

#include <cstdint>
#include <string>

// Writes a 24-bit BMP of top-row-first pixels. bytesPerPixel 3 (blue, green, red) or 4 (blue,
// green, red, unused). False when the file cannot be written.
bool WriteBmp(const std::string& path, int width, int height, const std::uint8_t* pixels, int pitch,
    int bytesPerPixel);

// <build folder>/artifacts/<folder>/<name>, with the folders made.
std::string ArtifactPath(const std::string& folder, const std::string& name);
