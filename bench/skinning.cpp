// bench-libs: graphics
// One frame of skinning (evaluating 30 tracks and deforming a 10,000-vertex mesh whose vertices
// each follow two of them) against a plain loop that multiplies the same vertices, positions and
// normals, by one matrix; the ratio of the two and the allocations a frame makes (0 expected).
#include "graphics/Animation.h"
#include "graphics/Mesh.h"

#include <benchmark/benchmark.h>

// The replaced new below takes its blocks from malloc, which g++ cannot see when it pairs a
// delete with the new it inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Builds a sheet of vertices hung on a chain of tracks, then plays it in steps of 16 ms and times
// the pose and deformation apart from the plain loop that follows. The plain loop reads an
// untouched copy of the sheet and writes a second one, so neither half feeds the other. The
// replaced operator new raises the counter below, which the benchmark reads on both sides of the
// skinning calls. The counter is constant-initialized, so allocations made while other globals are
// being built already find it ready.
std::atomic<long> g_allocations{0};

constexpr int kSide = 100;
constexpr int kTracks = 30;
constexpr float kLength = 2.0f;

Quaternion Turn(const float radians)
{
    // A turn about z is the quaternion holding the sine and cosine of half the angle: 0.05 radians
    // gives z = 0.025 and w = 0.9997.
    return {0.0f, 0.0f, std::sin(radians / 2.0f), std::cos(radians / 2.0f)};
}

// A 100 x 100 sheet standing 30 units high; track k bends the sheet at height k.
void BuildScene(Mesh& mesh, Animation& animation)
{
    SubMesh& sheet = mesh.SubMeshes().emplace_back();
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            MeshVertex vertex;
            vertex.SetPosition({static_cast<float>(column) * 0.1f, static_cast<float>(row) * kTracks / kSide, 0.0f});
            vertex.SetNormal({0.0f, 0.0f, -1.0f});
            sheet.vertices.push_back(vertex);
        }
    }
    animation.SetLength(kLength);
    for (int k = 0; k < kTracks; ++k) {
        AnimTrack& track = animation.Tracks().emplace_back();
        track.parent = k == 0 ? kNoParent : static_cast<u16>(k - 1);
        const Vec3 joint(0.0f, k == 0 ? 0.0f : 1.0f, 0.0f);
        track.bind.SetTranslation(joint);
        // The first and last keys hold the same rotation, so the pose does not jump when time
        // wraps from the end to the start.
        track.keys = {{0.0f, joint, Turn(0.0f)}, {kLength * 0.5f, joint, Turn(0.05f)}, {kLength, joint, Turn(0.0f)}};
        track.meshRefs = {0};
    }
    SkinBinding& binding = animation.Bindings().emplace_back();
    binding.skinned = 1;
    binding.weightSets.resize(kTracks);
    for (int k = 0; k < kTracks; ++k) {
        // The joints stand one unit apart, so joint k rests at height k; shifting by -k puts a
        // vertex into that joint's own space.
        binding.weightSets[static_cast<std::size_t>(k)].offset.SetTranslation({0.0f, -static_cast<float>(k), 0.0f});
    }
    for (std::size_t v = 0; v < sheet.vertices.size(); ++v) {
        const float height = sheet.vertices[v].y;
        // Row 55 has height 16.5 and goes half to track 16 and half to track 17. Rows 97 to 99 lie
        // above the last joint, so both entries name track 29 and still sum to 1: height 29.7
        // gives about 0.3 and 0.7.
        const int lower = std::min(kTracks - 1, static_cast<int>(height));
        const int upper = std::min(kTracks - 1, lower + 1);
        const float share = height - static_cast<float>(lower);
        binding.weightSets[static_cast<std::size_t>(lower)].pairs.push_back({static_cast<u16>(v), 1.0f - share});
        binding.weightSets[static_cast<std::size_t>(upper)].pairs.push_back({static_cast<u16>(v), share});
    }
    animation.Prepare();
    animation.BindMesh(&mesh);
}

// Writes by index and does not grow out, which must already hold at least as many vertices as
// source.
void OneMatrix(const std::vector<MeshVertex>& source, std::vector<MeshVertex>& out, const Matrix4& matrix)
{
    for (std::size_t v = 0; v < source.size(); ++v) {
        const Vec4 moved = matrix.Transform(source[v].Position());
        out[v].SetPosition({moved.x, moved.y, moved.z});
        out[v].SetNormal(matrix.TransformNormal(source[v].Normal()));
    }
}

void SkinningAgainstOneMatrix(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Mesh mesh;
    Animation animation;
    BuildScene(mesh, animation);
    const std::vector<MeshVertex> rest = mesh.SubMeshAt(0).vertices;
    std::vector<MeshVertex> plain = rest;
    Matrix4 matrix;
    matrix.SetRotationXYZ({0.1f, 0.2f, 0.3f});
    float t = 0.0f;
    double skinSeconds = 0.0;
    double plainSeconds = 0.0;
    long allocations = 0;
    for (auto _ : state) {
        t += 0.016f;
        // A pass lasts about 125 frames (2 s in steps of 0.016 s). Subtracting the length keeps
        // the overshoot, and ResetKeys goes with each jump back in time.
        if (t >= kLength) {
            t -= kLength;
            animation.ResetKeys();
        }
        const long before = g_allocations.load();
        const Clock::time_point start = Clock::now();
        animation.Evaluate(t);
        animation.ApplyToMesh();
        const Clock::time_point skinned = Clock::now();
        allocations += g_allocations.load() - before;
        OneMatrix(rest, plain, matrix);
        const Clock::time_point done = Clock::now();
        benchmark::DoNotOptimize(mesh.SubMeshAt(0).vertices.data());
        benchmark::DoNotOptimize(plain.data());
        const double skin = std::chrono::duration<double>(skinned - start).count();
        skinSeconds += skin;
        plainSeconds += std::chrono::duration<double>(done - skinned).count();
        // Hands over the skinning time alone; with UseManualTime the benchmark reports this
        // instead of the whole loop body.
        state.SetIterationTime(skin);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["plain_us"] = plainSeconds / frames * 1e6;
    state.counters["skin_us"] = skinSeconds / frames * 1e6;
    state.counters["ratio"] = plainSeconds > 0.0 ? skinSeconds / plainSeconds : 0.0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}

BENCHMARK(SkinningAgainstOneMatrix)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// Every allocation of the program is counted.
void* operator new(const std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for zero bytes, where operator new must return a non-null pointer or
    // throw.
    if (void* const block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* const block) noexcept
{
    std::free(block);
}

void operator delete(void* const block, std::size_t) noexcept
{
    std::free(block);
}

BENCHMARK_MAIN();
