// CPU skinning: the skinning matrices, then one vertex loop chosen by bones per vertex, what is
// transformed, the copy layout and whether bounds are wanted; the loop's arithmetic is a policy in
// a plain and an SSE2 form.

#include "Runtime/Filters/Deformation/SkinMesh.h"

#include "Runtime/Filters/Mesh/MeshTypes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KRELO_SKIN_SSE2 1
#else
#define KRELO_SKIN_SSE2 0
#endif

namespace
{
// Skinning matrices below this size live on the stack.
size_t const kStackPoseBytes = 2000;

// The bone index, or the root bone for an index outside the bone set.
inline int Bone(int index, int boneCount)
{
    return static_cast<unsigned>(index) < static_cast<unsigned>(boneCount) ? index : 0;
}

// Bone indices and weights of one vertex.
template<int Bones> struct Influence;
template<> struct Influence<1>
{
    static int Index(void const* data, int vertex, int) { return static_cast<int const*>(data)[vertex]; }
    static float Weight(void const*, int, int) { return 1.0f; }
};
template<> struct Influence<2>
{
    static int Index(void const* data, int vertex, int k) { return static_cast<BoneInfluence2 const*>(data)[vertex].boneIndex[k]; }
    static float Weight(void const* data, int vertex, int k) { return static_cast<BoneInfluence2 const*>(data)[vertex].weight[k]; }
};
template<> struct Influence<4>
{
    static int Index(void const* data, int vertex, int k) { return static_cast<BoneInfluence const*>(data)[vertex].boneIndex[k]; }
    static float Weight(void const* data, int vertex, int k) { return static_cast<BoneInfluence const*>(data)[vertex].weight[k]; }
};

inline float InvLength(float x, float y, float z)
{
    float const squared = x * x + y * y + z * z;
    return squared == 0.0f ? 0.0f : 1.0f / std::sqrt(squared);
}

// The plain form: the blended matrix as three columns and a translation.
struct PlainMath
{
    struct Blended
    {
        float m[12];
    };
    struct Box
    {
        MinMaxAABB box;
        void Result(MinMaxAABB& out) const { out = box; }
    };
    static void First(Blended& b, Matrix4x4f const& pose, float w)
    {
        for (int c = 0; c < 4; c++)
            for (int r = 0; r < 3; r++)
                b.m[c * 3 + r] = pose.m_Data[c * 4 + r] * w;
    }
    static void Add(Blended& b, Matrix4x4f const& pose, float w)
    {
        for (int c = 0; c < 4; c++)
            for (int r = 0; r < 3; r++)
                b.m[c * 3 + r] += pose.m_Data[c * 4 + r] * w;
    }
    static void Point(Blended const& b, float const* in, float* out, Box* box)
    {
        float p[3];
        for (int r = 0; r < 3; r++)
            p[r] = b.m[r] * in[0] + b.m[3 + r] * in[1] + b.m[6 + r] * in[2] + b.m[9 + r];
        std::memcpy(out, p, sizeof(p));
        if (box != nullptr)
            box->box.Encapsulate(Vector3f(p[0], p[1], p[2]));
    }
    static void Direction(Blended const& b, float const* in, float* out)
    {
        float d[3];
        for (int r = 0; r < 3; r++)
            d[r] = b.m[r] * in[0] + b.m[3 + r] * in[1] + b.m[6 + r] * in[2];
        float const scale = InvLength(d[0], d[1], d[2]);
        for (int r = 0; r < 3; r++)
            out[r] = d[r] * scale;
    }
};

#if KRELO_SKIN_SSE2
// The SSE2 form: four columns in registers, bounds in two registers.
struct SSE2Math
{
    struct Blended
    {
        __m128 c[4];
    };
    struct Box
    {
        __m128 lo = _mm_set1_ps(std::numeric_limits<float>::infinity());
        __m128 hi = _mm_set1_ps(-std::numeric_limits<float>::infinity());
        void Result(MinMaxAABB& out) const
        {
            alignas(16) float l[4], h[4];
            _mm_store_ps(l, lo);
            _mm_store_ps(h, hi);
            out.m_Min = Vector3f(l[0], l[1], l[2]);
            out.m_Max = Vector3f(h[0], h[1], h[2]);
        }
    };
    static void First(Blended& b, Matrix4x4f const& pose, float w)
    {
        __m128 const weight = _mm_set1_ps(w);
        for (int c = 0; c < 4; c++)
            b.c[c] = _mm_mul_ps(_mm_loadu_ps(pose.m_Data + c * 4), weight);
    }
    static void Add(Blended& b, Matrix4x4f const& pose, float w)
    {
        __m128 const weight = _mm_set1_ps(w);
        for (int c = 0; c < 4; c++)
            b.c[c] = _mm_add_ps(b.c[c], _mm_mul_ps(_mm_loadu_ps(pose.m_Data + c * 4), weight));
    }
    static __m128 Transform3(Blended const& b, float const* in)
    {
        __m128 r = _mm_mul_ps(b.c[0], _mm_set1_ps(in[0]));
        r = _mm_add_ps(r, _mm_mul_ps(b.c[1], _mm_set1_ps(in[1])));
        return _mm_add_ps(r, _mm_mul_ps(b.c[2], _mm_set1_ps(in[2])));
    }
    static void Store3(__m128 v, float* out)
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(out), v);
        _mm_store_ss(out + 2, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
    }
    static void Point(Blended const& b, float const* in, float* out, Box* box)
    {
        __m128 const p = _mm_add_ps(Transform3(b, in), b.c[3]);
        Store3(p, out);
        if (box != nullptr)
        {
            box->lo = _mm_min_ps(box->lo, p);
            box->hi = _mm_max_ps(box->hi, p);
        }
    }
    static void Direction(Blended const& b, float const* in, float* out)
    {
        __m128 const d = Transform3(b, in);
        __m128 const squared = _mm_mul_ps(d, d);
        alignas(16) float s[4];
        _mm_store_ps(s, squared);
        float const sum = s[0] + s[1] + s[2];
        float const scale = sum == 0.0f ? 0.0f : 1.0f / std::sqrt(sum);
        Store3(_mm_mul_ps(d, _mm_set1_ps(scale)), out);
    }
};
#endif

// The vertex loop. FixedCopy: the normal at byte 12 and bytes 24 to 31 copied (position, normal, uv).
template<class Math, int Bones, bool Normals, bool Tangents, bool FixedCopy, bool Bounds>
void SkinVertices(SkinMeshInfo const& info, Matrix4x4f const* poses, MinMaxAABB& bounds)
{
    typedef Influence<Bones> In;
    unsigned char const* src = static_cast<unsigned char const*>(info.inVertices);
    unsigned char* dst = static_cast<unsigned char*>(info.outVertices);
    int const normalOffset = FixedCopy ? 12 : info.normalOffset;
    int const copyOffset = FixedCopy ? 24 : info.copyDataOffset;
    int const copySize = FixedCopy ? 8 : info.copyDataSize / 4 * 4;
    typename Math::Box box;
    for (int v = 0; v < info.vertexCount; v++)
    {
        // The blended skinning matrix of this vertex
        typename Math::Blended blended;
        Math::First(blended, poses[Bone(In::Index(info.influences, v, 0), info.boneCount)], In::Weight(info.influences, v, 0));
        for (int k = 1; k < Bones; k++)
            Math::Add(blended, poses[Bone(In::Index(info.influences, v, k), info.boneCount)], In::Weight(info.influences, v, k));

        // The data copied along, then the skinned position, normal and tangent
        if (copySize > 0)
            std::memcpy(dst + copyOffset, src + copyOffset, static_cast<size_t>(copySize));
        float in[3];
        float out[3];
        std::memcpy(in, src, sizeof(in));
        Math::Point(blended, in, out, Bounds ? &box : nullptr);
        std::memcpy(dst, out, sizeof(out));
        if (Normals)
        {
            std::memcpy(in, src + normalOffset, sizeof(in));
            Math::Direction(blended, in, out);
            std::memcpy(dst + normalOffset, out, sizeof(out));
        }
        if (Tangents)
        {
            std::memcpy(in, src + info.tangentOffset, sizeof(in));
            Math::Direction(blended, in, out);
            std::memcpy(dst + info.tangentOffset, out, sizeof(out));
            std::memcpy(dst + info.tangentOffset + 12, src + info.tangentOffset + 12, 4);
        }
        src += info.inStride;
        dst += info.outStride;
    }
    if (Bounds)
        box.Result(bounds);
}

template<class Math, int Bones, bool Bounds>
void ChooseRoutine(SkinMeshInfo const& info, Matrix4x4f const* poses, MinMaxAABB& box)
{
    bool const fixedCopy = info.copyDataOffset == 24 && info.copyDataSize == 8;
    if (!info.skinNormals)
        SkinVertices<Math, Bones, false, false, false, Bounds>(info, poses, box);
    else if (!info.skinTangents)
    {
        if (fixedCopy)
            SkinVertices<Math, Bones, true, false, true, Bounds>(info, poses, box);
        else
            SkinVertices<Math, Bones, true, false, false, Bounds>(info, poses, box);
    }
    else if (fixedCopy)
        SkinVertices<Math, Bones, true, true, true, Bounds>(info, poses, box);
    else
        SkinVertices<Math, Bones, true, true, false, Bounds>(info, poses, box);
}

template<class Math>
void Deform(SkinMeshInfo& info)
{
    if (info.boneCount <= 0 || info.boneMatrices == nullptr || info.bindPoses == nullptr)
        return;
    // 1.-2. The skinning matrices: bind pose, bone to world, world to the renderer's space.
    size_t const count = static_cast<size_t>(info.boneCount);
    Matrix4x4f stackPoses[kStackPoseBytes / sizeof(Matrix4x4f) + 1];
    std::unique_ptr<Matrix4x4f[]> heapPoses;
    Matrix4x4f* poses = stackPoses;
    if (count * sizeof(Matrix4x4f) >= kStackPoseBytes)
    {
        heapPoses.reset(new Matrix4x4f[count]);
        poses = heapPoses.get();
    }
    for (size_t i = 0; i < count; i++)
        poses[i] = info.rootPose * info.boneMatrices[i] * info.bindPoses[i];
    info.cachedPose = poses;

    // 3.-4. The vertex routine over every vertex.
    MinMaxAABB box;
    bool const bounds = info.outBounds != nullptr;
    switch (info.bonesPerVertex)
    {
    case 1: bounds ? ChooseRoutine<Math, 1, true>(info, poses, box) : ChooseRoutine<Math, 1, false>(info, poses, box); break;
    case 2: bounds ? ChooseRoutine<Math, 2, true>(info, poses, box) : ChooseRoutine<Math, 2, false>(info, poses, box); break;
    case 4: bounds ? ChooseRoutine<Math, 4, true>(info, poses, box) : ChooseRoutine<Math, 4, false>(info, poses, box); break;
    default: break;
    }
    // 5. The bounds of the skinned positions; no vertex skinned gives a zero box, not an inverted one.
    if (bounds)
    {
        if (box.m_Min.x <= box.m_Max.x)
            info.outBounds->FromMinMaxAABB(box);
        else
            *info.outBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    info.cachedPose = nullptr;
}
} // namespace

void DeformSkinnedMeshPlain(SkinMeshInfo& info)
{
    Deform<PlainMath>(info);
}

void DeformSkinnedMeshSSE2(SkinMeshInfo& info)
{
#if KRELO_SKIN_SSE2
    Deform<SSE2Math>(info);
#else
    Deform<PlainMath>(info);
#endif
}

bool SkinningHasSSE2()
{
    return KRELO_SKIN_SSE2 != 0;
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    DeformSkinnedMeshSSE2(info);
}
