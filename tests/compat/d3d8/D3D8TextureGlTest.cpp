#include "compat/d3d8/D3D8Device.h"
#include "tests/compat/d3d8/D3D8GlFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

using namespace d3d8_test;

struct TextureCase {
    const char* name;
    D3DFORMAT format;
    UINT bytesPerPixel;
    UINT width;
    UINT height;
    // The unused byte of a texel, which comes back as the format fills it.
    bool unusedHighByte = false;
};

std::ostream& operator<<(std::ostream& out, const TextureCase& texture)
{
    return out << texture.name;
}

class D3D8TextureLevels : public D3D8GlTest, public ::testing::WithParamInterface<TextureCase> {
protected:
    // A pattern of its own per level and round, in bytes the format keeps whole.
    static std::uint8_t PatternByte(const UINT level, const UINT index, const int round)
    {
        return static_cast<std::uint8_t>((index * 7 + level * 31 + static_cast<UINT>(round) * 13) & 0xF7);
    }

    void Fill(IDirect3DTexture8* const texture, const UINT level, const int round, const DWORD flags = 0)
    {
        D3DSURFACE_DESC desc {};
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        D3DLOCKED_RECT locked {};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, flags), D3D_OK);
        auto* const bytes = static_cast<std::uint8_t*>(locked.pBits);
        for (UINT y = 0; y < desc.Height; ++y) {
            for (UINT x = 0; x < desc.Width * GetParam().bytesPerPixel; ++x) {
                bytes[y * static_cast<UINT>(locked.Pitch) + x] = PatternByte(level, y * 1000 + x, round);
            }
        }
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    }

    // Mismatching bytes of the level against the pattern of a round.
    int Mismatches(IDirect3DTexture8* const texture, const UINT level, const int round)
    {
        D3DSURFACE_DESC desc {};
        EXPECT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        D3DLOCKED_RECT locked {};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const auto* const bytes = static_cast<const std::uint8_t*>(locked.pBits);
        int mismatches = 0;
        for (UINT y = 0; y < desc.Height; ++y) {
            for (UINT x = 0; x < desc.Width * GetParam().bytesPerPixel; ++x) {
                const bool unused = GetParam().unusedHighByte && x % 4 == 3;
                mismatches += !unused
                    && bytes[y * static_cast<UINT>(locked.Pitch) + x] != PatternByte(level, y * 1000 + x, round);
            }
        }
        texture->UnlockRect(level);
        return mismatches;
    }
};

// The copy in memory goes after a level's first upload: a later lock reads the level back.
TEST_P(D3D8TextureLevels, EveryLevelReadsBackWhatItsUnlockUploaded)
{
    const TextureCase& testCase = GetParam();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(testCase.width, testCase.height, 0, 0, testCase.format, D3DPOOL_MANAGED, &texture),
        D3D_OK);
    const UINT levels = texture->GetLevelCount();
    for (UINT level = 0; level < levels; ++level) {
        ASSERT_NO_FATAL_FAILURE(Fill(texture, level, 0));
    }
    for (UINT level = 0; level < levels; ++level) {
        EXPECT_EQ(Mismatches(texture, level, 0), 0) << "level " << level;
    }
    texture->Release();
}

// A level filled again and again (a movie's frames) keeps its copy: each round reads as written,
// and a read-only lock in between changes nothing.
TEST_P(D3D8TextureLevels, RepeatedUpdatesOfALevelEachComeBack)
{
    const TextureCase& testCase = GetParam();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(testCase.width, testCase.height, 1, 0, testCase.format, D3DPOOL_MANAGED, &texture),
        D3D_OK);
    for (int round = 0; round < 3; ++round) {
        ASSERT_NO_FATAL_FAILURE(Fill(texture, 0, round));
        EXPECT_EQ(Mismatches(texture, 0, round), 0) << "round " << round;
        EXPECT_EQ(Mismatches(texture, 0, round), 0) << "round " << round << ", read again";
    }
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, D3D8TextureLevels,
    ::testing::Values(TextureCase {"X8R8G8B8", D3DFMT_X8R8G8B8, 4, 64, 32, true},
        TextureCase {"A8R8G8B8", D3DFMT_A8R8G8B8, 4, 16, 16}, TextureCase {"R8G8B8", D3DFMT_R8G8B8, 3, 30, 7},
        TextureCase {"R5G6B5", D3DFMT_R5G6B5, 2, 8, 32}, TextureCase {"A4R4G4B4", D3DFMT_A4R4G4B4, 2, 4, 4}),
    [](const ::testing::TestParamInfo<TextureCase>& info) { return std::string(info.param.name); });

using D3D8Texture = D3D8GlTest;

// What a draw samples is what the first unlock uploaded.
TEST_F(D3D8Texture, TheFirstUnlockIsWhatIsDrawn)
{
    constexpr UINT kSide = 16;
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(kSide, kSide, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < kSide; ++y) {
        for (UINT x = 0; x < kSide; ++x) {
            const DWORD color = 0xFF204080;
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * static_cast<UINT>(locked.Pitch) + x * 4, &color, 4);
        }
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    device->SetTexture(0, texture);
    const TexturedVertex quad[] = {{9.5f, 9.5f, 0.5f, 0xFFFFFFFF, 0, 0}, {29.5f, 9.5f, 0.5f, 0xFFFFFFFF, 1, 0},
        {9.5f, 29.5f, 0.5f, 0xFFFFFFFF, 0, 1}, {29.5f, 29.5f, 0.5f, 0xFFFFFFFF, 1, 1}};
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    device->SetTexture(0, nullptr);
    texture->Release();
    const Picture picture = ReadFrame();
    EXPECT_TRUE(Near(picture.At(15, 15), {0x20, 0x40, 0x80}, 0));
    EXPECT_TRUE(Near(picture.At(8, 15), {0, 0, 0}, 0));
}

// A level's staging buffer is kept for the next texture only while it is no larger than a
// 1024 x 1024 level: a single large picture's copy is freed once it is uploaded, and the tile-sized
// buffer kept before stays.
TEST_F(D3D8Texture, OnlyAStagingBufferOfATileOrMovieFrameIsKept)
{
    struct Upload {
        UINT side;
        std::size_t keptAfter;
    };
    const Upload uploads[] = {{2048, 0}, {512, 512u * 512u * 4u}, {2048, 512u * 512u * 4u},
        {1024, D3D8Device::kLargestKeptStagingBuffer}, {1448, D3D8Device::kLargestKeptStagingBuffer}};
    for (const Upload& upload : uploads) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(upload.side, upload.side, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3D_OK);
        D3DLOCKED_RECT locked {};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        texture->Release();
        EXPECT_EQ(D3D8Record().keptStagingBytes, upload.keptAfter) << "after a level of " << upload.side;
    }
}

} // namespace
