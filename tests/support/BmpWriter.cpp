/*
 * Assembles a whole 24-bit BMP in memory, headers first and then padded rows, and writes it out in
 * one call. Put16 and Put32 append values low byte first, so the layout depends neither on the
 * host's byte order nor on struct padding. ArtifactPath makes a folder and returns a path that can
 * be handed to WriteBmp.
 */
#include "tests/support/BmpWriter.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

void Put16(std::vector<char>& out, const std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::vector<char>& out, const std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

bool WriteBmp(const std::string& path, const int width, const int height, const std::uint8_t* const pixels,
    const int pitch, const int bytesPerPixel)
{
    // Bad arguments are turned away before the file is opened, so an existing file keeps its
    // content.
    if (width <= 0 || height <= 0 || pixels == nullptr || (bytesPerPixel != 3 && bytesPerPixel != 4)) {
        return false;
    }
    // BMP rows take a multiple of four bytes: width 5 gives 15 + 3 = 18, masked down to 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    constexpr std::uint32_t kHeaderBytes = 14 + 40;
    std::vector<char> file;
    file.reserve(kHeaderBytes + imageBytes);
    file.push_back('B');
    file.push_back('M');
    Put32(file, kHeaderBytes + imageBytes);
    Put32(file, 0);
    Put32(file, kHeaderBytes);
    Put32(file, 40);
    Put32(file, static_cast<std::uint32_t>(width));
    // A positive height means rows are stored bottom first, which is why the loop below counts y
    // down.
    Put32(file, static_cast<std::uint32_t>(height));
    Put16(file, 1);
    Put16(file, 24);
    Put32(file, 0);
    Put32(file, imageBytes);
    Put32(file, 2835);
    Put32(file, 2835);
    Put32(file, 0);
    Put32(file, 0);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* pixel = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            file.push_back(static_cast<char>(pixel[0]));
            file.push_back(static_cast<char>(pixel[1]));
            file.push_back(static_cast<char>(pixel[2]));
            pixel += bytesPerPixel;
        }
        // For width 5 this adds one byte, from 15 to 16.
        for (std::uint32_t pad = static_cast<std::uint32_t>(width) * 3; pad < rowBytes; ++pad) {
            file.push_back(0);
        }
    }
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(file.data(), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(stream);
}

std::string ArtifactPath(const std::string& folder, const std::string& name)
{
    const std::filesystem::path directory = std::filesystem::path(CALDREVIN_ARTIFACT_DIR) / folder;
    // With an error_code a failure does not throw; the path is returned either way.
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    return (directory / name).string();
}
