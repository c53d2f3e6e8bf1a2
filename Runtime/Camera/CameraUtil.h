#pragma once

// Projection between world and screen, viewport rounding and flipping, and the pixel matrices that
// GUI and full-screen drawing load.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class GfxDevice;

bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const int viewport[4], Vector3f& out);
bool CameraUnProject(const Vector3f& s, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const int viewport[4], Vector3f& out);
// Each of x, y, width, height rounded half away from zero.
void RectfToViewport(const Rectf& r, int viewport[4]);
// Rectangles on screen in the device's orientation: never a negative height, and x/y swapped in
// landscape (never while a render texture is the target).
void FlipScreenRectIfNeeded(const GfxDevice& device, int* rect);
void CalcPixelMatrix(const Rectf& r, Matrix4x4f& out);
void GetHalfTexelOffsets(float& x, float& y);
void ApplyTexelOffsetsToPixelMatrix(bool, Matrix4x4f& m);
void LoadPixelMatrix(const Rectf& r, GfxDevice& device, bool setViewToIdentity, bool applyTexelOffsets);
void LoadFullScreenOrthoMatrix();
