#pragma once

// CPU skinning: moves each vertex's position (and optionally normal and tangent) by the bones that
// influence it and writes the result into interleaved vertex data. One skinning matrix per bone is
// built from the root pose, the bone's world matrix and its bind pose; the vertex loop is a template
// specialised by bones per vertex, normals, tangents, the common 8-byte copy and bounds, in a plain
// form and an SSE2 form.

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

struct SkinMeshInfo
{
    // World-to-local matrix (without scale) of the renderer's own transform.
    Matrix4x4f rootPose;
    // boneCount local-to-world matrices and boneCount bind poses.
    Matrix4x4f const* boneMatrices = nullptr;
    Matrix4x4f const* bindPoses = nullptr;
    // 1, 2 or 4; other values write no vertex.
    int bonesPerVertex = 0;
    // Per vertex: an int bone index (1), a BoneInfluence2 (2) or a BoneInfluence (4).
    void const* influences = nullptr;
    int boneCount = 0;
    void const* inVertices = nullptr;
    void* outVertices = nullptr;
    int inStride = 0;
    int outStride = 0;
    // Bytes per vertex copied unchanged from copyDataOffset (a multiple of 4; may be 0).
    int copyDataOffset = 0;
    int copyDataSize = 0;
    int normalOffset = 0;
    // The tangent's x, y, z, then its handedness.
    int tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    bool outputIsMappedVBO = false;
    // Receives the local bounds of the skinned positions when given.
    AABB* outBounds = nullptr;
    int vertexCount = 0;
    // The skinning matrices while DeformSkinnedMesh runs.
    Matrix4x4f const* cachedPose = nullptr;
};

// Skins with the SSE2 routines where the processor has them, else with the plain ones. A bone index
// outside [0, boneCount) skins with bone 0; with no bones nothing is written.
void DeformSkinnedMesh(SkinMeshInfo& info);
// The two forms, for tests and benchmarks.
void DeformSkinnedMeshPlain(SkinMeshInfo& info);
void DeformSkinnedMeshSSE2(SkinMeshInfo& info);
// True when the SSE2 form runs vectorised on this build and processor.
bool SkinningHasSSE2();
