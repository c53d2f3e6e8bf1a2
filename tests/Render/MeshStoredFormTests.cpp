// Stored forms the mesh and the mesh filter read: the old level-of-detail mesh layout, byte-swapped
// files and the filter's old field name, each read through a stored type tree as data files do.

#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/MemoryCacherRead.h"
#include "tests/Render/RenderTestSupport.h"
#include "tools/kdata/Kdata.h"

namespace
{
// The old layout's extra field, as a stored tree gives it.
struct OldLODField
{
    // Stays empty in the test: only the type matters, because ProxyTransfer turns it into tree
    // nodes and the values come later as Json.
    std::vector<DeprecatedLOD> m_LODData;
    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "Holder"; }
    // The field name given here becomes the node name in the tree, so it has to match the
    // "m_LODData" key under which the test puts its values.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LODData, "m_LODData");
    }
};

kdata::Json Face(int a, int b, int c)
{
    return kdata::Json{{"v1", a}, {"v2", b}, {"v3", c}};
}
} // namespace

TEST_F(RenderTest, VersionOneMeshReadsItsFirstLevelOfDetail)
{
    // The cube supplies both the vertices and the current tree. Only the level-of-detail part of
    // the stored mesh is written by hand.
    Mesh* source = MakeCube();
    m_Objects.push_back(source);

    // The current tree with version 1 and m_LODData appended after the geometry.
    kdata::Json tree = kdata::TypeTreeToJson(StoredTreeOf(*source));
    OldLODField holder;
    TypeTree holderTree;
    // The proxy walks the holder and records its fields into holderTree. The "Holder" root is just
    // a wrapper: its child 0 is the m_LODData node, which is grafted onto the end of the mesh's
    // own tree below.
    ProxyTransfer proxy(holderTree, 0, &holder, int(sizeof holder));
    proxy.Transfer(holder, "Base");
    tree["version"] = 1;
    tree["children"].push_back(kdata::TypeTreeToJson(holderTree)["children"][0]);
    TypeTree stored;
    kdata::JsonToTypeTree(tree, stored);

    // Sub-mesh 0 from faces, sub-mesh 1 from a strip; a second level of detail is ignored.
    std::vector<UInt8> own;
    // The cube is written in the current form and decoded with the current tree. Then the old
    // field is added and the whole value is encoded with the altered tree, so the bytes and the
    // stored tree agree on the layout.
    WriteObjectToVector(*source, &own);
    TypeTree current = StoredTreeOf(*source);
    kdata::Json value = kdata::DecodeValue(current, own.data(), own.size(), 0, false, nullptr);
    // The count of 7 is wrong on purpose: the two faces give six indices, so the loaded sub-mesh
    // must report 2 triangles.
    kdata::Json mesh0 = {{"faces", {Face(0, 1, 2), Face(2, 3, 0)}}, {"strips", kdata::Json::array()}, {"triangleCount", 7}};
    kdata::Json mesh1 = {{"faces", kdata::Json::array()}, {"strips", {4, 5, 6, 7}}, {"triangleCount", 0}};
    kdata::Json ignored = {{"faces", {Face(7, 6, 5)}}, {"strips", kdata::Json::array()}, {"triangleCount", 1}};
    // The outer list holds levels of detail, and each m_MeshData holds one entry per sub-mesh. The
    // first level has two entries, hence the two sub-meshes expected below, although the cube
    // itself was stored with one.
    value["m_LODData"] = {{{"m_MeshData", {mesh0, mesh1}}}, {{"m_MeshData", {ignored}}}};
    std::vector<UInt8> bytes;
    kdata::EncodeValue(stored, value, false, nullptr, bytes, "mesh");

    Mesh* loaded = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    m_Objects.push_back(loaded);
    ReadThroughStoredTree(*loaded, stored, bytes, false);
    EXPECT_TRUE(Errors().empty());
    ASSERT_EQ(loaded->GetSubMeshCount(), 2u);
    EXPECT_EQ(loaded->GetIndexSize(), 2);
    std::vector<UInt32> triangles;
    loaded->GetTriangles(triangles, 0);
    EXPECT_EQ(triangles, std::vector<UInt32>({0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(loaded->GetSubMesh(0).triangleCount, 2u) << "the stored count is not used";
    // The strip is kept as a strip and not unrolled into triangles, so GetStrips gives back the
    // same four indices.
    EXPECT_EQ(loaded->GetSubMesh(1).isTriStrip, 1u);
    loaded->GetStrips(triangles, 1);
    EXPECT_EQ(triangles, std::vector<UInt32>({4, 5, 6, 7}));
    EXPECT_EQ(loaded->GetVertexCount(), 8u);
}

TEST_F(RenderTest, ByteSwappedMeshesReverseEachIndex)
{
    for (bool use16 : {true, false})
    {
        SCOPED_TRACE(use16 ? "16-bit" : "32-bit");
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        m_Objects.push_back(mesh);
        // The index width is chosen while the mesh is still empty, before SetTriangles stores any
        // index.
        ASSERT_TRUE(mesh->SetUse16BitIndices(use16));
        Mesh* cube = MakeCube();
        m_Objects.push_back(cube);
        mesh->SetVertices(cube->GetVertices().data(), 8);
        std::vector<UInt32> t;
        cube->GetTriangles(t);
        mesh->SetTriangles(t.data(), t.size(), 0, false);

        // The same mesh as a big-endian file holds it: every value reversed, each index in its size.
        std::vector<UInt8> bytes;
        WriteObjectToVector(*mesh, &bytes);
        TypeTree tree = StoredTreeOf(*mesh);
        // Encoding with the swap flag set reverses each value by its type in the tree. The index
        // buffer is stored as single bytes, which have nothing to reverse, so its content comes
        // out unchanged and has to be swapped by hand below.
        kdata::Json value = kdata::DecodeValue(tree, bytes.data(), bytes.size(), 0, false, nullptr);
        std::vector<UInt8> swapped;
        kdata::EncodeValue(tree, value, true, nullptr, swapped, "mesh");
        const std::vector<UInt8>& indices = mesh->GetIndexBuffer();
        // The unchanged index bytes are located by content, and the assertion stops the test
        // before the loop could write past the end.
        auto at = std::search(swapped.begin(), swapped.end(), indices.begin(), indices.end());
        ASSERT_NE(at, swapped.end());
        // Two or four bytes per index. A 16-bit index 1, held as 01 00 on a little-endian machine,
        // becomes 00 01, while the order of the indices stays the same.
        const int size = mesh->GetIndexSize();
        for (size_t i = 0; i < indices.size(); i += size_t(size))
            std::reverse(at + long(i), at + long(i) + size);

        // The same swapped bytes go through both readers: the streamed one, which gets no stored
        // tree, and the tolerant one, which is led by the tree. Each must give back indices in the
        // machine's own order.
        for (bool streamed : {true, false})
        {
            Mesh* loaded = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
            m_Objects.push_back(loaded);
            if (streamed)
            {
                MemoryCacherRead cache(swapped.data(), int(swapped.size()));
                StreamedBinaryRead<true> reader;
                reader.Init(0);
                reader.GetCachedReader().InitRead(cache, 0, int(swapped.size()));
                loaded->VirtualRedirectTransfer(reader);
                // The read is ended while the cache over the swapped bytes is still alive.
                reader.GetCachedReader().End();
            }
            else
                ReadThroughStoredTree(*loaded, tree, swapped, true);
            EXPECT_EQ(loaded->GetIndexBuffer(), indices) << (streamed ? "streamed" : "tolerant");
            EXPECT_EQ(loaded->GetVertices(), mesh->GetVertices());
        }
    }
    EXPECT_TRUE(Errors().empty());
}

// A stored list sub-mesh whose index count is not a whole number of triangles loads without its partial
// triangle, with a message; triangles are extracted only where three indices are there.
TEST_F(RenderTest, StoredListSubMeshesLoseTheirPartialTriangle)
{
    Mesh* cube = MakeCube();
    m_Objects.push_back(cube);
    std::vector<UInt8> own;
    WriteObjectToVector(*cube, &own);
    TypeTree tree = StoredTreeOf(*cube);
    const kdata::Json value = kdata::DecodeValue(tree, own.data(), own.size(), 0, false, nullptr);
    ASSERT_EQ(value["m_SubMeshes"].size(), 1u);
    // The cases below count from these 36 indices (12 triangles), so a different cube would make
    // their numbers meaningless.
    ASSERT_EQ(value["m_SubMeshes"][0]["indexCount"], 36);
    // Encodes a changed value and reads it into a new mesh, so no case sees what an earlier one
    // loaded.
    auto load = [&](const kdata::Json& stored) {
        std::vector<UInt8> bytes;
        kdata::EncodeValue(tree, stored, false, nullptr, bytes, "mesh");
        Mesh* loaded = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        m_Objects.push_back(loaded);
        ReadThroughStoredTree(*loaded, tree, bytes, false);
        return loaded;
    };
    // The kept count is the stored one rounded down to a multiple of 3: 35 gives 33, and 2 gives
    // 0, a sub-mesh with no triangle at all.
    const struct
    {
        int stored, kept;
    } cases[] = {{2, 0}, {5, 3}, {35, 33}, {36, 36}};
    for (const auto& c : cases)
    {
        kdata::Json stored = value;
        stored["m_SubMeshes"][0]["indexCount"] = c.stored;
        // Messages pile up over the whole test, so each case looks only at those added after this
        // point.
        const size_t earlier = Errors().size();
        Mesh* loaded = load(stored);
        const std::vector<std::string> all = Errors();
        const std::vector<std::string> errors(all.begin() + long(earlier), all.end());
        EXPECT_EQ(errors.size(), c.stored == c.kept ? 0u : 1u) << c.stored;
        for (const std::string& error : errors)
            EXPECT_NE(error.find("not a multiple of 3"), std::string::npos) << error;
        EXPECT_EQ(loaded->GetSubMesh(0).indexCount, UInt32(c.kept)) << c.stored;
        EXPECT_EQ(loaded->GetSubMesh(0).triangleCount, UInt32(c.kept / 3)) << c.stored;
        UInt32 triangle[3];
        EXPECT_EQ(loaded->ExtractTriangle(0, triangle), c.kept > 0) << c.stored;
        // Triangles count from 0, so kept / 3 is the first number past the end: with 33 indices,
        // triangle 10 is the last and 11 must be refused.
        EXPECT_FALSE(loaded->ExtractTriangle(UInt32(c.kept / 3), triangle)) << c.stored;
    }

    // Two sub-meshes over one range, the second reaching past what the first is rewritten to: the
    // second then reads four of its six indices, and no triangle is taken from the last one alone
    const size_t earlier = Errors().size();
    kdata::Json shared = value;
    // The buffer is a list of bytes: 14 of them make seven 16-bit indices, enough for the six that
    // the longer sub-mesh claims.
    shared["m_IndexBuffer"] = kdata::Json::array();
    for (int i = 0; i < 14; ++i)
        shared["m_IndexBuffer"].push_back(0);
    // The counts 3 and 6 are both whole triangles, so loading cuts nothing and adds no message.
    // The copied record keeps the same start, which makes the two ranges overlap.
    shared["m_SubMeshes"][0]["indexCount"] = 3;
    shared["m_SubMeshes"].push_back(shared["m_SubMeshes"][0]);
    shared["m_SubMeshes"][1]["indexCount"] = 6;
    Mesh* overlapping = load(shared);
    ASSERT_EQ(overlapping->GetSubMeshCount(), 2u);
    const UInt16 six[6] = {0, 1, 2, 2, 3, 0};
    ASSERT_TRUE(overlapping->SetTriangles(six, 6, 0, false));
    std::vector<UInt32> all;
    overlapping->GetTriangles(all);
    // Six indices from the first sub-mesh and the four that the second can still read.
    ASSERT_EQ(all.size(), 10u);
    UInt32 triangle[3];
    // Triangles 0 and 1 belong to the first sub-mesh, and 2 takes three of the second's four
    // indices. Triangle 3 would have only the one left over, so it is refused even though the
    // second sub-mesh claims six.
    EXPECT_TRUE(overlapping->ExtractTriangle(2, triangle));
    EXPECT_FALSE(overlapping->ExtractTriangle(3, triangle));
    EXPECT_EQ(Errors().size(), earlier);
}

TEST_F(RenderTest, FilterStoredUnderTheOldFieldNameLoadsItsMesh)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    MeshFilter* filter = MakeRendered(mesh, Vector3f(0, 0, 0))->QueryComponent<MeshFilter>();
    kdata::Json tree = kdata::TypeTreeToJson(StoredTreeOf(*filter));
    // Guards the test itself: if no child were called m_Mesh, the tree would stay current and the
    // old name would never be tried.
    bool renamed = false;
    for (kdata::Json& child : tree["children"])
        if (child["name"] == "m_Mesh")
        {
            // Only the name and the type string change. The layout of the reference stays as it
            // was, so bytes written by the current filter fit the renamed tree.
            child["name"] = "m_LodMesh";
            child["type"] = "PPtr<LodMesh>";
            renamed = true;
        }
    ASSERT_TRUE(renamed);
    TypeTree stored;
    kdata::JsonToTypeTree(tree, stored);

    // A filter on a game object with a renderer, stored with the mesh, then emptied and read back.
    Krelo::GameObject* other = MakeRendered(mesh, Vector3f(0, 0, 0));
    MeshFilter* fresh = other->QueryComponent<MeshFilter>();
    std::vector<UInt8> bytes;
    WriteObjectToVector(*fresh, &bytes);
    // Emptied after writing, so a mesh found later can only have come from the stored bytes. The
    // renderer's cached mesh has to go with it.
    fresh->SetSharedMesh(nullptr);
    ASSERT_EQ(other->QueryComponent<MeshRenderer>()->GetCachedMesh(), nullptr);
    ReadThroughStoredTree(*fresh, stored, bytes, false);
    fresh->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(static_cast<Mesh*>(fresh->GetSharedMesh()), mesh);
    // The renderer on the same game object must have its mesh back as well, without the test
    // setting it there.
    EXPECT_EQ(other->QueryComponent<MeshRenderer>()->GetCachedMesh(), mesh);
    EXPECT_TRUE(Errors().empty());
}
