/*
 * Pins down the conventions of Matrix4 and the projection and mirror builders by comparing them
 * with hand-written matrices and traced points. Vectors are rows multiplied from the left, so
 * translation sits in elements 12 to 14 and the fourth column (3, 7, 11, 15) produces w. The
 * helpers build reference rotations independently of the setters under test, and a default Matrix4
 * serves as the identity. Exact equality is used where a matrix must come back untouched,
 * tolerances where rounding is expected.
 */
#include "graphics/Matrix4.h"

#include "graphics/Plane3D.h"
#include "graphics/Quaternion.h"
#include "tests/graphics/math/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Takes the elements in storage order, four to a row: the first three rows are the images of x, y
// and z, and the last is the translation.
Matrix4 FromRows(const float (&values)[16])
{
    Matrix4 matrix;
    for (int i = 0; i < 16; ++i) {
        matrix.m[i] = values[i];
    }
    return matrix;
}

// The rotations about one axis for row vectors: x turns towards y about z, y towards z about x.
Matrix4 RotationX(const float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return FromRows({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
}

Matrix4 RotationY(const float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Here z turns towards x, and x towards -z: at a quarter turn (1, 0, 0) becomes (0, 0, -1).
    return FromRows({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}

Matrix4 RotationZ(const float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return FromRows({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

Matrix4 Placement(const Vec3& angles, const Vec3& translation)
{
    Matrix4 matrix;
    // The rotation must be set first, because SetRotationXYZ also clears the translation; in the
    // other order the placement would stay at the origin.
    matrix.SetRotationXYZ(angles);
    matrix.SetTranslation(translation);
    return matrix;
}

// The axis may have any nonzero length. The half angle goes into both parts, so a half turn about
// x gives (1, 0, 0, 0) up to rounding.
Quaternion AxisAngleQuaternion(const Vec3& axis, const float angle)
{
    const Vec3 n = axis.Normalized() * std::sin(angle / 2.0f);
    return {n.x, n.y, n.z, std::cos(angle / 2.0f)};
}

TEST(Matrix4, ProductAppliesTheLeftMatrixFirst)
{
    Matrix4 translate;
    translate.SetTranslation(Vec3(1.0f, 0.0f, 0.0f));
    // The origin first moves to (1, 0, 0) and is then turned to (0, 1, 0). With the rotation
    // applied first it would stay at the origin and end at (1, 0, 0).
    const Matrix4 combined = translate * RotationZ(kPi / 2.0f);
    ExpectVecNear(Xyz(combined.Transform(Vec3(0.0f, 0.0f, 0.0f))), Vec3(0.0f, 1.0f, 0.0f));
}

TEST(Matrix4, SetRotationXyzEqualsRxRyRz)
{
    const Vec3 angleSets[] = {
        {0.0f, 0.0f, 0.0f}, {0.7f, 0.0f, 0.0f}, {0.0f, -1.2f, 0.0f}, {0.0f, 0.0f, 2.5f},
        {0.3f, -1.1f, 2.0f}, {-2.9f, 0.4f, -0.8f}, {kPi, kPi / 2.0f, -kPi},
    };
    for (const Vec3& angles : angleSets) {
        Matrix4 rotation;
        // A leftover translation that must be gone afterwards: the setter has to write the whole
        // matrix, not just the rotation part.
        rotation.m[12] = 9.0f;
        rotation.SetRotationXYZ(angles);
        ExpectMatrixNear(rotation, RotationX(angles.x) * RotationY(angles.y) * RotationZ(angles.z));
    }
}

TEST(Matrix4, SetRotationXyzTurnsAboutXThenYThenZ)
{
    Matrix4 rotation;
    rotation.SetRotationXYZ(Vec3(kPi / 2.0f, 0.0f, kPi / 2.0f));
    // y goes to z about x, then z stays about z.
    ExpectVecNear(rotation.TransformNormal(Vec3(0.0f, 1.0f, 0.0f)), Vec3(0.0f, 0.0f, 1.0f));
    // x stays about x, then goes to y about z.
    ExpectVecNear(rotation.TransformNormal(Vec3(1.0f, 0.0f, 0.0f)), Vec3(0.0f, 1.0f, 0.0f));
}

// For the same positive angle about z, SetAxisAngle takes x to -y, while RotationZ and the
// quaternion take x to y. The two setters are therefore not interchangeable unless the angle is
// negated. The axis of length 5 shows that its length does not matter.
TEST(Matrix4, SetAxisAngleTurnsOppositeToTheQuaternionOfTheSameAngle)
{
    Matrix4 aboutZ;
    aboutZ.SetAxisAngle(Vec3(0.0f, 0.0f, 5.0f), kPi / 2.0f);
    ExpectVecNear(aboutZ.TransformNormal(Vec3(1.0f, 0.0f, 0.0f)), Vec3(0.0f, -1.0f, 0.0f));

    const Vec3 axis(1.0f, -2.0f, 0.5f);
    for (const float angle : {0.4f, -1.3f, 2.8f}) {
        Matrix4 fromAxis;
        fromAxis.SetAxisAngle(axis, angle);
        Matrix4 fromQuaternion;
        fromQuaternion.SetQuaternion(AxisAngleQuaternion(axis, -angle));
        ExpectMatrixNear(fromAxis, fromQuaternion);
    }
}

TEST(Matrix4, SetQuaternionAndFromMatrixRoundTrip)
{
    // Positive trace, and each of the three largest-diagonal branches (half turns and near-half turns).
    const Quaternion rotations[] = {
        {0.0f, 0.0f, 0.0f, 1.0f},
        AxisAngleQuaternion(Vec3(0.3f, 1.0f, -0.2f), 1.1f),
        AxisAngleQuaternion(Vec3(1.0f, 0.0f, 0.0f), kPi),
        AxisAngleQuaternion(Vec3(0.0f, 1.0f, 0.0f), kPi),
        AxisAngleQuaternion(Vec3(0.0f, 0.0f, 1.0f), kPi),
        AxisAngleQuaternion(Vec3(1.0f, 0.2f, -0.3f), 3.0f),
        AxisAngleQuaternion(Vec3(-0.1f, 1.0f, 0.4f), -2.9f),
        AxisAngleQuaternion(Vec3(0.2f, 0.3f, -1.0f), 2.7f),
    };
    for (const Quaternion& rotation : rotations) {
        Matrix4 matrix;
        matrix.SetQuaternion(rotation);
        Quaternion recovered;
        recovered.FromMatrix(matrix);
        // FromMatrix may return either q or -q, which are the same rotation. A negative dot
        // product means the opposite sign was chosen, so all four components are flipped before
        // comparing.
        const float sign = recovered.Dot(rotation) < 0.0f ? -1.0f : 1.0f;
        ExpectQuaternionNear(Quaternion(recovered.x * sign, recovered.y * sign, recovered.z * sign,
                                        recovered.w * sign),
                             rotation);
        // The rebuilt matrix needs no sign correction, since both signs of a quaternion give the
        // same matrix.
        Matrix4 rebuilt;
        rebuilt.SetQuaternion(recovered);
        ExpectMatrixNear(rebuilt, matrix);
    }
}

// The result is the camera's placement in the world, not a view matrix: its rows are right, up,
// forward and the eye position. Looking along +z therefore leaves the rotation part as identity.
TEST(Matrix4, SetLookAtPlacesTheCameraAtTheEyeFacingTheTarget)
{
    Matrix4 straight;
    straight.SetLookAt(Vec3(1.0f, 2.0f, 3.0f), Vec3(1.0f, 2.0f, 10.0f));
    ExpectMatrixNear(straight, FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));

    const Vec3 eye(4.0f, 1.0f, -2.0f);
    const Vec3 target(-1.0f, 3.0f, 5.0f);
    Matrix4 oblique;
    oblique.SetLookAt(eye, target);
    const Vec3 right(oblique.m[0], oblique.m[1], oblique.m[2]);
    const Vec3 up(oblique.m[4], oblique.m[5], oblique.m[6]);
    // A right vector without a y part means the camera does not roll, however it is pitched.
    EXPECT_NEAR(right.y, 0.0f, 1e-6f);
    EXPECT_NEAR(right.Dot(up), 0.0f, 1e-6f);
    // The inverse takes world points into camera space, where the target must lie straight ahead
    // on +z. The offset is (-5, 2, 7), so the distance is the root of 78, about 8.83.
    const float distance = std::sqrt((target - eye).Dot(target - eye));
    ExpectVecNear(Xyz(oblique.Inverse().Transform(target)), Vec3(0.0f, 0.0f, distance), 1e-4f);
}

// Inverse handles only matrices whose fourth column is 0, 0, 0, 1 within a tolerance. Otherwise it
// hands back the input and gives no other sign of failure, so callers must not take the result for
// an inverse.
TEST(Matrix4, InverseOfAMatrixThatIsNotAffineIsTheMatrixUnchanged)
{
    const int elements[] = {15, 3, 7, 11};
    for (const int element : elements) {
        Matrix4 matrix = Placement(Vec3(0.2f, 0.4f, 0.6f), Vec3(1.0f, 2.0f, 3.0f));
        // Element 15 is normally 1 and the other three 0, so each pass breaks the affine form in
        // exactly one place.
        matrix.m[element] = element == 15 ? 2.0f : 0.5f;
        EXPECT_EQ(matrix.Inverse(), matrix) << "element " << element;
    }
}

TEST(Matrix4, InverseOfASingularMatrixIsTheMatrixUnchanged)
{
    Matrix4 flattened;
    // Zeroing the y scale makes the determinant 0 while the fourth column stays affine, so this
    // reaches the singular case rather than the one above.
    flattened.m[5] = 0.0f;
    flattened.SetTranslation(Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(flattened.Inverse(), flattened);
}

TEST(Matrix4, InverseTimesTheMatrixIsIdentity)
{
    Matrix4 scaledPlacement = Placement(Vec3(-0.5f, 0.9f, 0.1f), Vec3(-4.0f, 0.5f, 2.0f));
    // Scales the three axis rows and leaves the translation row alone. Elements 3, 7 and 11 are 0,
    // so the matrix stays affine, but transposing its rotation part would no longer invert it.
    for (int i = 0; i < 12; ++i) {
        scaledPlacement.m[i] *= 2.5f;
    }
    // Within the tolerance the matrix counts as affine and its inverse ends in 1.
    Matrix4 nearlyAffine = Placement(Vec3(1.0f, 1.0f, 1.0f), Vec3(7.0f, 8.0f, 9.0f));
    nearlyAffine.m[15] = 1.0005f;
    const Matrix4 matrices[] = {
        Placement(Vec3(0.3f, -1.1f, 2.0f), Vec3(5.0f, -3.0f, 7.0f)),
        Placement(Vec3(2.0f, 0.0f, -2.5f), Vec3(100.0f, 0.0f, -50.0f)),
        scaledPlacement,
        nearlyAffine,
    };
    for (const Matrix4& matrix : matrices) {
        const Matrix4 inverse = matrix.Inverse();
        // The wide tolerance is needed for nearlyAffine: its inverse ends in exactly 1, so the
        // product keeps 1.0005 in the last element.
        ExpectMatrixNear(inverse * matrix, Matrix4(), 1e-3f);
        EXPECT_EQ(inverse.m[15], 1.0f);
        Matrix4 inverted = matrix;
        inverted.Invert();
        EXPECT_EQ(inverted, inverse);
    }
}

TEST(Matrix4, TransformAddsTheTranslationAndTransformNormalDoesNot)
{
    // The quarter turn takes (1, 2, 3) to (-2, 1, 3), and adding the translation gives (8, 21,
    // 33). Directions must stop at the first result.
    Matrix4 matrix = Placement(Vec3(0.0f, 0.0f, kPi / 2.0f), Vec3(10.0f, 20.0f, 30.0f));
    const Vec4 point = matrix.Transform(Vec3(1.0f, 2.0f, 3.0f));
    ExpectVecNear(Xyz(point), Vec3(8.0f, 21.0f, 33.0f));
    EXPECT_EQ(point.w, 1.0f);
    ExpectVecNear(matrix.TransformNormal(Vec3(1.0f, 2.0f, 3.0f)), Vec3(-2.0f, 1.0f, 3.0f));

    // With a fourth column that is not affine, w has to be computed: 1 * 0.5 + 2 * 0.25 + 3 * 2 +
    // 3 = 10.
    matrix.m[3] = 0.5f;
    matrix.m[7] = 0.25f;
    matrix.m[11] = 2.0f;
    matrix.m[15] = 3.0f;
    EXPECT_FLOAT_EQ(matrix.Transform(Vec3(1.0f, 2.0f, 3.0f)).w, 0.5f + 0.5f + 6.0f + 3.0f);
}

TEST(MatrixPerspective, PutsTheScalesAndDepthTermsInTheirElements)
{
    Matrix4 projection;
    // The y scale is 1 / tan(pi / 4) = 1, and the x scale divides it by the aspect ratio, giving
    // 0.75.
    MatrixPerspective(projection, kPi / 2.0f, 4.0f / 3.0f, 0.5f, 100.0f);
    Matrix4 expected = FromRows({0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100.5f / 99.5f, 100.0f / 99.5f,
                                 0, 0, -1, 0});
    ExpectMatrixNear(projection, expected, 1e-6f);

    // On the view axis only the depth terms act: w is about 2.01 and z about 2.02 - 1 = 1.02,
    // before any division by w.
    const Vec4 clip = projection.Transform(Vec3(0.0f, 0.0f, 2.0f));
    EXPECT_FLOAT_EQ(clip.w, 2.0f * 100.0f / 99.5f);
    EXPECT_FLOAT_EQ(clip.z, 2.0f * 100.5f / 99.5f - 1.0f);
}

TEST(MatrixOrthoOffCenter, MapsTheScreenWithYRunningDown)
{
    Matrix4 projection;
    MatrixOrthoOffCenter(projection, 0.0f, 0.0f, 800.0f, 600.0f, -1.0f, 1.0f);
    // The scales are only about 0.003, so the default tolerance would let through errors of
    // several tenths of a percent. The offsets -1 and 1 put pixel (0, 0) at the top left and (800,
    // 600) at the bottom right.
    ExpectMatrixNear(projection, FromRows({2.0f / 800.0f, 0, 0, 0, 0, -2.0f / 600.0f, 0, 0, 0, 0, 1, 0,
                                           -1, 1, 0, 1}),
                     1e-7f);
    ExpectVecNear(Xyz(projection.Transform(Vec3(0.0f, 0.0f, 0.5f))), Vec3(-1.0f, 1.0f, 0.5f));
    ExpectVecNear(Xyz(projection.Transform(Vec3(800.0f, 600.0f, 0.0f))), Vec3(1.0f, -1.0f, 0.0f));
}

TEST(MatrixReflect, MirrorsPointsAboutThePlane)
{
    // Keeps the slanted plane's normal at unit length, as the mirrored distances assume.
    const float inverseRoot3 = 1.0f / std::sqrt(3.0f);
    struct Case {
        Plane3D plane;
        Vec3 point;
        Vec3 mirrored;
    };
    // A point moves by twice its signed distance against the normal. The plane z = 5 sends the
    // origin to z = 10, a point on x = -2 stays put, and x + y + z = 3 sends the origin to (2, 2,
    // 2).
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}, {1.0f, -2.0f, 3.0f}},
        {{0.0f, 0.0f, 1.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}},
        {{1.0f, 0.0f, 0.0f, 2.0f}, {-2.0f, 4.0f, 4.0f}, {-2.0f, 4.0f, 4.0f}},
        {{inverseRoot3, inverseRoot3, inverseRoot3, -inverseRoot3 * 3.0f},
         {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}},
    };
    for (const Case& testCase : cases) {
        Matrix4 mirror;
        MatrixReflect(mirror, testCase.plane);
        const Vec4 mirrored = mirror.Transform(testCase.point);
        ExpectVecNear(Xyz(mirrored), testCase.mirrored);
        EXPECT_EQ(mirrored.w, 1.0f);
        // Mirroring twice must restore every point, which also covers points not listed in the
        // cases.
        ExpectMatrixNear(mirror * mirror, Matrix4());
    }
}

}  // namespace
