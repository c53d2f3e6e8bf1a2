// kdata's meshes: readable descriptions, Wavefront OBJ files, the built-in primitives and the files
// they become; bad input is refused with an error naming its place.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Serialize/DataFileTestUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

using kdata::Json;

namespace
{
// Lets unique_ptr release a mesh through DestroyObject instead of delete, since NewMesh gets it
// from Object::Produce and not from new.
struct MeshDeleter
{
    void operator()(Mesh* mesh) const { DestroyObject(mesh); }
};
// Owns the mesh, so it is also released when an ASSERT leaves the test early or an exception
// passes through.
typedef std::unique_ptr<Mesh, MeshDeleter> MeshPtr;

// Makes an empty mesh by class ID. The classes have to be registered before Produce can find one,
// and doing it here on each call lets any test run alone.
MeshPtr NewMesh()
{
    kdata::EnsureEngineClasses();
    return MeshPtr(static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kObjectCreationDefault)));
}

// The error text of building, or "" when it built.
std::string DescriptionError(Json const& description)
{
    MeshPtr mesh = NewMesh();
    try
    {
        kdata::BuildMeshFromDescription(description, *mesh);
    }
    catch (kdata::Error const& error)
    {
        // The mesh was new, so a vertex count of 0 shows that the description was refused before
        // any vertices were set.
        EXPECT_EQ(mesh->GetVertexCount(), 0u) << "nothing set on failure";
        return error.what();
    }
    return "";
}

// Does the same for OBJ text. The name "t.obj" is what the errors start with, as in "t.obj:4:
// ...". The result is empty when the text was accepted.
std::string ObjError(std::string const& text)
{
    MeshPtr mesh = NewMesh();
    try
    {
        kdata::BuildMeshFromObj(text, "t.obj", *mesh);
    }
    catch (kdata::Error const& error)
    {
        return error.what();
    }
    return "";
}
} // namespace

TEST(KdataMesh, DescriptionBuildsEveryChannelAndSurvivesTheDataFile)
{
    // A quad 2 wide and 1 high with one triangle given as a list and the other as a strip, so that
    // both forms of sub-mesh are built. Normals are left out on purpose.
    Json description = Json::parse(R"({"name": "Quad",
        "vertices": [[0, 0, 0], [2, 0, 0], [2, 1, 0], [0, 1, 0]],
        "uv": [[0, 0], [1, 0], [1, 1], [0, 1]],
        "colors": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1], [1, 1, 1, 0]],
        "subMeshes": [[0, 1, 2], {"strip": [0, 2, 3]}]})");
    MeshPtr mesh = NewMesh();
    kdata::BuildMeshFromDescription(description, *mesh);
    EXPECT_EQ(mesh->GetName(), std::string("Quad"));
    ASSERT_EQ(mesh->GetSubMeshCount(), 2u);
    EXPECT_EQ(mesh->GetSubMesh(1).isTriStrip, 1u);
    // Colours are given from 0 to 1 and stored as bytes from 0 to 255, so [0, 1, 0, 1] becomes 0,
    // 255, 0, 255.
    EXPECT_EQ(mesh->GetColors()[1], ColorRGBA32(0, 255, 0, 255));
    // No normals given: smooth ones from the triangles, facing -z or +z for this flat quad.
    ASSERT_EQ(mesh->GetTangentSpace().size(), 4u);
    EXPECT_NEAR(std::fabs(mesh->GetTangentSpace()[0].normal.z), 1.0f, 1e-5f);
    // The bounds hold a centre and half sizes: x runs from 0 to 2, so its centre is 1, and y runs
    // from 0 to 1, so its extent is 0.5.
    EXPECT_FLOAT_EQ(mesh->GetBounds().m_Center.x, 1.0f);
    EXPECT_FLOAT_EQ(mesh->GetBounds().m_Extent.y, 0.5f);

    // Through a data file and back into a fresh mesh.
    std::vector<UInt8> file = kdata::BuildDataFile(kdata::MeshFileDescription(*mesh));
    Json dump = kdata::DumpDataFile(file, "quad");
    ASSERT_EQ(dump["objects"].size(), 1u);
    EXPECT_EQ(dump["objects"][0]["fields"]["m_Name"], "Quad");
    std::vector<UInt8> bytes;
    // The fresh mesh is filled from the object's own serialized bytes, written here; the data file
    // above is checked through its dump.
    WriteObjectToVector(*mesh, &bytes);
    MeshPtr loaded = NewMesh();
    ReadObjectFromVector(loaded.get(), bytes);
    EXPECT_EQ(loaded->GetIndexBuffer(), mesh->GetIndexBuffer());
    EXPECT_EQ(loaded->GetVertices().size(), 4u);
}

TEST(KdataMesh, BadDescriptionsNameTheirPlace)
{
    struct Case
    {
        const char* json;
        // The whole message, compared for equality. Positions count from 0: in "index 2 is 1" the
        // third entry of the list holds 1, while a mesh of one vertex has only index 0.
        const char* error;
    } cases[] = {
        {R"([1, 2])", "mesh: a JSON object"},
        {R"({"vertices": [[0, 0]]})", "mesh.vertices[0]: 3 numbers"},
        {R"({"vertices": [[0, 0, "x"]]})", "mesh.vertices[0]: \"x\" is not a finite number"},
        {R"({"vertices": [[0, 0, 0]], "uv": [[0, 0], [1, 1]]})", "mesh: 2 uv for 1 vertices"},
        {R"({"vertices": [[0, 0, 0]], "subMeshes": [[0, 0]]})", "mesh: sub-mesh 0 has 2 indices, not a multiple of 3"},
        {R"({"vertices": [[0, 0, 0]], "subMeshes": [[0, 0, 1]]})",
         "mesh: sub-mesh 0: index 2 is 1, past the last of 1 vertices"},
        {R"({"vertices": [[0, 0, 0]], "subMeshes": [{"strip": [-1]}]})",
         "mesh.subMeshes[0].strip[0]: -1 is not a vertex index"},
        {R"({"vertices": [[0, 0, 0]], "subMeshes": 3})", "mesh.subMeshes: an array"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescriptionError(Json::parse(c.json)), c.error) << c.json;

    // One vertex more than a mesh may hold.
    Json many = Json::object();
    many["vertices"] = Json::array();
    for (int i = 0; i < 65536; ++i)
        many["vertices"].push_back(Json::array({0, 0, 0}));
    // The array is already in memory, so the message can give its full length. A mesh file is
    // stopped while it is read and can only say "more than 65535".
    EXPECT_EQ(DescriptionError(many), "mesh.vertices: 65536 entries; a mesh holds at most 65535 vertices");
}

TEST(KdataMesh, ObjFacesGroupsAndIndices)
{
    // The first line ends in CR LF and the rest in LF, and the o, g and s lines have to be
    // accepted. The red quad makes 4 vertices. The blue one makes 4 more, because its corners at
    // positions 2 and 3 use a different uv. The last red face reuses three red corners, which
    // leaves 8.
    const char* text = "# two quads, two materials\r\n"
                       "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                       "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                       "vn 0 0 1\n"
                       "o quads\ng first\ns off\n"
                       "usemtl red\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
                       "usemtl blue\nf 2/1/1 5/2/1 6/3/1 -4/4/1\n"
                       "usemtl red\nf 1/1/1 3/3/1 4/4/1\n";
    MeshPtr mesh = NewMesh();
    kdata::BuildMeshFromObj(text, "quads.obj", *mesh);
    // Faces are gathered by material, not by run: red comes back after blue and still adds to the
    // first sub-mesh. Its quad gives 2 triangles and 6 indices, and the triangle after it 3 more,
    // 9 in all.
    ASSERT_EQ(mesh->GetSubMeshCount(), 2u) << "red and blue, in order of appearance";
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 9u) << "two fan triangles and one more";
    EXPECT_EQ(mesh->GetSubMesh(1).indexCount, 6u);
    // Corners shared with the same position, uv and normal are one vertex.
    EXPECT_EQ(mesh->GetVertexCount(), 8u);
    // A quad with corners A B C D is split into A B C and A C D. So blue[1] is B (5/2/1), blue[2]
    // is C and blue[5] is D, the corner written as -4. With 6 positions read, -4 counts back from
    // the end to position 3, which is (1, 1, 0).
    std::vector<UInt32> blue;
    mesh->GetTriangles(blue, 1);
    EXPECT_EQ(mesh->GetVertices()[blue[5]], Vector3f(1, 1, 0)) << "-4 is the third position";
    EXPECT_EQ(mesh->GetUV()[blue[1]].x, 1.0f);
    EXPECT_EQ(mesh->GetTangentSpace()[blue[2]].normal, Vector3f(0, 0, 1));

    // Without normals in the file the mesh gets computed ones.
    MeshPtr plain = NewMesh();
    kdata::BuildMeshFromObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "t.obj", *plain);
    EXPECT_NEAR(std::fabs(plain->GetTangentSpace()[0].normal.z), 1.0f, 1e-5f);
    // Only normals are computed when they are missing; uv that the file doesn't give stay empty.
    EXPECT_TRUE(plain->GetUV().empty());
}

// A face wound against its normals (Cross(b - a, c - a) pointing away from them) is culled from the side
// they light: `kdata mesh` gives one warning for the mesh, with the count of such faces and the first one's place
// after its file. A face seen from both sides is fine as a reversed twin with reversed normals, not as
// one on the same vertices (that twin is lit from behind).
TEST(KdataMesh, FacesWindingAgainstTheirNormalsAreOneWarning)
{
    struct Case
    {
        // The extension picks the reader: OBJ text for .obj, a JSON description for .json.
        char const* file;
        std::string source;
        std::string warning; // after the file's path; empty: none
    };
    // A unit square in z = 0, normal 1 toward +z and 2 toward -z.
    std::string const square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 -1\n";
    // Description vertices 0-2 face +z, 3-5 are their copies facing -z.
    std::string const twins =
        R"("vertices": [[0,0,0],[1,0,0],[0,1,0],[0,0,0],[1,0,0],[0,1,0]],
           "normals": [[0,0,1],[0,0,1],[0,0,1],[0,0,-1],[0,0,-1],[0,0,-1]])";
    Case const cases[] = {
        {"ccw.obj", square + "f 1//1 2//1 3//1 4//1\nf 4//2 3//2 2//2 1//2\n", ""},
        // The quad on line 9 is two triangles and one face; the first in the file comes first.
        {"against.obj", square + "usemtl a\nf 1//1 2//1 3//1\nf 1//2 2//2 3//2 4//2\nusemtl b\nf 3//1 2//1 1//1\n",
         ":9: 2 faces wind against their normals (the first here)"},
        {"unlit.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 3 2 1\n", ""},
        {"ramp.json",
         R"({"vertices": [[0,0,0],[1,0,0],[1,0.5,1],[0,0.5,1]], "normals": [[0,0.89,-0.45],[0,0.89,-0.45],[0,0.89,-0.45],[0,0.89,-0.45]],
             "subMeshes": [[0,2,1, 0,3,2]]})",
         ""},
        {"double.json", "{" + twins + R"(, "subMeshes": [[0,1,2, 3,5,4]]})", ""},
        {"shared.json", "{" + twins + R"(, "subMeshes": [[0,1,2], [3,4,5, 0,2,1]]})",
         ": mesh.subMeshes[1] triangle 0: 2 faces wind against their normals (the first here)"},
        {"one.json", "{" + twins + R"(, "subMeshes": [{"strip": [0,2,1]}, [0,1,2, 0,2,1]]})",
         ": mesh.subMeshes[1] triangle 1: 1 face winds against its normals (the first here)"},
    };
    TempFolder folder;
    for (Case const& c : cases)
    {
        std::string const path = folder.File(c.file);
        kdata::WriteBinaryFile(path, std::vector<UInt8>(c.source.begin(), c.source.end()));
        std::ostringstream out, err;
        // Status 0 even when a warning is expected: the mesh is still written.
        ASSERT_EQ(0, kdata::RunKdata({"mesh", path, "-o", folder.File("mesh.data")}, out, err)) << c.file << ": " << err.str();
        if (c.warning.empty())
        {
            // Nothing at all may be said, not just no warning.
            EXPECT_EQ("", err.str()) << c.file;
            continue;
        }
        std::string const said = err.str();
        // Position 0 requires the text to stand at the very start of err, before anything else.
        EXPECT_EQ(0u, said.find("kdata mesh: warning: " + path + c.warning)) << c.file << ": " << said;
        // The first and last places of the word are the same only if it appears once.
        EXPECT_EQ(said.find("warning"), said.rfind("warning")) << c.file << ": one warning\n" << said;
    }
}

TEST(KdataMesh, BadObjFilesNameTheirLine)
{
    // OBJ indices count from 1, or back from the end when negative. With 3 positions read, -4
    // would be position 0, so it is refused like 0 and 4. Positions, uv and normals are counted
    // apart, which is why 1/1 fails with 0 entries when there are no vt lines. 1e99 fits a double
    // but not a float, and the 20-digit index is more than 64 bits hold.
    struct Case
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"v 0 0\n", "t.obj:1: needs 3 numbers"},
        {"v 0 0 nan\n", "t.obj:1: 'nan' is not a finite number"},
        {"v 0 0 1e99\n", "t.obj:1: '1e99' is not a finite number"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "t.obj:4: a face needs at least three corners"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "t.obj:4: index 4 is outside the 3 entries so far"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "t.obj:4: index 0 is outside the 3 entries so far"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n", "t.obj:4: index -4 is outside the 3 entries so far"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/1 3/1\n", "t.obj:4: index 1 is outside the 0 entries so far"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//x 2 3\n", "t.obj:4: 'x' is not an index"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1/1 2 3\n", "t.obj:4: '1/1/1/1' has more than three parts"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999999999999\n",
         "t.obj:4: '99999999999999999999' is not an index"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjError(c.text), c.error) << c.text;

    // More distinct corners than a mesh holds.
    std::string big;
    // Makes 65538 positions, each with its own x. The faces below take them three at a time and
    // use every one, since 65538 is 3 times 21846, so the mesh would need three vertices more than
    // the limit.
    for (int i = 0; i < 65536 + 2; ++i)
        big += "v " + std::to_string(i) + " 0 0\n";
    for (int i = 1; i + 2 <= 65536 + 2; i += 3)
        big += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    big += "f 65536 65537 65538\n";
    // The limit concerns the whole mesh, so the message names the file without a line.
    EXPECT_EQ(ObjError(big), "t.obj: more than 65535 distinct vertices");
}

TEST(KdataMesh, PrimitivesAreClosedOutwardFacingAndSized)
{
    // The extent is half the size, so the cube is 1 wide and the capsule 2 high. The flag flat
    // marks the plane, which has one side only and can't pass the tests for a closed, outward
    // facing solid.
    struct Case
    {
        kdata::PrimitiveMesh kind;
        const char* name;
        Vector3f extent;
        bool flat;
    } cases[] = {{kdata::PrimitiveMesh::kCube, "Cube", {0.5f, 0.5f, 0.5f}, false},
                 {kdata::PrimitiveMesh::kSphere, "Sphere", {0.5f, 0.5f, 0.5f}, false},
                 {kdata::PrimitiveMesh::kCapsule, "Capsule", {0.5f, 1.0f, 0.5f}, false},
                 {kdata::PrimitiveMesh::kCylinder, "Cylinder", {0.5f, 1.0f, 0.5f}, false},
                 {kdata::PrimitiveMesh::kPlane, "Plane", {5.0f, 0.0f, 5.0f}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshPtr mesh = NewMesh();
        kdata::BuildPrimitiveMesh(c.kind, *mesh);
        EXPECT_EQ(mesh->GetName(), std::string(c.name));
        const AABB& bounds = mesh->GetBounds();
        EXPECT_NEAR(Magnitude(bounds.m_Center), 0.0f, 1e-5f);
        EXPECT_NEAR(bounds.m_Extent.x, c.extent.x, 1e-5f);
        EXPECT_NEAR(bounds.m_Extent.y, c.extent.y, 1e-5f);
        EXPECT_NEAR(bounds.m_Extent.z, c.extent.z, 1e-5f);
        // Fatal, together with the next line: there has to be one uv and one tangent frame for
        // each vertex.
        ASSERT_EQ(mesh->GetUV().size(), mesh->GetVertexCount());
        ASSERT_EQ(mesh->GetTangentSpace().size(), mesh->GetVertexCount());

        // Every triangle is non-degenerate and faces away from the centre (up for the plane), and
        // the faces' areas add up to a closed surface: their vector sum is zero.
        std::vector<UInt32> triangles;
        mesh->GetTriangles(triangles);
        ASSERT_FALSE(triangles.empty());
        const std::vector<Vector3f>& v = mesh->GetVertices();
        Vector3f areaSum(0, 0, 0);
        int inward = 0, degenerate = 0;
        for (size_t i = 0; i < triangles.size(); i += 3)
        {
            const Vector3f a = v[triangles[i]], b = v[triangles[i + 1]], cc = v[triangles[i + 2]];
            // The cross product points to the side the triangle faces by its winding, and its
            // length is twice the area. The factor of 2 doesn't matter for the sign or for a sum
            // that should be zero.
            const Vector3f face = Cross(b - a, cc - a);
            const Vector3f centroid = (a + b + cc) * (1.0f / 3);
            degenerate += SqrMagnitude(face) < 1e-12f ? 1 : 0;
            // These solids are convex and centred on the origin, so the direction from the origin
            // to a triangle's centre points outward, and a positive dot product means the face
            // does too. The plane's own centroids lie at y = 0 and say nothing about its side, so
            // up is used there. A result of 0 also counts as wrong.
            inward += Dot(face, c.flat ? Vector3f(0, 1, 0) : centroid) <= 0 ? 1 : 0;
            areaSum += face;
        }
        EXPECT_EQ(degenerate, 0);
        EXPECT_EQ(inward, 0);
        // The plane is left out because it is open: at 10 by 10 its doubled areas add up to a
        // vector 200 long, not zero.
        if (!c.flat)
        {
            EXPECT_NEAR(Magnitude(areaSum), 0.0f, 1e-3f);
        }
        // Stored normals have to be unit length as they are; nothing here normalizes them first.
        for (const Tangent& t : mesh->GetTangentSpace())
            EXPECT_NEAR(Magnitude(t.normal), 1.0f, 1e-4f);
    }
}

// A mesh file whose vertices run past the limit is refused where the count passes it, while it is
// parsed: the rest of the array (here 16 MB of a million vertices, then a broken tail) is never read
// into values.
TEST(KdataMesh, AFileOfTooManyVerticesIsRefusedWhereTheCountPassesTheLimit)
{
    TempFolder folder;
    std::string const path = folder.File("huge.json");
    std::string text = "{\"vertices\": [";
    for (int i = 0; i < 1000000; i++)
        text += i == 0 ? "[0,0,0]" : ",[0,0,0]";
    // The word isn't valid JSON and the brackets are never closed, so a reader that went on to the
    // end would report a syntax error. Getting the limit message instead shows that it stopped
    // earlier.
    text += ", broken";
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
    std::ostringstream o, err;
    EXPECT_EQ(kdata::RunKdata({"mesh", path, "-o", folder.File("huge.data")}, o, err), 1);
    EXPECT_NE(err.str().find("mesh.vertices: more than 65535 entries; a mesh holds at most 65535 vertices"), std::string::npos)
        << err.str();
}

TEST(KdataMesh, CommandLineAndBuiltinResourceFile)
{
    TempFolder folder;
    // Here out is the path of the data file; the stream for printed text is o.
    std::string obj = folder.File("tri.obj"), out = folder.File("tri.data");
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    kdata::WriteBinaryFile(obj, std::vector<UInt8>(text.begin(), text.end()));
    std::ostringstream o, err;
    ASSERT_EQ(kdata::RunKdata({"mesh", obj, "-o", out}, o, err), 0) << err.str();
    Json dump = kdata::DumpDataFile(kdata::ReadBinaryFile(out), "tri");
    // An OBJ mesh takes its name from the file, without folder and extension, unless --name gives
    // one as below.
    EXPECT_EQ(dump["objects"][0]["fields"]["m_Name"], "tri");
    ASSERT_EQ(kdata::RunKdata({"mesh", obj, "-o", out, "--name", "Triangle"}, o, err), 0) << err.str();
    EXPECT_EQ(kdata::DumpDataFile(kdata::ReadBinaryFile(out), "tri")["objects"][0]["fields"]["m_Name"], "Triangle");

    std::string bad = folder.File("bad.json");
    std::string broken = R"({"vertices": [[0, 0, 0]], "subMeshes": [[0, 0, 3]]})";
    kdata::WriteBinaryFile(bad, std::vector<UInt8>(broken.begin(), broken.end()));
    EXPECT_EQ(kdata::RunKdata({"mesh", bad, "-o", out}, o, err), 1);
    // The command's name comes first and then the place in the description. The third index is 3,
    // while the only vertex is 0.
    EXPECT_NE(err.str().find("kdata mesh: mesh: sub-mesh 0: index 2 is 3"), std::string::npos) << err.str();
    // With no input file the command line itself is wrong, hence 2 and not 1.
    EXPECT_EQ(kdata::RunKdata({"mesh", "-o", out}, o, err), 2);

    std::string builtin = folder.File("krelo default resources");
    ASSERT_EQ(kdata::RunKdata({"builtin", "-o", builtin}, o, err), 0) << err.str();
    Json resources = kdata::DumpDataFile(kdata::ReadBinaryFile(builtin), "builtin");
    // Collects only the meshes, by id. The whole map is compared below, so a mesh that is missing,
    // added, renamed or moved to another id fails the test.
    std::map<int, std::string> names;
    // The primitive meshes among the engine's other built-in resources
    for (const Json& object : resources["objects"])
        if (object["class"] == "Mesh")
            names[object["id"].get<int>()] = object["fields"]["m_Name"].get<std::string>();
    EXPECT_EQ(names, (std::map<int, std::string>{{10200, "Sphere.mb"},
                                                  {10202, "Cube.mb"},
                                                  {10203, "Cylinder.mb"},
                                                  {10204, "Plane.mb"},
                                                  {10205, "Capsule.mb"},
                                                  {10206, "New-Cylinder.mb"},
                                                  {10207, "New-Sphere.mb"},
                                                  {10208, "New-Capsule.mb"},
                                                  {10209, "New-Plane.mb"}}));
}
