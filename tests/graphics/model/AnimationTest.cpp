/*
 * Checks reading, evaluation, blending and skinning of animations. Data runs from bytes, written
 * by the engine or put together by hand, through Read into tracks, keys and bindings; Evaluate
 * turns keys into world matrices, and ApplyToMesh moves the vertices of the mesh given to BindMesh
 * until RestoreMesh puts them back. Animations built in memory call Prepare before Evaluate, while
 * those that come from Read are evaluated directly. Evaluate keeps a key cursor between calls and
 * BlendFrom alters keys; ResetKeys undoes both, so the order of calls within a test matters.
 */
#include "graphics/Animation.h"
#include "graphics/Mesh.h"
#include "tests/graphics/model/AnimationFixtures.h"
#include "tests/graphics/model/HandWrittenBytes.h"
#include "tests/graphics/model/ModelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

namespace {

using namespace model_test;

constexpr f32 kPi = std::numbers::pi_v<f32>;

// Matrices act on row vectors, so the translation sits in the fourth row, elements 12 to 14.
Vec3 Translation(const Matrix4& matrix)
{
    return {matrix.m[12], matrix.m[13], matrix.m[14]};
}

// One root track moves from x = 0 to x = 4 in two seconds, so at time t it stands at x = 2t. Many
// expected values below rest on that speed.
Animation Slide()
{
    Animation animation;
    animation.SetLength(2.0f);
    animation.Tracks().push_back(MakeTrack("Root", kNoParent, {{0.0f, {}, {}}, {2.0f, {4.0f, 0.0f, 0.0f}, {}}}));
    animation.Bindings().push_back(RigidBinding("Body", 0));
    return animation;
}

TEST(AnimationReadTest, BothVersionsReadBackTracksKeysAndBindings)
{
    for (const i32 version : {10, 11}) {
        Animation source = Slide();
        // Version 10 has room for a single sub-mesh number per track, so of these two only the 2
        // survives; version 11 keeps the whole list in order.
        source.Tracks()[0].meshRefs = {2, 0};
        // The upper-case name is looked up as "child" further down, which shows that FindTrack
        // ignores case.
        source.Tracks().push_back(MakeTrack("CHILD", 0, {{0.0f, {0.0f, 1.0f, 0.0f}, {}}}, {1}));
        SkinBinding skinned;
        skinned.skinned = 1;
        // Two sets match the two tracks, since weight sets are indexed by track. The first stays
        // empty, which is valid.
        skinned.weightSets.resize(2);
        skinned.weightSets[1].pairs = {{3, 0.5f}, {4, 1.0f}};
        skinned.weightSets[1].offset.SetTranslation({0.0f, -1.0f, 0.0f});
        source.Bindings().push_back(skinned);
        const Animation read = RoundTrip(source, version);
        ASSERT_EQ(read.TrackCount(), 2) << version;
        ASSERT_EQ(read.BindingCount(), 2) << version;
        EXPECT_FLOAT_EQ(read.Length(), 2.0f);
        EXPECT_EQ(read.TrackAt(0).meshRefs, version == 10 ? std::vector<u16>{2} : std::vector<u16>({2, 0}));
        EXPECT_EQ(read.TrackAt(1).parent, 0);
        EXPECT_FLOAT_EQ(read.TrackAt(0).keys[1].position.x, 4.0f);
        EXPECT_EQ(read.FindTrack("child"), &read.TrackAt(1));
        const SkinBinding& weights = read.BindingAt(1);
        ASSERT_EQ(weights.weightSets.size(), 2u);
        EXPECT_EQ(weights.weightSets[1].pairs[1].vertex, 4);
        EXPECT_FLOAT_EQ(weights.weightSets[1].offset.m[13], -1.0f);
        // The key places the child at y = 1 but its bind matrix was left alone, so a y of 0 proves
        // that reading poses tracks from the bind matrices and not from their first keys.
        EXPECT_FLOAT_EQ(read.TrackAt(1).worldMatrix.m[13], 0.0f) << "the rest pose is the bind chain";
    }
}

// Bytes laid out by hand catch a mistake that writer and reader share, which a round trip would
// hide.
TEST(AnimationReadTest, AVersionTenFileWrittenByHandReadsFieldByField)
{
    HandWrittenBytes file;
    // The head is the five magic characters, the binding count, the track count and the length in
    // seconds.
    file.Chars("KSA10").U32(1).U32(2).F32({2.5f});
    // A binding holds its name, track index, weight set count, skinned flag and three scales.
    file.Name("Body").U16(1).U16(0).U8(0).F32({2, 1, 1});
    // In version 10 the sub-mesh number comes straight after the name, followed by the parent, the
    // bind matrix and the key count.
    file.Name("Root").U16(3).U16(kNoParent).Translation(0, 0, 0).U32(2);
    // A key is eight floats: time, position x y z, then rotation x y z w. The second one, at 2.5
    // seconds, has the rotation (0, 0.6, 0, 0.8), which is already of unit length.
    file.F32({0, 0, 0, 0, 0, 0, 0, 1}).F32({2.5f, 4, 0, 0, 0, 0.6f, 0, 0.8f});
    file.Name("Arm").U16(0).U16(0).Translation(0, 3, 0).U32(0);
    Animation read;
    ASSERT_TRUE(ReadAnimationBytes(read, file.Text()));
    EXPECT_FLOAT_EQ(read.Length(), 2.5f);
    ASSERT_EQ(read.BindingCount(), 1);
    const SkinBinding& body = read.BindingAt(0);
    EXPECT_STREQ(body.name, "Body");
    EXPECT_EQ(body.trackIndex, 1);
    EXPECT_EQ(body.skinned, 0);
    EXPECT_FLOAT_EQ(body.scale[0], 2.0f);
    ASSERT_EQ(read.TrackCount(), 2);
    const AnimTrack& root = read.TrackAt(0);
    EXPECT_STREQ(root.name, "Root");
    EXPECT_EQ(root.meshRefs, std::vector<u16>{3});
    EXPECT_EQ(root.parent, kNoParent);
    ASSERT_EQ(root.keys.size(), 2u);
    EXPECT_FLOAT_EQ(root.keys[1].time, 2.5f);
    EXPECT_FLOAT_EQ(root.keys[1].position.x, 4.0f);
    EXPECT_FLOAT_EQ(root.keys[1].rotation.y, 0.6f);
    EXPECT_FLOAT_EQ(root.keys[1].rotation.w, 0.8f);
    const AnimTrack& arm = read.TrackAt(1);
    EXPECT_EQ(arm.parent, 0);
    EXPECT_FLOAT_EQ(arm.bind.m[13], 3.0f);
    ASSERT_EQ(arm.keys.size(), 2u) << "a track without keys holds its bind pose twice";
    EXPECT_FLOAT_EQ(arm.keys[1].position.y, 3.0f);
    EXPECT_FLOAT_EQ(arm.worldMatrix.m[13], 3.0f);
}

TEST(AnimationReadTest, AVersionElevenFileWrittenByHandReadsWeightsAndSubMeshLists)
{
    HandWrittenBytes file;
    file.Chars("KSA11").U32(1).U32(2).F32({1.0f});
    file.Name("Skin").U16(0).U16(2).U8(1).F32({1, 1, 1});
    // Weight sets follow the binding in track order: a pair count, the offset matrix, then vertex
    // number and weight interleaved pair by pair.
    file.U16(1).Translation(0, -1, 0).U16(3).F32({0.5f});
    file.U16(2).Translation(0, 0, 0).U16(0).F32({1.0f}).U16(7).F32({0.25f});
    // In version 11 the first number after the name is how many sub-meshes the track refers to.
    // The numbers themselves, here 1 and 0, come only after the key count and ahead of the keys.
    file.Name("Root").U16(2).U16(kNoParent).Translation(1, 2, 3).U32(1).U16(1).U16(0);
    file.F32({0.5f, 1, 2, 3, 0, 0, 0, 1});
    file.Name("Tip").U16(0).U16(0).Translation(0, 1, 0).U32(0);
    Animation read;
    ASSERT_TRUE(ReadAnimationBytes(read, file.Text()));
    ASSERT_EQ(read.BindingCount(), 1);
    const SkinBinding& skin = read.BindingAt(0);
    EXPECT_EQ(skin.skinned, 1);
    ASSERT_EQ(skin.weightSets.size(), 2u);
    ASSERT_EQ(skin.weightSets[0].pairs.size(), 1u);
    EXPECT_EQ(skin.weightSets[0].pairs[0].vertex, 3);
    EXPECT_FLOAT_EQ(skin.weightSets[0].pairs[0].weight, 0.5f);
    EXPECT_FLOAT_EQ(skin.weightSets[0].offset.m[13], -1.0f);
    ASSERT_EQ(skin.weightSets[1].pairs.size(), 2u);
    EXPECT_EQ(skin.weightSets[1].pairs[1].vertex, 7);
    EXPECT_FLOAT_EQ(skin.weightSets[1].pairs[1].weight, 0.25f);
    ASSERT_EQ(read.TrackCount(), 2) << "one weight set per track";
    const AnimTrack& root = read.TrackAt(0);
    EXPECT_EQ(root.meshRefs, (std::vector<u16>{1, 0}));
    EXPECT_TRUE(read.TrackAt(1).meshRefs.empty());
    // The tip's bind moves y by 1 and the root rests at y = 2, giving 3; x = 1 is inherited from
    // the root alone.
    EXPECT_FLOAT_EQ(read.TrackAt(1).worldMatrix.m[13], 3.0f) << "its bind after its parent's rest pose";
    EXPECT_FLOAT_EQ(read.TrackAt(1).worldMatrix.m[12], 1.0f);
    ASSERT_EQ(root.keys.size(), 1u);
    EXPECT_FLOAT_EQ(root.keys[0].time, 0.5f);
    EXPECT_EQ(root.keys[0].position, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(root.worldMatrix.m[12], 1.0f);
}

// The bind matrix has to survive conversion into position and quaternion keys and back into a
// matrix, hence the tolerance. A quarter turn about Y swaps the x and z axes, so a wrong sign or a
// transposed rotation would show.
TEST(AnimationReadTest, ATrackWithoutKeysHoldsItsBindPose)
{
    Animation source = Slide();
    AnimTrack still = MakeTrack("Still", kNoParent, {});
    still.bind.SetRotationXYZ({0.0f, kPi / 2.0f, 0.0f});
    still.bind.SetTranslation({1.0f, 2.0f, 3.0f});
    source.Tracks().push_back(still);
    Animation read = RoundTrip(source);
    ASSERT_EQ(read.TrackAt(1).keys.size(), 2u);
    read.Evaluate(1.5f);
    const Matrix4& world = read.TrackAt(1).worldMatrix;
    for (i32 i = 0; i < 16; ++i) {
        EXPECT_NEAR(world.m[i], still.bind.m[i], 1e-5f) << i;
    }
}

// The bytes come from a function so that they are built when the case runs, not while tests are
// being registered. The text in what becomes the test's name suffix, so it must be unique and hold
// only letters, digits and underscores.
struct BadAnimationCase {
    const char* what;
    std::function<std::string()> bytes;
};

class AnimationRefusedTest : public testing::TestWithParam<BadAnimationCase> {};

// A good animation is loaded first, then the bad bytes are read into the same object. Reading must
// therefore not touch the existing tracks before the input has proved valid.
TEST_P(AnimationRefusedTest, IsRefusedAndLeavesTheAnimationAsItWas)
{
    Animation animation;
    Animation source = Slide();
    ASSERT_TRUE(ReadAnimationBytes(animation, AnimationBytes(source)));
    EXPECT_FALSE(ReadAnimationBytes(animation, GetParam().bytes()));
    EXPECT_EQ(animation.TrackCount(), 1);
    EXPECT_STREQ(animation.TrackAt(0).name, "Root");
}

// Starts from a valid animation so that the change made by the caller is the only reason for a
// refusal. It depends on the writer storing bad indices as they are.
std::string Mutated(const std::function<void(Animation&)>& change)
{
    Animation animation = Slide();
    change(animation);
    return AnimationBytes(animation);
}

// Overwrites four bytes in the host's byte order, which agrees with the file on a little-endian
// machine. The length stays the same, so counts can be falsified without truncating the data.
std::string WithU32At(std::string bytes, const std::size_t offset, const u32 value)
{
    bytes.replace(offset, 4, std::string(reinterpret_cast<const char*>(&value), 4));
    return bytes;
}

// The count offsets follow from the head: five magic bytes put the binding count at 5 and the
// track count at 9, with the length at 13 and the first binding at 17. In the last case 0x08000000
// keys of 32 bytes come to 2^32 bytes, a size that wraps to 0 in 32-bit arithmetic and would slip
// past a check done there.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationRefusedTest,
    testing::Values(
        BadAnimationCase{"WrongMagic", [] { return "KSA12" + Mutated([](Animation&) {}).substr(5); }},
        BadAnimationCase{"Truncated", [] {
                             // Losing one byte leaves every count intact and cuts into the last
                             // key.
                             const std::string bytes = Mutated([](Animation&) {});
                             return bytes.substr(0, bytes.size() - 1);
                         }},
        BadAnimationCase{"HugeBindingCount", [] { return WithU32At(Mutated([](Animation&) {}), 5, 0xffffffffu); }},
        BadAnimationCase{"HugeTrackCount", [] { return WithU32At(Mutated([](Animation&) {}), 9, 0x00ffffffu); }},
        BadAnimationCase{"RigidTrackPastTheTracks",
                         [] { return Mutated([](Animation& a) { a.Bindings()[0].trackIndex = 1; }); }},
        BadAnimationCase{"ParentPastTheTracks",
                         [] { return Mutated([](Animation& a) { a.Tracks()[0].parent = 7; }); }},
        BadAnimationCase{"MoreWeightSetsThanTracks", [] {
                             return Mutated([](Animation& a) {
                                 a.Bindings()[0].skinned = 1;
                                 // Two sets against one track: the second would have no world
                                 // matrix to use.
                                 a.Bindings()[0].weightSets.resize(2);
                             });
                         }},
        BadAnimationCase{"HugeKeyCount", [] {
                             // Key count of the only track: after the 17-byte head, the binding
                             // (2 + 4 name bytes, 17) and the track's name (2 + 4) and 68 head bytes.
                             return WithU32At(Mutated([](Animation&) {}), 17 + 23 + 6 + 68, 0x08000000u);
                         }}),
    [](const testing::TestParamInfo<BadAnimationCase>& info) { return std::string(info.param.what); });

// At 0.5 seconds the slide stands at x = 1. Time 3 lies past the last key, so the cursor reaches
// the end and the later call with 1 still gives x = 4. Only ResetKeys rewinds it, after which time
// 1 gives x = 2.
TEST(AnimationEvaluateTest, KeysAreInterpolatedAndTheCursorOnlyMovesForward)
{
    Animation animation = Slide();
    animation.Prepare();
    animation.Evaluate(0.5f);
    EXPECT_NEAR(Translation(animation.TrackAt(0).worldMatrix).x, 1.0f, 1e-6f);
    animation.Evaluate(3.0f);
    animation.Evaluate(1.0f);
    EXPECT_NEAR(Translation(animation.TrackAt(0).worldMatrix).x, 4.0f, 1e-6f);
    animation.Evaluate(0.0f);
    EXPECT_NEAR(Translation(animation.TrackAt(0).worldMatrix).x, 4.0f, 1e-6f) << "t = 0 changes no track";
    animation.ResetKeys();
    animation.Evaluate(1.0f);
    EXPECT_NEAR(Translation(animation.TrackAt(0).worldMatrix).x, 2.0f, 1e-6f);
}

// One second is halfway between the keys, so a quarter turn becomes 45 degrees and the x axis ends
// with x and z both 0.7071 in size. The absolute value leaves the direction of the turn open.
TEST(AnimationEvaluateTest, RotationsAreSlerpedBetweenKeys)
{
    Animation animation = Slide();
    animation.Tracks()[0].keys = {{0.0f, {}, TurnAboutY(0.0f)}, {2.0f, {}, TurnAboutY(kPi / 2.0f)}};
    animation.Prepare();
    animation.Evaluate(1.0f);
    const Vec3 turned = animation.TrackAt(0).worldMatrix.TransformNormal({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(turned.x, std::cos(kPi / 4.0f), 1e-5f);
    EXPECT_NEAR(std::abs(turned.z), std::sin(kPi / 4.0f), 1e-5f);
}

// Parent order in the file must not delay a child by a frame, and a cycle must not compound.
TEST(AnimationEvaluateTest, AParentAfterItsChildIsPosedFirstAndCyclesAreBroken)
{
    Animation childFirst;
    childFirst.SetLength(2.0f);
    // Track 0 names track 1 as its parent. At one second the parent is at x = 2, and the child
    // must already show that x along with its own y = 1 after a single Evaluate.
    childFirst.Tracks().push_back(MakeTrack("Child", 1, {{0.0f, {0.0f, 1.0f, 0.0f}, {}}}));
    childFirst.Tracks().push_back(MakeTrack("Parent", kNoParent, {{0.0f, {}, {}}, {2.0f, {4.0f, 0.0f, 0.0f}, {}}}));
    Animation read = RoundTrip(childFirst);
    ASSERT_EQ(read.TrackCount(), 2);
    read.Evaluate(1.0f);
    EXPECT_NEAR(Translation(read.TrackAt(0).worldMatrix).x, 2.0f, 1e-6f);
    EXPECT_NEAR(Translation(read.TrackAt(0).worldMatrix).y, 1.0f, 1e-6f);

    // Tracks 0 and 1 name each other and track 2 names itself, with a step of 1 in x for each. A
    // broken cycle adds up at most two steps, so x stays within 2, whereas feeding last frame's
    // matrix back in would make it grow over the 100 frames.
    Animation cycle;
    cycle.SetLength(1.0f);
    cycle.Tracks().push_back(MakeTrack("A", 1, {{0.0f, {1.0f, 0.0f, 0.0f}, {}}}));
    cycle.Tracks().push_back(MakeTrack("B", 0, {{0.0f, {1.0f, 0.0f, 0.0f}, {}}}));
    cycle.Tracks().push_back(MakeTrack("Self", 2, {{0.0f, {1.0f, 0.0f, 0.0f}, {}}}));
    Animation looped = RoundTrip(cycle);
    ASSERT_EQ(looped.TrackCount(), 3);
    for (i32 frame = 0; frame < 100; ++frame) {
        looped.Evaluate(0.5f);
    }
    for (i32 i = 0; i < 3; ++i) {
        EXPECT_LE(Translation(looped.TrackAt(i).worldMatrix).x, 2.0f) << i;
    }
}

// The old pose's share falls in a straight line from 1 at time 0 to nothing at one second. With
// the old track at x = 8 and the new keys at 0, the keys become 8 at time 0, 4 at 0.5, and 0 from
// 1 onward.
TEST(AnimationBlendTest, TheFirstSecondIsPulledTowardTheOldPoseOnceUntilReset)
{
    Animation old = Slide();
    old.Tracks()[0].keys = {{0.0f, {8.0f, 0.0f, 0.0f}, {}}, {2.0f, {8.0f, 0.0f, 0.0f}, {}}};
    old.Prepare();
    old.Evaluate(1.0f);
    Animation next = Slide();
    // Differs from the old track's "Root" only in case, so the blend takes effect only if tracks
    // are paired by name without regard to case.
    CopyBounded(next.Tracks()[0].name, "ROOT");
    next.Tracks()[0].keys = {{0.0f, {0.0f, 0.0f, 0.0f}, {}},
                             {0.5f, {0.0f, 0.0f, 0.0f}, {}},
                             {1.0f, {0.0f, 0.0f, 0.0f}, {}},
                             {2.0f, {0.0f, 0.0f, 0.0f}, {}}};
    next.Prepare();
    next.BlendFrom(old);
    EXPECT_TRUE(next.KeysBlended());
    const std::vector<AnimKey>& keys = next.TrackAt(0).keys;
    EXPECT_FLOAT_EQ(keys[0].position.x, 8.0f);
    EXPECT_FLOAT_EQ(keys[1].position.x, 4.0f);
    EXPECT_FLOAT_EQ(keys[2].position.x, 0.0f);
    EXPECT_FLOAT_EQ(keys[3].position.x, 0.0f);
    next.ResetKeys();
    EXPECT_FALSE(next.KeysBlended());
    EXPECT_FLOAT_EQ(next.TrackAt(0).keys[0].position.x, 0.0f);
}

// Double-precision skinning of one vertex: the sum over tracks of w * (p x offset x world).
struct ReferencePoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Multiplies a row vector by a, then by b. A point also picks up the translation row of both
// matrices and a direction does not. The fourth column is ignored, so both matrices must be
// affine.
ReferencePoint ReferenceTransform(const ReferencePoint& p, const Matrix4& a, const Matrix4& b, const bool point)
{
    double once[3] = {};
    double twice[3] = {};
    const double in[3] = {p.x, p.y, p.z};
    for (int c = 0; c < 3; ++c) {
        once[c] = point ? a.m[12 + c] : 0.0;
        for (int r = 0; r < 3; ++r) {
            once[c] += in[r] * a.m[r * 4 + c];
        }
    }
    for (int c = 0; c < 3; ++c) {
        twice[c] = point ? b.m[12 + c] : 0.0;
        for (int r = 0; r < 3; ++r) {
            twice[c] += once[r] * b.m[r * 4 + c];
        }
    }
    return {twice[0], twice[1], twice[2]};
}

TEST(AnimationSkinTest, SkinnedVerticesMatchADoublePrecisionReference)
{
    // The fixed seed keeps runs repeatable. The exact values can differ between standard
    // libraries, which does no harm because the expected result is computed from the same data.
    std::mt19937 random(22);
    std::uniform_real_distribution<f32> unit(-1.0f, 1.0f);
    constexpr u32 kVertices = 40;
    constexpr i32 kTracks = 4;
    Mesh mesh;
    SetMaterialNames(mesh, {"M"});
    SubMesh subMesh = MakeSubMesh("Skin", kVertices, {0, 1, 2}, {{0, 0, 3}});
    for (MeshVertex& vertex : subMesh.vertices) {
        vertex.SetPosition({unit(random) * 3.0f, unit(random) * 3.0f, unit(random) * 3.0f});
        // Adding 2 keeps z at 1 or more, so the vector being normalized cannot have zero length.
        vertex.SetNormal(Vec3(unit(random), unit(random), unit(random) + 2.0f).Normalized());
    }
    mesh.SubMeshes().push_back(subMesh);
    Animation animation;
    animation.SetLength(1.0f);
    for (i32 t = 0; t < kTracks; ++t) {
        // A w of 2 keeps the quaternion away from zero and limits the turn to about 82 degrees, so
        // the slerp from the identity stays far from the case of opposite keys.
        const Quaternion turn = Quaternion(unit(random), unit(random), unit(random), 2.0f).Normalized();
        // The tracks form a chain in which each one after the first hangs from the one before, so
        // an error in a parent's matrix carries on to the later tracks.
        animation.Tracks().push_back(MakeTrack(std::string("T").append(std::to_string(t)).c_str(), t == 0 ? kNoParent : u16(t - 1),
                                               {{0.0f, {}, {}}, {1.0f, {unit(random), unit(random), 0.0f}, turn}}));
    }
    SkinBinding binding;
    binding.skinned = 1;
    binding.weightSets.resize(kTracks);
    // Vertex 0 is named by no set; vertex 1 takes 0.25 and 0.75 on two tracks.
    for (u32 v = 1; v < kVertices; ++v) {
        // Two neighbouring tracks share a vertex, wrapping at the end: vertex 5 goes to tracks 1
        // and 2, vertex 7 to tracks 3 and 0.
        const i32 first = static_cast<i32>(v % kTracks);
        const i32 second = (first + 1) % kTracks;
        const f32 share = v == 1 ? 0.25f : (unit(random) + 1.0f) / 2.0f;
        binding.weightSets[first].pairs.push_back({static_cast<u16>(v), share});
        // The two weights add up to 1, which makes the skinned position a true average of the two
        // transformed ones.
        binding.weightSets[second].pairs.push_back({static_cast<u16>(v), 1.0f - share});
    }
    for (SkinWeights& set : binding.weightSets) {
        set.offset.SetRotationXYZ({unit(random), unit(random), unit(random)});
        set.offset.SetTranslation({unit(random), unit(random), unit(random)});
        // Vertex 45 does not exist in a sub-mesh of 40. Skinning must pass over such a pair, and
        // the reference loop below does the same.
        set.pairs.push_back({static_cast<u16>(kVertices + 5), 1.0f});
    }
    animation.Bindings().push_back(binding);
    Animation read = RoundTrip(animation);
    // A mesh has to be bound and the pose evaluated before ApplyToMesh has anything to combine.
    read.BindMesh(&mesh);
    read.Evaluate(0.6f);
    read.ApplyToMesh();

    std::vector<ReferencePoint> expected(kVertices);
    std::vector<ReferencePoint> expectedNormal(kVertices);
    for (i32 j = 0; j < kTracks; ++j) {
        // Weights, offsets and world matrices are taken from the animation that was read back, so
        // the reference sees the same floats as the skinning and only the arithmetic is compared.
        const SkinWeights& set = read.BindingAt(0).weightSets[static_cast<std::size_t>(j)];
        const Matrix4& world = read.TrackAt(j).worldMatrix;
        for (const VertexWeight& pair : set.pairs) {
            if (pair.vertex >= kVertices) {
                continue;
            }
            // The local sub-mesh still holds the rest pose, because push_back put a copy into the
            // mesh and only that copy was skinned.
            const MeshVertex& rest = subMesh.vertices[pair.vertex];
            const ReferencePoint p = ReferenceTransform({rest.x, rest.y, rest.z}, set.offset, world, true);
            const ReferencePoint n = ReferenceTransform({rest.nx, rest.ny, rest.nz}, set.offset, world, false);
            expected[pair.vertex].x += pair.weight * p.x;
            expected[pair.vertex].y += pair.weight * p.y;
            expected[pair.vertex].z += pair.weight * p.z;
            expectedNormal[pair.vertex].x += pair.weight * n.x;
            expectedNormal[pair.vertex].y += pair.weight * n.y;
            expectedNormal[pair.vertex].z += pair.weight * n.z;
        }
    }
    const std::vector<MeshVertex>& skinned = mesh.SubMeshAt(0).vertices;
    EXPECT_EQ(skinned[0].Position(), subMesh.vertices[0].Position()) << "an unnamed vertex stays where it was";
    EXPECT_NEAR(skinned[0].Normal().Dot(skinned[0].Normal()), 1.0f, 1e-5f);
    for (u32 v = 1; v < kVertices; ++v) {
        EXPECT_NEAR(skinned[v].x, expected[v].x, 1e-4) << v;
        EXPECT_NEAR(skinned[v].y, expected[v].y, 1e-4) << v;
        EXPECT_NEAR(skinned[v].z, expected[v].z, 1e-4) << v;
        const ReferencePoint& n = expectedNormal[v];
        // A weighted sum of unit normals is generally shorter than 1, so the reference is
        // normalized before comparing. Checking x, y and unit length then settles z except for its
        // sign.
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        EXPECT_NEAR(skinned[v].nx, n.x / length, 1e-4) << v;
        EXPECT_NEAR(skinned[v].ny, n.y / length, 1e-4) << v;
        EXPECT_NEAR(std::sqrt(skinned[v].Normal().Dot(skinned[v].Normal())), 1.0f, 1e-5f) << v;
    }
    read.RestoreMesh();
    EXPECT_EQ(mesh.SubMeshAt(0).vertices[5].Position(), subMesh.vertices[5].Position());
}

TEST(AnimationSkinTest, RigidSubMeshesFollowTheirTrackAndScalesApply)
{
    Mesh mesh;
    SetMaterialNames(mesh, {"M"});
    mesh.SubMeshes().push_back(MakeSubMesh("Body", 3, {0, 1, 2}, {{0, 0, 3}}));
    mesh.SubMeshes().push_back(MakeSubMesh("Spare", 3, {0, 1, 2}, {{0, 0, 3}}));
    Animation animation = Slide();
    animation.Bindings()[0].scale[0] = 2.0f;
    Animation read = RoundTrip(animation);
    read.SetScale({1.0f, 3.0f, 1.0f});
    read.BindMesh(&mesh);
    read.Evaluate(1.0f);
    read.ApplyToMesh();
    const MeshVertex& moved = mesh.SubMeshAt(0).vertices[2];
    // The rest x of 2 is doubled by the binding's scale and then moved by the track's 2 at one
    // second, giving 6. Scaling after the move would give 8.
    EXPECT_FLOAT_EQ(moved.x, 2.0f * 2.0f + 2.0f);
    // The scale of 3 along y must not leave the normal longer than 1.
    EXPECT_FLOAT_EQ(moved.ny, 1.0f);
    EXPECT_FLOAT_EQ(mesh.SubMeshAt(1).vertices[2].x, 2.0f) << "a sub-mesh without a binding keeps its vertices";
    read.RestoreMesh();
    EXPECT_FLOAT_EQ(mesh.SubMeshAt(0).vertices[2].x, 2.0f);
}

}  // namespace
