/*
 * Turns rotation matrices into quaternions and blends between two of them. Neither path normalises
 * its result, so a scaled matrix or keys that are not unit length give a quaternion that is not
 * unit length either.
 */
#include "graphics/Quaternion.h"

#include "graphics/Matrix4.h"

namespace {

constexpr float kSlerpEpsilon = 1.1920929e-7f;

}  // namespace

void Quaternion::FromMatrix(const Matrix4& matrix)
{
    const float* const m = matrix.m;
    const float trace = m[0] + m[5] + m[10];
    // For a rotation the trace is 4w² - 1, so a positive one keeps the divisor s above 1.
    // Identity: trace 3, s = 2, w = 1.
    if (trace > 0.0f) {
        float s = FastSqrt(trace + 1.0f);
        w = s / 2.0f;
        s = 0.5f / s;
        x = (m[6] - m[9]) * s;
        y = (m[8] - m[2]) * s;
        z = (m[1] - m[4]) * s;
        return;
    }
    const auto element = [m](const int row, const int column) { return m[row * 4 + column]; };
    int i = 0;
    if (m[5] > m[0]) {
        i = 1;
    }
    // Starting from the largest diagonal element makes the root below as large as possible, so the
    // division by s stays accurate when w is near zero.
    if (m[10] > element(i, i)) {
        i = 2;
    }
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    float axes[3] = {};
    float s = FastSqrt(element(i, i) - (element(j, j) + element(k, k)) + 1.0f);
    axes[i] = s / 2.0f;
    w = 0.0f;
    if (s != 0.0f) {
        s = 0.5f / s;
        w = (element(j, k) - element(k, j)) * s;
        axes[j] = (element(i, j) + element(j, i)) * s;
        axes[k] = (element(i, k) + element(k, i)) * s;
    }
    x = axes[0];
    y = axes[1];
    z = axes[2];
}

Quaternion Quaternion::Slerp(const Quaternion& target, const float t) const
{
    const float cosine = Dot(target);
    // Decided before the sine test: opposite keys (cosine -1, sine 0) choose by t too.
    if (cosine < 0.0f) {
        return MathAbs(t) > 0.5f ? target : *this;
    }
    // The absolute value and FastSqrt's 0 keep the sine finite when rounding puts the cosine above 1.
    const float sine = FastSqrt(MathAbs(1.0f - cosine * cosine));
    // Nearly equal keys would divide by almost zero below; this key is returned for every t, even
    // 1.
    if (sine < kSlerpEpsilon) {
        return *this;
    }
    const float angle = std::atan2(sine, cosine);
    // Keys at right angles with t = 0.5 have sine 1 and get sin(45°), about 0.707, as both
    // weights.
    const float weight = MathSin((1.0f - t) * angle) / sine;
    const float targetWeight = MathSin(t * angle) / sine;
    return {x * weight + target.x * targetWeight, y * weight + target.y * targetWeight,
            z * weight + target.z * targetWeight, w * weight + target.w * targetWeight};
}
