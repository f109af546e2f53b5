#pragma once

#include "graphics/Matrix4.h"
#include "graphics/OwnedTexture.h"
#include "graphics/Plane3D.h"
#include "scene/SceneEffect.h"

class Camera;
class Model;

// A flat quadrilateral that shows the player's figure: a scene object placed where the viewer
// stands, drawn from a camera across the mirror into a capture that is laid over the corners.
// This one picks the capture camera by the viewer's distance every frame.
class MirrorEffect : public SceneEffect {
public:
    static constexpr i32 kCaptureSize = 512;

    struct Corner {
        Vec3 position;
        f32 u = 0.0f;
        f32 v = 0.0f;
    };

    MirrorEffect() = default;

    void Load(const Vec3 (&corners)[4], Model* figure, f32 eye);

    void Draw() override;
    void SetCamera(Camera* newCamera) override { camera = newCamera; }
    void Animate() override {}
    // Places the figure and draws it into the capture.
    void PrepareRender(Camera* camera) override;

    bool FigureVisible() const { return visible != 0; }
    const Matrix4& CaptureView() const { return captureView; }
    const Matrix4& CaptureProjection() const { return captureProjection; }
    // The capture camera's eye point, the inverse of the capture view's translation.
    Vec3 CaptureEye() const;
    f32 FieldOfView() const { return fieldOfView; }
    const Vec3& Centre() const { return centre; }
    const Plane3D& MirrorPlane() const { return plane; }

protected:
    // Sets the capture view and projection for the viewer and the figure's place.
    virtual void ComputeCaptureCamera(const Camera& viewer, const Vec3& figurePlace);
    // View from eye toward the centre, and the projection that just holds the mirror.
    void AimCapture(const Vec3& eye);

private:
    void PlaceFigure(const Camera& viewer, Vec3& figurePlace) const;
    void Capture();

    Corner corners[4];
    Vec3 centre;
    f32 radius = 0.0f;
    Plane3D plane;
    Camera* camera = nullptr;
    Model* figure = nullptr;
    f32 eye = 0.0f;
    u8 visible = 0;
    f32 fieldOfView = 0.0f;
    Matrix4 captureProjection;
    Matrix4 captureView;
    OwnedTexture target;
};

// The mirror whose capture camera stands on the mirror's axis, recomputed only when the viewer
// moves.
class Mirror2Effect final : public MirrorEffect {
public:
    Mirror2Effect() = default;

protected:
    void ComputeCaptureCamera(const Camera& viewer, const Vec3& figurePlace) override;

private:
    Vec3 lastViewer;
    // The first pass computes the camera wherever the viewer stands.
    bool computed = false;
};
