// CPU skinning against a matrix-palette reference computed here: one, two and four bones, normals and
// tangents, the copied data, bounds, stack and heap matrices, bone indices outside the bone set, and
// the plain and SSE2 forms.

#include "Runtime/Filters/Deformation/SkinMesh.h"
#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Position, normal, one uv and a tangent (x, y, z, handedness): 48 bytes.
struct Vertex
{
    // The four arrays sit at byte offsets 0, 12, 24 and 32 with no padding. Fixture::Info passes
    // these offsets as plain numbers, so a change of layout here must be made there too.
    float position[3];
    float normal[3];
    float uv[2];
    float tangent[4];
};

// Scaling acts first, then rotation, then translation. The three scale factors differ, so blended
// directions do not keep unit length. The axis is normalised here and must not be zero; the
// callers hold one component at 1 to ensure that.
Matrix4x4f Pose(Vector3f const& axis, float angle, Vector3f const& position, float scale)
{
    Matrix4x4f rotation;
    QuaternionToMatrix(AxisAngleToQuaternion(Normalize(axis), angle), rotation);
    Matrix4x4f scaling;
    scaling.SetScale(Vector3f(scale, scale * 0.8f, scale * 1.2f));
    Matrix4x4f translation;
    translation.SetTranslate(position);
    return translation * rotation * scaling;
}

// Owns all the buffers that a SkinMeshInfo from Info points into, so it must outlive that info and
// its vectors must not be reallocated in between. A copied Fixture has buffers of its own and
// needs its own Info call.
struct Fixture
{
    std::vector<Vertex> in;
    std::vector<Vertex> out;
    std::vector<Matrix4x4f> bones;
    std::vector<Matrix4x4f> bindPoses;
    std::vector<BoneInfluence> four;
    std::vector<BoneInfluence2> two;
    std::vector<int> one;
    Matrix4x4f root;

    // Equal arguments give equal data within one build, which lets two forms be run on the same
    // mesh. The order of draws inside a constructor call is up to the compiler, so exact values
    // should not be hard-coded in a test.
    Fixture(int vertexCount, int boneCount, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int b = 0; b < boneCount; b++)
        {
            bones.push_back(Pose(Vector3f(unit(random), unit(random), 1.0f), unit(random) * 2, Vector3f(unit(random), unit(random), unit(random)), 1.0f + 0.3f * unit(random)));
            Matrix4x4f inverse;
            // The bind pose is the inverse of a second random pose, so the bone and bind matrices
            // do not cancel out and a skipped or swapped factor shows in the result.
            InvertMatrix4x4_General3D(Pose(Vector3f(1, unit(random), 0), unit(random), Vector3f(unit(random), 0, 0), 1.0f).GetPtr(), inverse.GetPtr());
            bindPoses.push_back(inverse);
        }
        InvertMatrix4x4_General3D(Pose(Vector3f(0, 1, 0), 0.4f, Vector3f(0.5f, -1, 2), 1.0f).GetPtr(), root.GetPtr());
        // Both ends are included, so boneCount must be at least 1. The same bone may come up more
        // than once for a vertex.
        std::uniform_int_distribution<int> bone(0, boneCount - 1);
        for (int v = 0; v < vertexCount; v++)
        {
            Vertex vertex;
            // Adding 2 keeps z between 1 and 3, so the vector can't be zero when it is normalised.
            // The tangent does the same with x.
            Vector3f const n = Normalize(Vector3f(unit(random), unit(random), unit(random) + 2));
            Vector3f const t = Normalize(Vector3f(unit(random) + 2, unit(random), unit(random)));
            // Twelve floats fill the 48 bytes in member order. Handedness is -1 for even vertices
            // and 1 for odd ones, so a constant written in its place would be caught.
            float const values[] = {unit(random), unit(random), unit(random), n.x, n.y, n.z, unit(random), unit(random), t.x, t.y, t.z, v % 2 ? 1.0f : -1.0f};
            std::memcpy(&vertex, values, sizeof(values));
            in.push_back(vertex);
            BoneInfluence influence;
            float sum = 0;
            for (int k = 0; k < 4; k++)
            {
                influence.boneIndex[k] = bone(random);
                influence.weight[k] = unit(random) + 1.0f;
                sum += influence.weight[k];
            }
            // Four-bone weights as stored (a little off one sum on purpose: no renormalisation)
            for (float& w : influence.weight)
                w *= 1.1f / sum;
            four.push_back(influence);
            // The first two weights are rescaled to sum to one for the two-bone set: 0.33 and 0.22
            // give a pair of 0.55 and become 0.6 and 0.4. The one-bone set keeps just the first
            // index.
            float const pair = influence.weight[0] + influence.weight[1];
            two.push_back(BoneInfluence2{{influence.weight[0] / pair, influence.weight[1] / pair}, {influence.boneIndex[0], influence.boneIndex[1]}});
            one.push_back(influence.boneIndex[0]);
        }
        // The output starts as zeros, which lets a test tell bytes that were left alone from bytes
        // that were copied.
        out.assign(in.size(), Vertex());
    }

    // With fixedCopy only the uv is copied along; otherwise everything after the skinned channels.
    SkinMeshInfo Info(int bonesPerVertex, bool normals, bool tangents, AABB* bounds, bool fixedCopy = false)
    {
        SkinMeshInfo info;
        info.rootPose = root;
        info.boneMatrices = bones.data();
        info.bindPoses = bindPoses.data();
        info.bonesPerVertex = bonesPerVertex;
        // The pointer is untyped, so bonesPerVertex alone says how the influences are laid out.
        // Any count other than 4 or 2 gets the plain index array, including the unsupported 3 used
        // in EdgeCases.
        info.influences = bonesPerVertex == 4 ? static_cast<void const*>(four.data())
                          : bonesPerVertex == 2 ? static_cast<void const*>(two.data())
                                                : static_cast<void const*>(one.data());
        info.boneCount = static_cast<int>(bones.size());
        info.inVertices = in.data();
        info.outVertices = out.data();
        info.inStride = info.outStride = sizeof(Vertex);
        info.normalOffset = 12;
        info.tangentOffset = 32;
        // Without normals the copy starts at the normal, and 12 + 36 reaches the end of the
        // vertex.
        info.copyDataOffset = normals ? 24 : 12;
        // With normals the copy starts at 24. Eight bytes stop right before the tangent at 32, so
        // a skinned tangent is not overwritten; 24 bytes take the tangent along. fixedCopy has no
        // effect unless normals is set.
        info.copyDataSize = normals ? (tangents || fixedCopy ? 8 : 24) : 36;
        info.skinNormals = normals;
        info.skinTangents = tangents;
        info.outBounds = bounds;
        info.vertexCount = static_cast<int>(in.size());
        return info;
    }

    // The palette reference: Σ w · (root · bone · bind) applied to the point, directions normalised.
    void Reference(int v, int bonesPerVertex, Vector3f& p, Vector3f& n, Vector3f& t) const
    {
        p = n = t = Vector3f(0, 0, 0);
        for (int k = 0; k < bonesPerVertex; k++)
        {
            int const b = bonesPerVertex == 4 ? four[v].boneIndex[k] : bonesPerVertex == 2 ? two[v].boneIndex[k] : one[v];
            float const w = bonesPerVertex == 4 ? four[v].weight[k] : bonesPerVertex == 2 ? two[v].weight[k] : 1.0f;
            // An index below zero or past the last bone falls back to bone 0 and keeps its weight,
            // which is the behaviour BadBoneIndicesSkinWithTheRootBone expects.
            int const bone = b >= 0 && b < static_cast<int>(bones.size()) ? b : 0;
            Matrix4x4f const pose = root * bones[bone] * bindPoses[bone];
            Vertex const& vertex = in[v];
            // The sum is not divided by the total weight. Four-bone weights add up to 1.1, so a
            // routine that renormalised them would land elsewhere and fail.
            p += pose.MultiplyPoint3(Vector3f(vertex.position[0], vertex.position[1], vertex.position[2])) * w;
            n += pose.MultiplyVector3(Vector3f(vertex.normal[0], vertex.normal[1], vertex.normal[2])) * w;
            t += pose.MultiplyVector3(Vector3f(vertex.tangent[0], vertex.tangent[1], vertex.tangent[2])) * w;
        }
        // Directions are normalised once, after blending. Normalising per bone would change how
        // much each bone pulls on the result.
        n = Normalize(n);
        t = Normalize(t);
    }
};

void ExpectNear(float const* got, Vector3f const& want, char const* what, int v)
{
    // The tolerance is absolute, since the reference multiplies and sums in its own order and may
    // round differently from the tested routine.
    EXPECT_NEAR(got[0], want.x, 2e-4f) << what << " of vertex " << v;
    EXPECT_NEAR(got[1], want.y, 2e-4f) << what << " of vertex " << v;
    EXPECT_NEAR(got[2], want.z, 2e-4f) << what << " of vertex " << v;
}

typedef void DeformFunction(SkinMeshInfo&);
struct Form
{
    char const* name;
    DeformFunction* deform;
};
Form const kForms[] = {{"plain", &DeformSkinnedMeshPlain}, {"SSE2", &DeformSkinnedMeshSSE2}};

TEST(SkinMesh, MatchesTheMatrixPaletteReference)
{
    struct Row
    {
        int bones;
        bool normals, tangents, bounds, fixedCopy;
    };
    Row const rows[] = {{1, false, false, true, false}, {2, false, false, false, false}, {4, false, false, true, false},
                        {1, true, false, false, false}, {2, true, false, true, false},   {4, true, false, false, true},
                        {4, true, true, true, false},   {1, true, true, false, false},   {2, true, true, false, false}};
    for (Form const& form : kForms)
    {
        for (Row const& row : rows)
        {
            // The seed depends only on the bone count, so both forms skin the same mesh for a
            // given row. 57 is odd, so a routine working in even-sized batches has a vertex left
            // over.
            Fixture fixture(57, 5, 7u + static_cast<unsigned>(row.bones));
            AABB bounds;
            SkinMeshInfo info = fixture.Info(row.bones, row.normals, row.tangents, row.bounds ? &bounds : nullptr, row.fixedCopy);
            form.deform(info);
            MinMaxAABB expectedBox;
            for (int v = 0; v < static_cast<int>(fixture.in.size()); v++)
            {
                SCOPED_TRACE(::testing::Message() << form.name << ", " << row.bones << " bones, normals " << row.normals << ", tangents " << row.tangents);
                Vector3f p, n, t;
                fixture.Reference(v, row.bones, p, n, t);
                // The box grows from the reference positions and not from the output, so the
                // bounds are checked independently of what was written.
                expectedBox.Encapsulate(p);
                Vertex const& out = fixture.out[v];
                Vertex const& in = fixture.in[v];
                ExpectNear(out.position, p, "position", v);
                if (row.normals)
                {
                    ExpectNear(out.normal, n, "normal", v);
                }
                else
                {
                    EXPECT_EQ(std::memcmp(out.normal, in.normal, sizeof(in.normal)), 0) << "copied normal of vertex " << v;
                }
                EXPECT_EQ(std::memcmp(out.uv, in.uv, sizeof(in.uv)), 0) << "uv of vertex " << v;
                if (row.tangents)
                    ExpectNear(out.tangent, t, "tangent", v);
                else if (row.fixedCopy)
                {
                    // Beyond the copied range nothing is written
                    float const zero[4] = {};
                    EXPECT_EQ(std::memcmp(out.tangent, zero, sizeof(zero)), 0) << "tangent of vertex " << v;
                }
                else
                {
                    EXPECT_EQ(std::memcmp(out.tangent, in.tangent, sizeof(in.tangent)), 0) << "copied tangent of vertex " << v;
                }
                if (!row.fixedCopy)
                {
                    // In tangent rows the copy ends at byte 32, so the fourth component must be
                    // carried over by the skinning itself. The fixed copy leaves it at zero and is
                    // excluded.
                    EXPECT_EQ(out.tangent[3], in.tangent[3]) << "handedness of vertex " << v;
                }
            }
            if (row.bounds)
            {
                AABB expected;
                expected.FromMinMaxAABB(expectedBox);
                for (int c = 0; c < 3; c++)
                {
                    EXPECT_NEAR(bounds.m_Center[c], expected.m_Center[c], 2e-4f) << form.name << " " << row.bones;
                    EXPECT_NEAR(bounds.m_Extent[c], expected.m_Extent[c], 2e-4f) << form.name << " " << row.bones;
                }
            }
        }
    }
}

// The SSE2 form does the plain form's arithmetic in the same order, so both write the same bytes, the
// bounds included: for every routine and for vertex counts that leave each remainder of its batches.
TEST(SkinMesh, SSE2WritesThePlainFormsBytes)
{
    struct Row
    {
        int bones;
        bool normals, tangents, fixedCopy;
    };
    Row const rows[] = {{1, true, false, true}, {2, true, false, true}, {4, true, false, true}, {1, true, false, false},
                        {4, true, false, false}, {2, true, true, false}, {4, false, false, false}};
    for (Row const& row : rows)
    {
        for (int vertices : {0, 1, 3, 4, 5, 8, 11, 57})
        {
            SCOPED_TRACE(::testing::Message() << row.bones << " bones, normals " << row.normals << ", tangents " << row.tangents
                                              << ", fixed copy " << row.fixedCopy << ", " << vertices << " vertices");
            Fixture plain(vertices, 6, 21u + static_cast<unsigned>(vertices));
            // A zero normal and a long one among them
            if (vertices > 2)
            {
                // The edits come before the fixture is copied, so both forms read the same
                // normals. The guard above keeps indices 1 and 2 in range.
                std::memset(plain.in[1].normal, 0, sizeof(plain.in[1].normal));
                plain.in[2].normal[0] = 40.0f;
            }
            Fixture sse2 = plain;
            AABB plainBounds, sse2Bounds;
            SkinMeshInfo plainInfo = plain.Info(row.bones, row.normals, row.tangents, &plainBounds, row.fixedCopy);
            SkinMeshInfo sse2Info = sse2.Info(row.bones, row.normals, row.tangents, &sse2Bounds, row.fixedCopy);
            DeformSkinnedMeshPlain(plainInfo);
            DeformSkinnedMeshSSE2(sse2Info);
            if (vertices > 0)
            {
                // Comparing bytes is stricter than comparing floats: 0 and -0 count as different.
                // An empty vector may return a null pointer, which memcmp must not be given, hence
                // the check on the count.
                EXPECT_EQ(std::memcmp(plain.out.data(), sse2.out.data(), plain.out.size() * sizeof(Vertex)), 0);
            }
            EXPECT_EQ(std::memcmp(&plainBounds, &sse2Bounds, sizeof(AABB)), 0);
        }
    }
}

TEST(SkinMesh, StackAndHeapMatricesGiveOneResult)
{
    // 31 bones fit the stack scratch, 32 take the heap; with the same first 31 bones the results agree
    Fixture heap(40, 32, 3u);
    Fixture stack = heap;
    // Bones and bind poses are indexed in parallel, so both lose their last entry.
    stack.bones.pop_back();
    stack.bindPoses.pop_back();
    for (BoneInfluence& influence : heap.four)
        for (int& index : influence.boneIndex)
            index %= 31;
    // The modulo turns index 31 into 0 and leaves 0 to 30 alone. Copying the list back gives both
    // meshes the same influences, none of which names the removed bone.
    stack.four = heap.four;
    SkinMeshInfo onHeap = heap.Info(4, true, false, nullptr);
    SkinMeshInfo onStack = stack.Info(4, true, false, nullptr);
    DeformSkinnedMesh(onHeap);
    DeformSkinnedMesh(onStack);
    EXPECT_EQ(std::memcmp(heap.out.data(), stack.out.data(), heap.out.size() * sizeof(Vertex)), 0);
}

TEST(SkinMesh, BadBoneIndicesSkinWithTheRootBone)
{
    for (Form const& form : kForms)
    {
        Fixture fixture(12, 3, 11u);
        // One entry for each of the 12 vertices. With three bones, 3 is the first index past the
        // end; 7, 1000000, -1 and -5 are out of range too.
        fixture.one = {0, 1, 2, 3, -1, 1000000, 2, 7, 0, -5, 1, 2};
        // Each vertex gets one bad index, and the slot moves with v: vertex 5 has 99 in slot 1,
        // vertex 6 has -2 in slot 2. The other three influences stay valid.
        for (size_t v = 0; v < fixture.four.size(); v++)
            fixture.four[v].boneIndex[v % 4] = v % 2 ? 99 : -2;
        for (int bones : {1, 4})
        {
            SkinMeshInfo info = fixture.Info(bones, true, false, nullptr);
            form.deform(info);
            for (int v = 0; v < 12; v++)
            {
                Vector3f p, n, t;
                fixture.Reference(v, bones, p, n, t);
                ExpectNear(fixture.out[v].position, p, form.name, v);
            }
        }
    }
}

TEST(SkinMesh, EdgeCases)
{
    // An identity pose keeps the position and renormalises the normal
    Fixture fixture(1, 1, 5u);
    fixture.bones[0].SetIdentity();
    fixture.bindPoses[0].SetIdentity();
    fixture.root.SetIdentity();
    float const longNormal[3] = {0, 3, 4};
    std::memcpy(fixture.in[0].normal, longNormal, sizeof(longNormal));
    SkinMeshInfo info = fixture.Info(1, true, false, nullptr);
    DeformSkinnedMesh(info);
    // Multiplying by ones and adding zeros is exact in floating point, so the position can be
    // compared byte for byte.
    EXPECT_EQ(std::memcmp(fixture.out[0].position, fixture.in[0].position, 12), 0);
    ExpectNear(fixture.out[0].normal, Vector3f(0, 0.6f, 0.8f), "normal", 0);

    // A zero normal stays zero
    std::memset(fixture.in[0].normal, 0, 12);
    // The same info can be used again because it points at the fixture's buffers, and the normal
    // was changed in place.
    DeformSkinnedMesh(info);
    // A division by the zero length would give NaN, which fails any EXPECT_NEAR.
    ExpectNear(fixture.out[0].normal, Vector3f(0, 0, 0), "zero normal", 0);

    // Copy size 0 writes positions only; other bone counts and no bones write nothing
    struct Row
    {
        char const* what;
        int bonesPerVertex;
        int boneCount;
        int copySize;
        bool positionWritten;
    };
    Row const rows[] = {{"no copy", 1, 1, 0, true}, {"three bones per vertex", 3, 1, 36, false}, {"no bones", 1, 0, 36, false}};
    for (Row const& row : rows)
    {
        // The earlier calls left a position in the output. Without clearing it, the rows that
        // expect nothing to be written would find a match.
        std::memset(fixture.out.data(), 0, sizeof(Vertex));
        SkinMeshInfo copy = fixture.Info(row.bonesPerVertex, false, false, nullptr);
        copy.copyDataSize = row.copySize;
        copy.boneCount = row.boneCount;
        AABB bounds(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
        copy.outBounds = &bounds;
        DeformSkinnedMesh(copy);
        float const zero[12] = {};
        // The pose is still the identity, so a written position equals the input, while an
        // untouched one stays zero and differs from it.
        EXPECT_EQ(std::memcmp(fixture.out[0].position, fixture.in[0].position, 12) == 0, row.positionWritten) << row.what;
        // The 36 bytes from the normal on cover normal, uv and tangent. They stay zero in all
        // three rows, in the first because the copy size is 0.
        EXPECT_EQ(std::memcmp(fixture.out[0].normal, zero, 36), 0) << row.what;
    }
}
} // namespace
