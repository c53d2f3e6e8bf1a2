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
    // Normalises each vertex's normal on its own.
    static bool const kBatchedNormals = false;
    struct Blended
    {
        float m[12];
    };
    struct Box
    {
        MinMaxAABB box;
        void Result(MinMaxAABB& out) const { out = box; }
    };
    // The weighted sum of the vertex's bone matrices.
    template<int Bones>
    static void Blend(Blended& b, Matrix4x4f const* poses, int boneCount, void const* influences, int v)
    {
        typedef Influence<Bones> In;
        First(b, poses[Bone(In::Index(influences, v, 0), boneCount)], In::Weight(influences, v, 0));
        for (int k = 1; k < Bones; k++)
            Add(b, poses[Bone(In::Index(influences, v, k), boneCount)], In::Weight(influences, v, k));
    }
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
    static void Point(Blended const& b, unsigned char const* src, unsigned char* dst, Box* box)
    {
        float in[3], p[3];
        std::memcpy(in, src, sizeof(in));
        for (int r = 0; r < 3; r++)
            p[r] = b.m[r] * in[0] + b.m[3 + r] * in[1] + b.m[6 + r] * in[2] + b.m[9 + r];
        std::memcpy(dst, p, sizeof(p));
        if (box != nullptr)
            box->box.Encapsulate(Vector3f(p[0], p[1], p[2]));
    }
    // The common layout: position, normal, then 8 bytes copied, in 32 or more bytes.
    static void PointNormalCopy(Blended const& b, unsigned char const* src, unsigned char* dst, Box* box)
    {
        std::memcpy(dst + 24, src + 24, 8);
        Point(b, src, dst, box);
        Direction(b, src + 12, dst + 12);
    }
    static void Direction(Blended const& b, unsigned char const* src, unsigned char* dst)
    {
        float in[3], d[3];
        std::memcpy(in, src, sizeof(in));
        for (int r = 0; r < 3; r++)
            d[r] = b.m[r] * in[0] + b.m[3 + r] * in[1] + b.m[6 + r] * in[2];
        float const scale = InvLength(d[0], d[1], d[2]);
        for (int r = 0; r < 3; r++)
            d[r] *= scale;
        std::memcpy(dst, d, sizeof(d));
    }
};

#if KRELO_SKIN_SSE2
// The SSE2 form: four columns in registers, bounds in two registers; the normals of four vertices
// are normalised together (BatchedVertices).
struct SSE2Math
{
    static bool const kBatchedNormals = true;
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
    // The weighted sum of the vertex's bone matrices: one bone's is its matrix (a weight of 1 changes
    // nothing), the weights of two and four come in one load.
    template<int Bones>
    static void Blend(Blended& b, Matrix4x4f const* poses, int boneCount, void const* influences, int v)
    {
        typedef Influence<Bones> In;
        if constexpr (Bones == 1)
        {
            float const* pose = poses[Bone(In::Index(influences, v, 0), boneCount)].m_Data;
            for (int c = 0; c < 4; c++)
                b.c[c] = _mm_load_ps(pose + c * 4);
        }
        else
        {
            static_assert(sizeof(BoneInfluence) == 32 && sizeof(BoneInfluence2) == 16, "weights first, then indices");
            float const* weights = static_cast<float const*>(influences) + (Bones == 4 ? v * 8 : v * 4);
            __m128 const w = Bones == 4 ? _mm_loadu_ps(weights)
                                        : _mm_castpd_ps(_mm_load_sd(reinterpret_cast<double const*>(weights)));
            AddWeighted<0, true>(b, poses[Bone(In::Index(influences, v, 0), boneCount)], w);
            AddWeighted<1, false>(b, poses[Bone(In::Index(influences, v, 1), boneCount)], w);
            if constexpr (Bones == 4)
            {
                AddWeighted<2, false>(b, poses[Bone(In::Index(influences, v, 2), boneCount)], w);
                AddWeighted<3, false>(b, poses[Bone(In::Index(influences, v, 3), boneCount)], w);
            }
        }
    }
    template<int K, bool First>
    static void AddWeighted(Blended& b, Matrix4x4f const& pose, __m128 weights)
    {
        __m128 const weight = _mm_shuffle_ps(weights, weights, _MM_SHUFFLE(K, K, K, K));
        for (int c = 0; c < 4; c++)
        {
            __m128 const term = _mm_mul_ps(_mm_load_ps(pose.m_Data + c * 4), weight);
            b.c[c] = First ? term : _mm_add_ps(b.c[c], term);
        }
    }
    // The skinning matrices are 16-byte aligned (Deform's scratch).
    static void First(Blended& b, Matrix4x4f const& pose, float w)
    {
        __m128 const weight = _mm_set1_ps(w);
        for (int c = 0; c < 4; c++)
            b.c[c] = _mm_mul_ps(_mm_load_ps(pose.m_Data + c * 4), weight);
    }
    static void Add(Blended& b, Matrix4x4f const& pose, float w)
    {
        __m128 const weight = _mm_set1_ps(w);
        for (int c = 0; c < 4; c++)
            b.c[c] = _mm_add_ps(b.c[c], _mm_mul_ps(_mm_load_ps(pose.m_Data + c * 4), weight));
    }
    // The three floats at p broadcast to all lanes, each.
    static __m128 Transform3(Blended const& b, unsigned char const* p)
    {
        float const* in = reinterpret_cast<float const*>(p);
        __m128 r = _mm_mul_ps(b.c[0], _mm_load1_ps(in));
        r = _mm_add_ps(r, _mm_mul_ps(b.c[1], _mm_load1_ps(in + 1)));
        return _mm_add_ps(r, _mm_mul_ps(b.c[2], _mm_load1_ps(in + 2)));
    }
    static void Store3(__m128 v, unsigned char* p)
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
        _mm_store_ss(reinterpret_cast<float*>(p) + 2, _mm_movehl_ps(v, v));
    }
    static void Point(Blended const& b, unsigned char const* src, unsigned char* dst, Box* box)
    {
        __m128 const p = _mm_add_ps(Transform3(b, src), b.c[3]);
        Store3(p, dst);
        if (box != nullptr)
        {
            box->lo = _mm_min_ps(box->lo, p);
            box->hi = _mm_max_ps(box->hi, p);
        }
    }
    // All of a vertex with whole-register stores that run over into the next field, which the next store
    // writes, the copied 8 bytes last.
    static void PointNormalCopy(Blended const& b, unsigned char const* src, unsigned char* dst, Box* box)
    {
        StoreDirection<true>(Normalised(PointAndDirection<true>(b, src, dst, 12, box)), src, dst, 12);
    }
    // Normalised in registers: the squared length (x² + y²) + z², one over its square root (two µops,
    // fewer than an estimate and its Newton step, and rounded as the plain form rounds), zero for a zero
    // direction.
    static void Direction(Blended const& b, unsigned char const* src, unsigned char* dst)
    {
        Store3(Normalised(Transform3(b, src)), dst);
    }
    // The position (stored; with FixedCopy as a whole register, which runs over into the normal) and
    // the normal moved by the matrix, not yet normalised.
    template<bool FixedCopy>
    static __m128 PointAndDirection(Blended const& b, unsigned char const* src, unsigned char* dst, int normalOffset, Box* box)
    {
        __m128 const position = _mm_loadu_ps(reinterpret_cast<float const*>(src));
        __m128 p = _mm_mul_ps(b.c[0], _mm_shuffle_ps(position, position, _MM_SHUFFLE(0, 0, 0, 0)));
        p = _mm_add_ps(p, _mm_mul_ps(b.c[1], _mm_shuffle_ps(position, position, _MM_SHUFFLE(1, 1, 1, 1))));
        p = _mm_add_ps(p, _mm_mul_ps(b.c[2], _mm_shuffle_ps(position, position, _MM_SHUFFLE(2, 2, 2, 2))));
        p = _mm_add_ps(p, b.c[3]);
        __m128 const d = Transform3(b, src + normalOffset);
        if (FixedCopy)
            _mm_storeu_ps(reinterpret_cast<float*>(dst), p);
        else
            Store3(p, dst);
        if (box != nullptr)
        {
            box->lo = _mm_min_ps(box->lo, p);
            box->hi = _mm_max_ps(box->hi, p);
        }
        return d;
    }
    // Four directions normalised at once, each exactly as Normalised does it: the squares transposed to
    // one register per axis, (x² + y²) + z², one square root and one division for all four.
    static void Normalised4(__m128 d[4])
    {
        __m128 x = _mm_mul_ps(d[0], d[0]), y = _mm_mul_ps(d[1], d[1]), z = _mm_mul_ps(d[2], d[2]),
               w = _mm_mul_ps(d[3], d[3]);
        _MM_TRANSPOSE4_PS(x, y, z, w);
        __m128 const sum = _mm_add_ps(_mm_add_ps(x, y), z);
        __m128 const inverse = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(sum));
        __m128 const scale = _mm_and_ps(inverse, _mm_cmpneq_ps(sum, _mm_setzero_ps()));
        d[0] = _mm_mul_ps(d[0], _mm_shuffle_ps(scale, scale, _MM_SHUFFLE(0, 0, 0, 0)));
        d[1] = _mm_mul_ps(d[1], _mm_shuffle_ps(scale, scale, _MM_SHUFFLE(1, 1, 1, 1)));
        d[2] = _mm_mul_ps(d[2], _mm_shuffle_ps(scale, scale, _MM_SHUFFLE(2, 2, 2, 2)));
        d[3] = _mm_mul_ps(d[3], _mm_shuffle_ps(scale, scale, _MM_SHUFFLE(3, 3, 3, 3)));
    }
    // The normal, then (FixedCopy) the copied 8 bytes over the normal's run-over: read before the normal
    // is stored, so that skinning in place reads them unchanged.
    template<bool FixedCopy>
    static void StoreDirection(__m128 n, unsigned char const* src, unsigned char* dst, int normalOffset)
    {
        if (FixedCopy)
        {
            __m128i const copied = _mm_loadl_epi64(reinterpret_cast<__m128i const*>(src + 24));
            _mm_storeu_ps(reinterpret_cast<float*>(dst + 12), n);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 24), copied);
        }
        else
            Store3(n, dst + normalOffset);
    }
    static __m128 Normalised(__m128 d)
    {
        __m128 const squared = _mm_mul_ps(d, d);
        __m128 const sum = _mm_add_ss(_mm_add_ss(squared, _mm_shuffle_ps(squared, squared, _MM_SHUFFLE(1, 1, 1, 1))),
                                      _mm_movehl_ps(squared, squared));
        __m128 const inverse = _mm_div_ss(_mm_set_ss(1.0f), _mm_sqrt_ss(sum));
        __m128 const scale = _mm_and_ps(inverse, _mm_cmpneq_ss(sum, _mm_setzero_ps()));
        return _mm_mul_ps(d, _mm_shuffle_ps(scale, scale, _MM_SHUFFLE(0, 0, 0, 0)));
    }
};
#endif

#if KRELO_SKIN_SSE2
// Vertices with normals and no tangents, four at a time, while four remain: positions and copied data
// first, then the four normals normalised together and stored. A batch's normals are finished after
// the next batch's positions, so that their square roots and divisions overlap that work instead of
// holding up the loop. Returns the vertices done.
template<class Math, int Bones, bool FixedCopy, bool Bounds>
int BatchedVertices(SkinMeshInfo const& info, Matrix4x4f const* poses, unsigned char const*& src, unsigned char*& dst,
                    typename Math::Box& box)
{
    void const* const influences = info.influences;
    int const boneCount = info.boneCount, vertexCount = info.vertexCount;
    int const inStride = info.inStride, outStride = info.outStride;
    int const normalOffset = FixedCopy ? 12 : info.normalOffset;
    int const copyOffset = info.copyDataOffset;
    int const copySize = info.copyDataSize / 4 * 4;
    __m128 pending[4];
    unsigned char const* pendingSrc = nullptr;
    unsigned char* pendingDst = nullptr;
    auto finish = [&]() {
        Math::Normalised4(pending);
        for (int k = 0; k < 4; k++)
            Math::template StoreDirection<FixedCopy>(pending[k], pendingSrc + k * inStride, pendingDst + k * outStride,
                                                     normalOffset);
    };
    int v = 0;
    for (; v + 4 <= vertexCount; v += 4)
    {
        // Blended matrices, positions, copies and the normals moved
        __m128 normals[4];
        for (int k = 0; k < 4; k++)
        {
            typename Math::Blended blended;
            Math::template Blend<Bones>(blended, poses, boneCount, influences, v + k);
            unsigned char const* const s = src + k * inStride;
            unsigned char* const d = dst + k * outStride;
            if (!FixedCopy && copySize > 0)
                std::memcpy(d + copyOffset, s + copyOffset, static_cast<size_t>(copySize));
            normals[k] = Math::template PointAndDirection<FixedCopy>(blended, s, d, normalOffset, Bounds ? &box : nullptr);
        }
        // The previous batch's normals normalised and stored; this batch's wait for the next
        if (pendingSrc != nullptr)
            finish();
        for (int k = 0; k < 4; k++)
            pending[k] = normals[k];
        pendingSrc = src;
        pendingDst = dst;
        src += 4 * inStride;
        dst += 4 * outStride;
    }
    if (pendingSrc != nullptr)
        finish();
    return v;
}
#endif

// The vertex loop. FixedCopy: the normal at byte 12 and bytes 24 to 31 copied (position, normal, uv).
template<class Math, int Bones, bool Normals, bool Tangents, bool FixedCopy, bool Bounds>
void SkinVertices(SkinMeshInfo const& info, Matrix4x4f const* poses, MinMaxAABB& bounds)
{
    // Held in locals: the stores through dst could alias the record as far as the compiler knows.
    unsigned char const* src = static_cast<unsigned char const*>(info.inVertices);
    unsigned char* dst = static_cast<unsigned char*>(info.outVertices);
    void const* const influences = info.influences;
    int const boneCount = info.boneCount, vertexCount = info.vertexCount;
    int const inStride = info.inStride, outStride = info.outStride;
    int const normalOffset = FixedCopy ? 12 : info.normalOffset;
    int const tangentOffset = info.tangentOffset;
    int const copyOffset = FixedCopy ? 24 : info.copyDataOffset;
    int const copySize = FixedCopy ? 8 : info.copyDataSize / 4 * 4;
    typename Math::Box box;
    int first = 0;
#if KRELO_SKIN_SSE2
    if constexpr (Math::kBatchedNormals && Normals && !Tangents)
        first = BatchedVertices<Math, Bones, FixedCopy, Bounds>(info, poses, src, dst, box);
#endif
    // Every vertex, or those the batches left
    for (int v = first; v < vertexCount; v++)
    {
        // The blended skinning matrix of this vertex
        typename Math::Blended blended;
        Math::template Blend<Bones>(blended, poses, boneCount, influences, v);

        // The data copied along, then the skinned position, normal and tangent
        if (FixedCopy && Normals && !Tangents)
        {
            Math::PointNormalCopy(blended, src, dst, Bounds ? &box : nullptr);
            src += inStride;
            dst += outStride;
            continue;
        }
        if (copySize > 0)
            std::memcpy(dst + copyOffset, src + copyOffset, static_cast<size_t>(copySize));
        Math::Point(blended, src, dst, Bounds ? &box : nullptr);
        if (Normals)
            Math::Direction(blended, src + normalOffset, dst + normalOffset);
        if (Tangents)
        {
            Math::Direction(blended, src + tangentOffset, dst + tangentOffset);
            std::memcpy(dst + tangentOffset + 12, src + tangentOffset + 12, 4);
        }
        src += inStride;
        dst += outStride;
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
    // 16-byte aligned on the stack and from new[] (its default alignment), for the SSE2 loads.
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16, "the heap's skinning matrices must be 16-byte aligned");
    alignas(16) Matrix4x4f stackPoses[kStackPoseBytes / sizeof(Matrix4x4f) + 1];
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
