#pragma once

// Draws a mesh with the current pass: the mesh's shared vertex buffer supplies the channels that the
// pass reads, as the shader system hands them over through the current channel assignments. The
// immediate draws put the mesh at a model matrix under the current camera's view.

#include "Runtime/GfxDevice/opengles/ChannelAssigns.h"

class Mesh;
class VBO;
class Matrix4x4f;
class Quaternionf;
class Vector3f;

namespace DrawUtil
{
// The channel assignments mesh draws read: those given here (copied; null takes them back), else the
// last applied pass's, else the position channel only.
void SetCurrentChannels(const Glazewerk::ChannelAssigns* channels);
const Glazewerk::ChannelAssigns& GetCurrentChannels();

// Draws one sub-mesh (numbers past the last draw the last one; a mesh without sub-meshes draws
// nothing).
void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, unsigned subMesh, unsigned unavailable);
// Uploads what the current pass reads and draws the sub-mesh; nothing for a mesh without indices.
void DrawMeshRaw(Mesh& mesh, unsigned subMesh);
// Draws sub-mesh subMesh (-1: every sub-mesh in order) at once with the current pass: the device's
// matrix is pushed, the current camera's view loaded (kept when no camera is rendering or set up),
// the model matrix multiplied in and the matrix popped afterwards.
void DrawMesh(Mesh& mesh, const Matrix4x4f& matrix, int subMesh);
// The same with the model matrix made from a position and a rotation.
void DrawMesh(Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMesh);
} // namespace DrawUtil
