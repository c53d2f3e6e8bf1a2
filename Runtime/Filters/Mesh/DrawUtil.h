#pragma once

// Draws a mesh with the current pass: the mesh's shared vertex buffer supplies the channels that the
// pass reads, as the shader system hands them over through the current channel assignments.

#include "Runtime/GfxDevice/opengles/ChannelAssigns.h"

class Mesh;
class VBO;

namespace DrawUtil
{
// The current pass's channel assignments, set by the material layer when a pass is applied (null: the
// position channel only). Not owned.
void SetCurrentChannels(const Glazewerk::ChannelAssigns* channels);
const Glazewerk::ChannelAssigns& GetCurrentChannels();

// Draws one sub-mesh (numbers past the last draw the last one; a mesh without sub-meshes draws
// nothing).
void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, unsigned subMesh, unsigned unavailable);
// Uploads what the current pass reads and draws the sub-mesh; nothing for a mesh without indices.
void DrawMeshRaw(Mesh& mesh, unsigned subMesh);
} // namespace DrawUtil
