/*
 * Builders for small animations and helpers that pass them through bytes in memory. MakeTrack and
 * RigidBinding fill only the fields given and leave the rest, such as the bind matrix, at their
 * defaults. AnimationBytes writes, ReadAnimationBytes reads and reports success, and RoundTrip
 * joins the two.
 */
#pragma once

#include "graphics/Animation.h"
#include "platform/Text.h"
#include "tests/platform/files/StringStream.h"

#include <string>
#include <vector>

namespace model_test {

// Without a list of its own, a track refers to sub-mesh 0.
inline AnimTrack MakeTrack(const char* const name, const u16 parent, std::vector<AnimKey> keys,
                           std::vector<u16> meshRefs = {0})
{
    AnimTrack track;
    CopyBounded(track.name, name);
    track.parent = parent;
    track.keys = std::move(keys);
    track.meshRefs = std::move(meshRefs);
    return track;
}

inline SkinBinding RigidBinding(const char* const name, const u16 track)
{
    SkinBinding binding;
    CopyBounded(binding.name, name);
    binding.trackIndex = track;
    return binding;
}

inline std::string AnimationBytes(const Animation& animation, const i32 version = 11)
{
    StringStream stream;
    WriteAnimation(stream, animation, version);
    return stream.Text();
}

inline bool ReadAnimationBytes(Animation& animation, const std::string& bytes)
{
    StringStream stream(bytes);
    return animation.Read(stream);
}

// The animation written and read back, as a file would give it.
inline Animation RoundTrip(Animation& source, const i32 version = 11)
{
    Animation read;
    ReadAnimationBytes(read, AnimationBytes(source, version));
    return read;
}

// Half the angle goes into the sine and cosine, as unit quaternions require.
inline Quaternion TurnAboutY(const f32 radians)
{
    return {0.0f, std::sin(radians / 2.0f), 0.0f, std::cos(radians / 2.0f)};
}

}  // namespace model_test
