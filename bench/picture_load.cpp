// bench-libs: graphics RenderDX8
// The memory a picture takes while the game loads it as a texture (ResourceManager::LoadTexture
// from disk on the renderer of a hidden window, as the snow and the other effects load theirs):
// the process's peak resident size above where the load started, and what stays once the
// picture is a texture. The pictures are written at run time, of one colour: a grey JPEG and a
// 32-bit run-length TGA of 8192 x 8192 (they load) and of 16384 x 16384 (past the bound), one
// after another in one process, or only the one named (a process of its own starts from nothing
// the loads before it left).
// Run headless: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy bench_picture_load [jpeg|tga SIDE]
#include "bench/HiddenRenderer.h"
#include "compat/win32/Win32Module.h"
#include "graphics/ResourceManager.h"
#include "graphics/Texture.h"
#include "tools/common/FlatPictures.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct PictureCase {
    const char* name;
    const char* extension;
    std::vector<u8> (*write)(u16 side);
    u16 side;
};

std::vector<u8> Jpeg(const u16 side)
{
    return FlatGreyJpeg(side, side);
}

std::vector<u8> Tga(const u16 side)
{
    return FlatRunLengthTga(side, side, 32, 40, 80, 120, 200);
}

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double StatusMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
        }
    }
    return 0.0;
}

// From here the peak resident size is the present one.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Measure(const PictureCase& picture, const std::filesystem::path& folder)
{
    const std::vector<u8> bytes = picture.write(picture.side);
    const std::filesystem::path file = folder / (std::to_string(picture.side) + picture.extension);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    ResetPeak();
    const double start = StatusMegabytes("VmRSS");
    const auto begun = std::chrono::steady_clock::now();
    Texture* const texture = g_resourceManager->LoadTexture(file.c_str(), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    const double peak = StatusMegabytes("VmHWM") - start;
    const double kept = StatusMegabytes("VmRSS") - start;
    std::printf("%-10s %5u x %-5u %8.2f MB file  %-8s peak %7.1f MB  kept %7.1f MB  %.2f s\n", picture.name,
                picture.side, picture.side, static_cast<double>(bytes.size()) / (1 << 20),
                texture != nullptr ? "loaded" : "refused", peak, kept, seconds);
    if (texture != nullptr) {
        texture->Release();
    }
    std::error_code error;
    std::filesystem::remove(file, error);
}

}  // namespace

int main(const int argc, char** const argv)
{
    const std::string onlyKind = argc > 1 ? argv[1] : "";
    const int onlySide = argc > 2 ? std::atoi(argv[2]) : 0;
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("caldrevin_bench_pictures_" + std::to_string(stamp));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    SetModuleFolderForTesting(folder.c_str());
    int status = 1;
    {
        const HiddenRenderer renderer("bench_picture_load");
        if (renderer.IsReady() && CreateResourceManager(false)) {
            const PictureCase cases[] = {{"jpeg", ".jpg", &Jpeg, 8192}, {"jpeg", ".jpg", &Jpeg, 16384},
                                         {"tga", ".tga", &Tga, 8192}, {"tga", ".tga", &Tga, 16384}};
            for (const PictureCase& picture : cases) {
                if (onlyKind.empty() || (onlyKind == picture.name && onlySide == picture.side)) {
                    Measure(picture, folder);
                }
            }
            status = 0;
        }
        DestroyResourceManager();
    }
    SetModuleFolderForTesting(nullptr);
    std::filesystem::remove_all(folder, error);
    return status;
}
