// bench-libs: graphics RenderDX8 JPEG::JPEG
// The sample adventure's first node (level_00, scene_01, node n1) loaded through the engine, its
// panorama read, decoded and uploaded on the renderer of a hidden window, against reading the
// same file and decoding its pictures' JPEG data with libjpeg alone, in the same run: the median
// of each and their ratio. Then where the load's time goes: its parts timed one by one on the
// same pictures (the read through the engine's file system, the engine's decode, the conversion
// of pixels to texels, the textures made and filled by the driver). Run headless:
// SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy bench_scene_load [loads]
// The engine reads the sample's packages in the "Data" folder of the build (beside the bench
// folder); the baseline reads the same panorama file as it was packed, from "sample_stage".
#include "bench/HiddenRenderer.h"
#include "compat/win32/Win32Module.h"
#include "graphics/JpegCodec.h"
#include "graphics/Panorama.h"
#include "graphics/PixelFormat.h"
#include "graphics/RenderDevice.h"
#include "graphics/Texture.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultLoads = 20;
// The node's panorama, as the node names it from its folder.
constexpr const char* kPanoramaPath = "level_00\\scene_01\\n1.kpn";
// The level's package, mounted as the game mounts it when the level starts.
constexpr const char* kLevelPackage = "level_00\\level_00.kfl";
constexpr const char* kPanoramaDiskPath = "level_00/scene_01/n1.kpn";

int ReadLoadCount(const int argc, char** const argv)
{
    if (argc > 1) {
        if (const int loads = std::atoi(argv[1]); loads >= 1) {
            return loads;
        }
        std::fprintf(stderr, "bench_scene_load: \"%s\" ignored (a load count of 1 or more)\n", argv[1]);
    }
    return kDefaultLoads;
}

double Milliseconds(const Clock::duration elapsed)
{
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// One JPEG stream of the base layer: where it lies in the file, and the face and tile whose colour
// or mask it holds.
struct PictureStream {
    std::size_t offset;
    std::size_t size;
    int face;
    std::size_t tile;
    bool mask;
};

// The baseline's reading of the panorama file: the bytes of every JPEG stream of the base layer's
// still faces (colour tiles, then mask tiles), found by walking the records the engine reads.
class JpegStreams {
public:
    explicit JpegStreams(const std::vector<unsigned char>& fileBytes) : bytes(fileBytes) {}

    // False, with a message, when the file is not a panorama of still faces this walk knows.
    bool Find()
    {
        if (!Expect("KPN13", 5) || U16() == 0) {
            return Fail("not a panorama with layers");
        }
        Skip(U16());
        const std::size_t block = position;
        Skip(35);
        if (!ok) {
            return Fail("cut short in the base layer's head");
        }
        for (int face = 0; face < 6; ++face) {
            if (bytes[block + 29 + static_cast<std::size_t>(face)] != 0 && !ReadFace(face)) {
                return false;
            }
        }
        return true;
    }

    const std::vector<PictureStream>& Streams() const { return streams; }

private:
    bool ReadFace(const int face)
    {
        const unsigned kind = Byte();
        Skip(4);
        if (kind != 0) {
            return Fail("an animated face (not measured)");
        }
        if (!Expect("KIM10", 5)) {
            return Fail("a face without a KIM10 picture");
        }
        Skip(4);
        const std::size_t tiles = std::size_t {U16()} * U16();
        const bool alpha = Byte() != 0;
        for (int pass = 0; pass < (alpha ? 2 : 1); ++pass) {
            for (std::size_t tile = 0; tile < tiles && ok; ++tile) {
                ReadTile(pass == 0, face, tile);
            }
        }
        return ok || Fail("a picture cut short");
    }

    void ReadTile(const bool colourPass, const int face, const std::size_t tile)
    {
        const std::uint32_t size = U32();
        if (size == 0) {
            if (colourPass) {
                Skip(4);
            }
            return;
        }
        if (ok && size <= bytes.size() - position) {
            streams.push_back({position, size, face, tile, !colourPass});
        }
        Skip(size);
    }

    bool Fail(const char* const why)
    {
        std::fprintf(stderr, "bench_scene_load: the panorama file: %s\n", why);
        ok = false;
        return false;
    }

    bool Expect(const char* const magic, const std::size_t size)
    {
        const bool matches = ok && size <= bytes.size() - position && std::memcmp(&bytes[position], magic, size) == 0;
        Skip(size);
        return matches;
    }

    void Skip(const std::size_t size)
    {
        if (!ok || size > bytes.size() - position) {
            ok = false;
            return;
        }
        position += size;
    }

    unsigned Byte()
    {
        const std::size_t at = position;
        Skip(1);
        return ok ? bytes[at] : 0;
    }

    unsigned U16()
    {
        const unsigned low = Byte();
        return low | (Byte() << 8);
    }

    std::uint32_t U32()
    {
        const std::uint32_t low = U16();
        return low | (std::uint32_t {U16()} << 16);
    }

    const std::vector<unsigned char>& bytes;
    std::vector<PictureStream> streams;
    std::size_t position = 0;
    bool ok = true;
};

struct JpegError {
    jpeg_error_mgr manager {};
    std::jmp_buf jump {};
};

void OnJpegError(const j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// One stream decoded to blue-green-red rows, as the engine's pictures keep them.
bool DecodeJpeg(const unsigned char* const data, const std::size_t size, std::vector<unsigned char>& pixels)
{
    jpeg_decompress_struct info {};
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const std::size_t pitch = std::size_t {info.output_width} * 3;
    pixels.resize(pitch * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &pixels[pitch * info.output_scanline];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

std::vector<unsigned char> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Reads the file and decodes every picture stream of its base layer; false when one fails.
bool ReadAndDecode(const std::filesystem::path& path, std::size_t& streamCount)
{
    const std::vector<unsigned char> bytes = ReadWholeFile(path);
    JpegStreams walk(bytes);
    if (!walk.Find()) {
        return false;
    }
    std::vector<unsigned char> pixels;
    for (const PictureStream& stream : walk.Streams()) {
        if (!DecodeJpeg(&bytes[stream.offset], stream.size, pixels)) {
            std::fprintf(stderr, "bench_scene_load: a picture stream does not decode\n");
            return false;
        }
    }
    streamCount = walk.Streams().size();
    return true;
}

// The engine's load of the node's panorama, its textures uploaded and the GL work finished.
bool LoadThroughEngine()
{
    Panorama panorama;
    if (!panorama.Load(kPanoramaPath) || !panorama.IsLoaded() || panorama.LayerCount() == 0) {
        std::fprintf(stderr, "bench_scene_load: the engine did not load %s\n", kPanoramaPath);
        return false;
    }
    glFinish();
    return true;
}

// The parts of the engine's load, each timed alone on the same pictures (milliseconds a load).
struct LoadParts {
    std::vector<double> read;
    std::vector<double> decode;
    std::vector<double> convert;
    std::vector<double> textures;
};

// A tile's picture as the engine keeps it: 24-bit, or 32-bit once its mask gave it alpha.
struct DecodedTile {
    int face = 0;
    std::size_t tile = 0;
    Bitmap bitmap;
    bool alpha = false;
};

// The panorama file read through the engine's file system, from the mounted package.
bool ReadThroughEngine(DataBuffer& bytes)
{
    FileHandle file;
    return file.Open(kPanoramaPath) && bytes.Read(file, file.GetSize());
}

bool DecodeLikeTheEngine(const std::vector<unsigned char>& fileBytes, const std::vector<PictureStream>& streams,
    std::vector<DecodedTile>& tiles)
{
    const JpegCodec codec;
    DataBuffer bytes;
    Bitmap mask;
    tiles.clear();
    for (const PictureStream& stream : streams) {
        if (!bytes.Resize(static_cast<u32>(stream.size))) {
            return false;
        }
        std::memcpy(bytes.Data(), &fileBytes[stream.offset], stream.size);
        if (!stream.mask) {
            tiles.push_back({stream.face, stream.tile, Bitmap(), false});
            if (!codec.Decode(bytes, tiles.back().bitmap)) {
                return false;
            }
            continue;
        }
        const auto colour = std::find_if(tiles.begin(), tiles.end(),
            [&stream](const DecodedTile& tile) { return tile.face == stream.face && tile.tile == stream.tile; });
        if (colour == tiles.end() || !codec.Decode(bytes, mask) || !colour->bitmap.SetAlphaFromMask(mask)) {
            return false;
        }
        colour->alpha = true;
    }
    return true;
}

// The texel format the renderer takes first for a picture with or without alpha.
void ConvertLikeTheRenderer(const std::vector<DecodedTile>& tiles, std::vector<u8>& texels)
{
    const PixelFormat opaque = PixelFormatOf(TexelFormat::X8R8G8B8);
    const PixelFormat withAlpha = PixelFormatOf(TexelFormat::A8R8G8B8);
    for (const DecodedTile& tile : tiles) {
        const Bitmap& bitmap = tile.bitmap;
        texels.resize(static_cast<std::size_t>(bitmap.Width()) * static_cast<std::size_t>(bitmap.Height()) * 4);
        ConvertPixels(bitmap, tile.alpha ? withAlpha : opaque,
            {texels.data(), bitmap.Width() * 4, bitmap.Width(), bitmap.Height()});
    }
}

// Textures made and filled through the renderer as the engine's load makes them: conversion and
// the driver's storage, its work finished.
bool MakeTextures(const std::vector<DecodedTile>& tiles)
{
    std::vector<Texture*> textures;
    bool made = true;
    for (const DecodedTile& tile : tiles) {
        Texture* texture = nullptr;
        const u32 flags = tile.alpha ? TextureFlags::Alpha : 0;
        if (g_renderDevice->CreateTexture(&texture, tile.bitmap.Width(), tile.bitmap.Height(), flags) < 0
            || texture == nullptr) {
            made = false;
            break;
        }
        texture->Upload(tile.bitmap);
        textures.push_back(texture);
    }
    glFinish();
    for (Texture* const texture : textures) {
        texture->Release();
    }
    return made;
}

bool TimeLoadParts(const std::filesystem::path& panoramaFile, const int loads, LoadParts& parts)
{
    const std::vector<unsigned char> fileBytes = ReadWholeFile(panoramaFile);
    JpegStreams walk(fileBytes);
    if (!walk.Find()) {
        return false;
    }
    std::vector<DecodedTile> tiles;
    std::vector<u8> texels;
    for (int load = 0; load < loads; ++load) {
        DataBuffer bytes;
        const Clock::time_point start = Clock::now();
        if (!ReadThroughEngine(bytes)) {
            std::fprintf(stderr, "bench_scene_load: the engine's file system did not read %s\n", kPanoramaPath);
            return false;
        }
        const Clock::time_point read = Clock::now();
        if (!DecodeLikeTheEngine(fileBytes, walk.Streams(), tiles)) {
            std::fprintf(stderr, "bench_scene_load: the engine's codec did not decode a picture\n");
            return false;
        }
        const Clock::time_point decoded = Clock::now();
        ConvertLikeTheRenderer(tiles, texels);
        const Clock::time_point converted = Clock::now();
        if (!MakeTextures(tiles)) {
            std::fprintf(stderr, "bench_scene_load: the renderer made no texture\n");
            return false;
        }
        parts.read.push_back(Milliseconds(read - start));
        parts.decode.push_back(Milliseconds(decoded - read));
        parts.convert.push_back(Milliseconds(converted - decoded));
        parts.textures.push_back(Milliseconds(Clock::now() - converted));
    }
    return true;
}

void PrintLoadParts(const LoadParts& parts, const double engineMs)
{
    const double read = Median(parts.read);
    const double decode = Median(parts.decode);
    const double convert = Median(parts.convert);
    const double textures = Median(parts.textures);
    const auto share = [engineMs](const double ms) { return engineMs > 0.0 ? 100.0 * ms / engineMs : 0.0; };
    std::printf("where the scene load's time goes (each part timed alone on the same pictures, medians):\n");
    std::printf("  reading the file through the engine's file system  %8.3f ms  %5.1f %%\n", read, share(read));
    std::printf("  decoding its pictures with the engine's codec      %8.3f ms  %5.1f %%\n", decode, share(decode));
    std::printf("  converting pixels to texels                        %8.3f ms  %5.1f %%\n", convert, share(convert));
    std::printf("  the driver's texture storage and upload            %8.3f ms  %5.1f %%\n", textures - convert,
        share(textures - convert));
    const double rest = engineMs - read - decode - textures;
    std::printf("  the rest of the load                               %8.3f ms  %5.1f %%\n", rest, share(rest));
}

std::filesystem::path BuildFolder()
{
    char* const base = SDL_GetBasePath();
    const std::filesystem::path benchFolder = base != nullptr ? std::filesystem::path(base) : std::filesystem::path();
    SDL_free(base);
    return benchFolder.parent_path().parent_path();
}

}  // namespace

int main(const int argc, char** const argv)
{
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int loads = ReadLoadCount(argc, argv);
    const std::filesystem::path build = BuildFolder();
    const std::filesystem::path panoramaFile = build / "sample_stage" / kPanoramaDiskPath;
    if (!std::filesystem::is_directory(build / "Data") || !std::filesystem::is_regular_file(panoramaFile)) {
        std::fprintf(stderr, "bench_scene_load: no %s (build the sample_data target)\n", panoramaFile.c_str());
        return 1;
    }
    SetModuleFolderForTesting(build.c_str());
    const std::unique_ptr<FileSystem> fileSystem(CreateFileSystem("Data"));
    g_fileSystem = fileSystem.get();
    int status = 1;
    if (!fileSystem->Mount(kLevelPackage)) {
        std::fprintf(stderr, "bench_scene_load: the package %s does not mount\n", kLevelPackage);
    } else {
        const HiddenRenderer renderer("bench_scene_load");
        std::vector<double> engine;
        std::vector<double> baseline;
        std::size_t streams = 0;
        bool failed = !renderer.IsReady();
        // One of each first, untimed, so that both start with the file in the page cache.
        failed = failed || !LoadThroughEngine() || !ReadAndDecode(panoramaFile, streams);
        for (int load = 0; load < loads && !failed; ++load) {
            const Clock::time_point start = Clock::now();
            failed = !LoadThroughEngine();
            const Clock::time_point middle = Clock::now();
            failed = failed || !ReadAndDecode(panoramaFile, streams);
            engine.push_back(Milliseconds(middle - start));
            baseline.push_back(Milliseconds(Clock::now() - middle));
        }
        if (!failed) {
            const double engineMs = Median(engine);
            const double baselineMs = Median(baseline);
            std::printf("%s: %zu bytes, %zu picture streams, %d loads each\n", kPanoramaDiskPath,
                static_cast<std::size_t>(std::filesystem::file_size(panoramaFile)), streams, loads);
            std::printf("scene load (engine, %s): median %.3f ms\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), engineMs);
            std::printf("read and decode (libjpeg alone): median %.3f ms\n", baselineMs);
            std::printf("ratio scene load / read and decode: %.2f (target 2.60 or less)\n",
                baselineMs > 0.0 ? engineMs / baselineMs : 0.0);
            LoadParts parts;
            if (TimeLoadParts(panoramaFile, loads, parts)) {
                PrintLoadParts(parts, engineMs);
                status = 0;
            }
        }
    }
    g_fileSystem = nullptr;
    SetModuleFolderForTesting(nullptr);
    return status;
}
