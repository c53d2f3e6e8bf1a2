// kdata mesh: meshes from a readable description or a Wavefront OBJ file, and the primitive meshes
// of the built-in resource file. Every count and index is checked before the mesh sees it, so a bad
// input is an error naming its place, never a refused setter.
//
// Sections (each marked "[SECTION] name" below):
//   Geometry and description rows
//   Wavefront OBJ
//   Primitives
//   The mesh builds
//   The built-in meshes and mesh files

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "tools/kdata/Kdata.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

namespace kdata
{
// [SECTION] Geometry and description rows

namespace
{
const size_t kMaxVertices = 65535;
// An OBJ file larger than this is refused before it is parsed.
const size_t kMaxObjBytes = size_t(64) << 20;
// Corners of one OBJ face (fan-triangulated).
const size_t kMaxFaceCorners = 1024;
const float kPi = 3.14159265358979f;

struct MeshObjectDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};

// Plain geometry before it becomes a mesh.
struct Geometry
{
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uv;
    std::vector<Vector2f> uv1;
    std::vector<float> tangents; // x, y, z, w per vertex
    std::vector<ColorRGBA32> colors;
    struct Part
    {
        std::vector<UInt32> indices;
        bool strip = false;
        std::vector<size_t> lines; // an OBJ file's: the line of each triangle's face
    };
    std::vector<Part> subMeshes;
};

// The geometry into the mesh; every check has been made, so no setter refuses.
void FillMesh(Geometry const& g, std::string const& name, Mesh& mesh, std::string const& where)
{
    size_t n = g.vertices.size();
    if (n > kMaxVertices)
        throw Error(where + ": " + std::to_string(n) + " vertices; a mesh holds at most 65535");
    auto check = [&](size_t count, char const* channel) {
        if (count != 0 && count != n)
            throw Error(where + ": " + std::to_string(count) + " " + channel + " for " + std::to_string(n) +
                        " vertices");
    };
    check(g.normals.size(), "normals");
    check(g.uv.size(), "uv");
    check(g.uv1.size(), "uv1");
    check(g.tangents.size() / 4, "tangents");
    check(g.colors.size(), "colors");
    for (size_t s = 0; s < g.subMeshes.size(); ++s)
    {
        Geometry::Part const& part = g.subMeshes[s];
        std::string at = where + ": sub-mesh " + std::to_string(s);
        if (!part.strip && part.indices.size() % 3 != 0)
            throw Error(at + " has " + std::to_string(part.indices.size()) + " indices, not a multiple of 3");
        for (size_t i = 0; i < part.indices.size(); ++i)
            if (part.indices[i] >= n)
                throw Error(at + ": index " + std::to_string(i) + " is " + std::to_string(part.indices[i]) +
                            ", past the last of " + std::to_string(n) + " vertices");
    }

    mesh.SetName(name);
    mesh.SetVertices(g.vertices.data(), n);
    if (!g.uv.empty())
        mesh.SetUV(g.uv.data(), n);
    if (!g.uv1.empty())
        mesh.SetUV1(g.uv1.data(), n);
    if (!g.colors.empty())
        mesh.SetColors32(g.colors.data(), n);
    mesh.SetSubMeshCount(unsigned(std::max<size_t>(g.subMeshes.size(), 1)));
    for (size_t s = 0; s < g.subMeshes.size(); ++s)
        mesh.SetTriangles(g.subMeshes[s].indices.data(), g.subMeshes[s].indices.size(), unsigned(s),
                          g.subMeshes[s].strip);
    // Without normals of its own the mesh gets smooth ones from its triangles.
    if (!g.normals.empty())
        mesh.SetNormals(g.normals.data(), n);
    else if (n != 0)
        mesh.RecalculateNormals();
    if (!g.tangents.empty())
        mesh.SetTangents(g.tangents.data(), n);
    mesh.RecalculateBounds();
}

// A JSON array of arrays of `width` finite numbers.
std::vector<float> Rows(Json const& json, char const* key, size_t width, std::string const& where)
{
    std::vector<float> out;
    if (!json.contains(key))
        return out;
    Json const& rows = json[key];
    std::string at = where + "." + key;
    if (!rows.is_array())
        throw Error(at + ": an array of " + std::to_string(width) + "-number arrays");
    if (rows.size() > kMaxVertices)
        throw Error(at + ": " + std::to_string(rows.size()) + " entries; a mesh holds at most 65535 vertices");
    out.reserve(rows.size() * width);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        Json const& row = rows[i];
        if (!row.is_array() || row.size() != width)
            throw Error(at + "[" + std::to_string(i) + "]: " + std::to_string(width) + " numbers");
        for (Json const& value : row)
        {
            if (!value.is_number() || !std::isfinite(value.get<double>()))
                throw Error(at + "[" + std::to_string(i) + "]: " + value.dump() + " is not a finite number");
            out.push_back(value.get<float>());
        }
    }
    return out;
}

std::vector<UInt32> Indices(Json const& json, std::string const& where)
{
    if (!json.is_array())
        throw Error(where + ": an array of vertex indices");
    std::vector<UInt32> out;
    out.reserve(json.size());
    for (size_t i = 0; i < json.size(); ++i)
    {
        if (!json[i].is_number_integer() || json[i].get<long long>() < 0 ||
            json[i].get<long long>() > (long long)kMaxVertices)
            throw Error(where + "[" + std::to_string(i) + "]: " + json[i].dump() + " is not a vertex index");
        out.push_back(json[i].get<UInt32>());
    }
    return out;
}

// A mesh description's watch while it is parsed: the rows of each vertex channel are counted as they
// end, and one past the limit is refused there, before the rest of its array becomes JSON values (ten
// million vertices would take gigabytes and minutes first).
Json::parser_callback_t CountVertexRows()
{
    struct Count
    {
        std::string channel;
        size_t rows = 0;
    };
    std::shared_ptr<Count> count = std::make_shared<Count>();
    return [count](int depth, Json::parse_event_t event, Json& parsed) {
        static char const* const channels[] = {"vertices", "normals", "uv", "uv1", "tangents", "colors"};
        if (event == Json::parse_event_t::key && depth == 1)
        {
            std::string const& key = parsed.get_ref<std::string const&>();
            bool const known = std::find(std::begin(channels), std::end(channels), key) != std::end(channels);
            count->channel = known ? key : std::string();
            count->rows = 0;
        }
        else if (event == Json::parse_event_t::array_end && depth == 2 && !count->channel.empty() && ++count->rows > kMaxVertices)
            throw Error("mesh." + count->channel + ": more than " + std::to_string(kMaxVertices) +
                        " entries; a mesh holds at most 65535 vertices");
        return true;
    };
}

template<class T, size_t W>
std::vector<T> AsVectors(std::vector<float> const& flat)
{
    std::vector<T> out(flat.size() / W);
    for (size_t i = 0; i < out.size(); ++i)
        std::memcpy(&out[i], &flat[i * W], sizeof(float) * W);
    return out;
}

// [SECTION] Wavefront OBJ

struct ObjCorner
{
    long v = 0, vt = 0, vn = 0; // resolved, 1-based; 0 absent
};

// A 1-based or negative (relative) OBJ index resolved against the count so far.
long ResolveObjIndex(char const* text, size_t count, std::string const& where)
{
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (end == text || errno != 0)
        throw Error(where + ": '" + text + "' is not an index");
    long long resolved = value < 0 ? (long long)count + value + 1 : value;
    if (value == 0 || resolved < 1 || resolved > (long long)count)
        throw Error(where + ": index " + std::to_string(value) + " is outside the " + std::to_string(count) +
                    " entries so far");
    return long(resolved);
}

ObjCorner ParseCorner(std::string const& token, size_t positions, size_t uvs, size_t normals,
                      std::string const& where)
{
    ObjCorner corner;
    std::string parts[3];
    size_t count = 0, start = 0;
    for (size_t i = 0; i <= token.size(); ++i)
    {
        if (i == token.size() || token[i] == '/')
        {
            if (count == 3)
                throw Error(where + ": '" + token + "' has more than three parts");
            parts[count++] = token.substr(start, i - start);
            start = i + 1;
        }
    }
    corner.v = ResolveObjIndex(parts[0].c_str(), positions, where);
    if (count > 1 && !parts[1].empty())
        corner.vt = ResolveObjIndex(parts[1].c_str(), uvs, where);
    if (count > 2 && !parts[2].empty())
        corner.vn = ResolveObjIndex(parts[2].c_str(), normals, where);
    return corner;
}

void ReadFloats(std::istringstream& line, float* out, int wanted, int required, std::string const& where)
{
    for (int i = 0; i < wanted; ++i)
    {
        std::string token;
        if (!(line >> token))
        {
            if (i < required)
                throw Error(where + ": needs " + std::to_string(required) + " numbers");
            out[i] = 0;
            continue;
        }
        errno = 0;
        char* end = nullptr;
        float value = std::strtof(token.c_str(), &end);
        if (end != token.c_str() + token.size() || errno == ERANGE || !std::isfinite(value))
            throw Error(where + ": '" + token + "' is not a finite number");
        out[i] = value;
    }
}

// A triangle wound against its normals: Cross(b - a, c - a), which points to the side it is drawn
// from, points away from their sum, so the side the normals light is the side the renderer culls.
// Normals (almost) in the face's plane decide nothing.
bool WindsAgainstNormals(Vector3f const& a, Vector3f const& b, Vector3f const& c, Vector3f const& na, Vector3f const& nb,
                         Vector3f const& nc)
{
    Vector3f const face = Cross(b - a, c - a), normal = na + nb + nc;
    return Dot(face, normal) < -1e-4f * Magnitude(face) * Magnitude(normal);
}

// One warning for the faces of a mesh with normals of its own that wind against them: their count and
// the place of the first (an OBJ face's line, else the triangle of its sub-mesh). A face seen from both
// sides is two faces, each with its own normals; a reversed twin on the same vertices is lit from behind.
void WarnOfWinding(Geometry const& g, std::string const& where)
{
    if (g.normals.empty())
        return;
    size_t count = 0, lastLine = 0, firstLine = 0;
    std::string first;
    for (size_t s = 0; s < g.subMeshes.size(); ++s)
    {
        Geometry::Part const& part = g.subMeshes[s];
        for (size_t t = 0; !part.strip && t + 2 < part.indices.size(); t += 3)
        {
            UInt32 const a = part.indices[t], b = part.indices[t + 1], c = part.indices[t + 2];
            if (!WindsAgainstNormals(g.vertices[a], g.vertices[b], g.vertices[c], g.normals[a], g.normals[b], g.normals[c]))
                continue;
            if (part.lines.empty())
            {
                if (count++ == 0)
                    first = where + ".subMeshes[" + std::to_string(s) + "] triangle " + std::to_string(t / 3);
                continue;
            }
            // An OBJ face: its triangles follow each other; the first is the one of the lowest line.
            size_t const line = part.lines[t / 3];
            if (line == lastLine)
                continue;
            lastLine = line;
            count++;
            firstLine = firstLine == 0 ? line : std::min(firstLine, line);
        }
    }
    if (firstLine != 0)
        first = where + ":" + std::to_string(firstLine);
    if (count != 0)
        Warn(first + ": " + std::to_string(count) + (count == 1 ? " face winds against its" : " faces wind against their") +
             " normals (the first here): they point to the side the face is culled from, so the side that is drawn is "
             "lit from behind; reverse its corners or its normals (a face seen from both sides needs a reversed twin "
             "with reversed normals)");
}

Geometry ParseObj(std::string const& text, std::string const& name)
{
    if (text.size() > kMaxObjBytes)
        throw Error(name + ": larger than 64 MB");
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    // Faces by material group, in the order the groups first appear.
    std::vector<std::string> groupNames;
    std::vector<std::vector<ObjCorner>> groups;
    std::vector<std::vector<size_t>> groupLines; // the line of each triangle's face
    size_t current = 0;
    auto selectGroup = [&](std::string const& material) {
        for (size_t i = 0; i < groupNames.size(); ++i)
            if (groupNames[i] == material)
            {
                current = i;
                return;
            }
        groupNames.push_back(material);
        groups.emplace_back();
        groupLines.emplace_back();
        current = groups.size() - 1;
    };
    selectGroup("");

    std::istringstream input(text);
    std::string raw;
    size_t lineNumber = 0;
    while (std::getline(input, raw))
    {
        ++lineNumber;
        std::string where = name + ":" + std::to_string(lineNumber);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        std::istringstream line(raw);
        std::string keyword;
        if (!(line >> keyword) || keyword[0] == '#')
            continue;
        if (keyword == "v")
        {
            float xyz[3];
            ReadFloats(line, xyz, 3, 3, where);
            positions.push_back(Vector3f(xyz[0], xyz[1], xyz[2]));
        }
        else if (keyword == "vn")
        {
            float xyz[3];
            ReadFloats(line, xyz, 3, 3, where);
            normals.push_back(Vector3f(xyz[0], xyz[1], xyz[2]));
        }
        else if (keyword == "vt")
        {
            float uv[2];
            ReadFloats(line, uv, 2, 1, where);
            uvs.push_back(Vector2f(uv[0], uv[1]));
        }
        else if (keyword == "f")
        {
            std::vector<ObjCorner> face;
            std::string token;
            while (line >> token)
            {
                if (face.size() == kMaxFaceCorners)
                    throw Error(where + ": a face of more than 1024 corners");
                face.push_back(ParseCorner(token, positions.size(), uvs.size(), normals.size(), where));
            }
            if (face.size() < 3)
                throw Error(where + ": a face needs at least three corners");
            // A fan from the first corner.
            std::vector<ObjCorner>& group = groups[current];
            for (size_t i = 1; i + 1 < face.size(); ++i)
            {
                group.push_back(face[0]);
                group.push_back(face[i]);
                group.push_back(face[i + 1]);
                groupLines[current].push_back(lineNumber);
            }
        }
        else if (keyword == "usemtl")
        {
            std::string material;
            std::getline(line >> std::ws, material);
            selectGroup(material);
        }
        // Object and group names, smoothing groups, material libraries, lines and points do not
        // change the mesh.
    }

    // One vertex per distinct corner.
    Geometry g;
    std::map<std::tuple<long, long, long>, UInt32> vertexOf;
    bool anyUV = false, allNormals = true;
    for (auto const& group : groups)
        for (ObjCorner const& c : group)
        {
            anyUV = anyUV || c.vt != 0;
            allNormals = allNormals && c.vn != 0;
        }
    for (size_t i = 0; i < groups.size(); ++i)
    {
        std::vector<ObjCorner> const& group = groups[i];
        if (group.empty())
            continue;
        Geometry::Part part;
        part.lines = std::move(groupLines[i]);
        for (ObjCorner const& c : group)
        {
            auto key = std::make_tuple(c.v, c.vt, allNormals ? c.vn : 0);
            auto found = vertexOf.find(key);
            if (found == vertexOf.end())
            {
                if (g.vertices.size() == kMaxVertices)
                    throw Error(name + ": more than 65535 distinct vertices");
                found = vertexOf.emplace(key, UInt32(g.vertices.size())).first;
                g.vertices.push_back(positions[size_t(c.v - 1)]);
                if (anyUV)
                    g.uv.push_back(c.vt != 0 ? uvs[size_t(c.vt - 1)] : Vector2f(0, 0));
                if (allNormals)
                    g.normals.push_back(normals[size_t(c.vn - 1)]);
            }
            part.indices.push_back(found->second);
        }
        g.subMeshes.push_back(std::move(part));
    }
    return g;
}

// [SECTION] Primitives

// Adds a triangle wound so that Cross(b - a, c - a) points along the vertices' normals.
void AddTriangle(Geometry& g, Geometry::Part& part, UInt32 a, UInt32 b, UInt32 c)
{
    Vector3f face = Cross(g.vertices[b] - g.vertices[a], g.vertices[c] - g.vertices[a]);
    Vector3f normal = g.normals[a] + g.normals[b] + g.normals[c];
    if (Dot(face, normal) < 0)
        std::swap(b, c);
    part.indices.push_back(a);
    part.indices.push_back(b);
    part.indices.push_back(c);
}

UInt32 AddVertex(Geometry& g, Vector3f const& position, Vector3f const& normal, Vector2f const& uv)
{
    g.vertices.push_back(position);
    g.normals.push_back(normal);
    g.uv.push_back(uv);
    return UInt32(g.vertices.size() - 1);
}

// A grid of (columns + 1) × (rows + 1) vertices from point(column, row, position, normal, uv), as quads.
template<class Point>
void AddGrid(Geometry& g, Geometry::Part& part, int columns, int rows, Point point)
{
    UInt32 first = UInt32(g.vertices.size());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
        {
            Vector3f position, normal;
            Vector2f uv;
            point(c, r, position, normal, uv);
            AddVertex(g, position, normal, uv);
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            UInt32 i0 = first + UInt32(r * (columns + 1) + c), i1 = i0 + 1, i2 = i0 + UInt32(columns + 1),
                   i3 = i2 + 1;
            // Quads that close to a point (a pole) keep only their non-degenerate triangle.
            if (g.vertices[i0] != g.vertices[i1])
                AddTriangle(g, part, i0, i1, i3);
            if (g.vertices[i2] != g.vertices[i3])
                AddTriangle(g, part, i0, i3, i2);
        }
}

Geometry MakeCube()
{
    Geometry g;
    g.subMeshes.resize(1);
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f})
            AddGrid(g, g.subMeshes[0], 1, 1, [&](int c, int r, Vector3f& p, Vector3f& n, Vector2f& uv) {
                float a[3], d[3] = {0, 0, 0};
                a[axis] = 0.5f * side;
                a[(axis + 1) % 3] = float(c) - 0.5f;
                a[(axis + 2) % 3] = float(r) - 0.5f;
                d[axis] = side;
                p = Vector3f(a[0], a[1], a[2]);
                n = Vector3f(d[0], d[1], d[2]);
                uv = Vector2f(float(c), float(r));
            });
    return g;
}

// Radius 0.5 around the y axis with `rings` rings from pole to pole. A capsule (stretch > 0) doubles
// the equator ring: the lower hemisphere's centre sits `stretch` below the origin, the upper one's
// `stretch` above, and the quads between the two equators form its body.
Geometry MakeRoundBody(float stretch, int segments, int rings)
{
    Geometry g;
    g.subMeshes.resize(1);
    const int rows = stretch > 0 ? rings + 1 : rings;
    const float height = 1 + 2 * stretch;
    AddGrid(g, g.subMeshes[0], segments, rows, [&](int c, int r, Vector3f& p, Vector3f& n, Vector2f& uv) {
        int ring = r;
        float offset = 0;
        if (stretch > 0)
        {
            offset = r <= rings / 2 ? -stretch : stretch;
            ring = r <= rings / 2 ? r : r - 1;
        }
        float longitude = float(c) / segments * 2 * kPi;
        if (ring == 0 || ring == rings)
            n = Vector3f(0, ring == 0 ? -1.0f : 1.0f, 0);
        else
        {
            float latitude = (float(ring) / rings - 0.5f) * kPi;
            n = Vector3f(std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                         std::cos(latitude) * std::cos(longitude));
        }
        p = n * 0.5f;
        p.y += offset;
        uv = Vector2f(float(c) / segments, (p.y + height * 0.5f) / height);
    });
    return g;
}

Geometry MakeCylinder(int segments)
{
    Geometry g;
    g.subMeshes.resize(1);
    Geometry::Part& part = g.subMeshes[0];
    AddGrid(g, part, segments, 1, [&](int c, int r, Vector3f& p, Vector3f& n, Vector2f& uv) {
        float angle = float(c) / segments * 2 * kPi;
        n = Vector3f(std::sin(angle), 0, std::cos(angle));
        p = Vector3f(n.x * 0.5f, float(r) * 2 - 1, n.z * 0.5f);
        uv = Vector2f(float(c) / segments, float(r));
    });
    for (float side : {-1.0f, 1.0f})
    {
        Vector3f normal(0, side, 0);
        UInt32 center = AddVertex(g, Vector3f(0, side, 0), normal, Vector2f(0.5f, 0.5f));
        for (int c = 0; c < segments; ++c)
        {
            float a0 = float(c) / segments * 2 * kPi, a1 = float(c + 1) / segments * 2 * kPi;
            UInt32 i0 = AddVertex(g, Vector3f(std::sin(a0) * 0.5f, side, std::cos(a0) * 0.5f), normal,
                                  Vector2f(0.5f + std::sin(a0) * 0.5f, 0.5f + std::cos(a0) * 0.5f));
            UInt32 i1 = AddVertex(g, Vector3f(std::sin(a1) * 0.5f, side, std::cos(a1) * 0.5f), normal,
                                  Vector2f(0.5f + std::sin(a1) * 0.5f, 0.5f + std::cos(a1) * 0.5f));
            AddTriangle(g, part, center, i0, i1);
        }
    }
    return g;
}

Geometry MakePlane()
{
    Geometry g;
    g.subMeshes.resize(1);
    AddGrid(g, g.subMeshes[0], 10, 10, [](int c, int r, Vector3f& p, Vector3f& n, Vector2f& uv) {
        p = Vector3f(float(c) - 5, 0, float(r) - 5);
        n = Vector3f(0, 1, 0);
        uv = Vector2f(c / 10.0f, r / 10.0f);
    });
    return g;
}

Geometry MakePrimitive(PrimitiveMesh kind)
{
    switch (kind)
    {
    case PrimitiveMesh::kCube: return MakeCube();
    case PrimitiveMesh::kSphere: return MakeRoundBody(0, 24, 16);
    case PrimitiveMesh::kCapsule: return MakeRoundBody(0.5f, 24, 16);
    case PrimitiveMesh::kCylinder: return MakeCylinder(24);
    case PrimitiveMesh::kPlane: return MakePlane();
    }
    throw Error("unknown primitive");
}

Json MeshObject(SInt32 fileID, Mesh& mesh)
{
    return Json{{"id", fileID}, {"class", "Mesh"}, {"fields", ObjectFields(mesh)}};
}
} // namespace

// [SECTION] The mesh builds

void BuildMeshFromDescription(Json const& description, Mesh& mesh, std::string const& file)
{
    std::string const where = "mesh";
    if (!description.is_object())
        throw Error(where + ": a JSON object");
    Geometry g;
    g.vertices = AsVectors<Vector3f, 3>(Rows(description, "vertices", 3, where));
    g.normals = AsVectors<Vector3f, 3>(Rows(description, "normals", 3, where));
    g.uv = AsVectors<Vector2f, 2>(Rows(description, "uv", 2, where));
    g.uv1 = AsVectors<Vector2f, 2>(Rows(description, "uv1", 2, where));
    g.tangents = Rows(description, "tangents", 4, where);
    std::vector<float> colors = Rows(description, "colors", 4, where);
    for (size_t i = 0; i < colors.size(); i += 4)
        g.colors.push_back(ColorRGBA32(ColorRGBAf(colors[i], colors[i + 1], colors[i + 2], colors[i + 3])));
    if (description.contains("subMeshes"))
    {
        Json const& parts = description["subMeshes"];
        if (!parts.is_array())
            throw Error(where + ".subMeshes: an array");
        for (size_t s = 0; s < parts.size(); ++s)
        {
            std::string at = where + ".subMeshes[" + std::to_string(s) + "]";
            Geometry::Part part;
            if (parts[s].is_object() && parts[s].contains("strip"))
            {
                part.strip = true;
                part.indices = Indices(parts[s]["strip"], at + ".strip");
            }
            else if (parts[s].is_object() && parts[s].contains("triangles"))
                part.indices = Indices(parts[s]["triangles"], at + ".triangles");
            else
                part.indices = Indices(parts[s], at);
            g.subMeshes.push_back(std::move(part));
        }
    }
    std::string name = description.contains("name") && description["name"].is_string()
                           ? description["name"].get<std::string>()
                           : std::string();
    FillMesh(g, name, mesh, where);
    WarnOfWinding(g, file.empty() ? where : file + ": " + where);
}

void BuildMeshFromObj(std::string const& text, std::string const& name, Mesh& mesh)
{
    Geometry const g = ParseObj(text, name);
    FillMesh(g, name, mesh, name);
    WarnOfWinding(g, name);
}

void BuildPrimitiveMesh(PrimitiveMesh kind, Mesh& mesh)
{
    static char const* const names[] = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane"};
    FillMesh(MakePrimitive(kind), names[int(kind)], mesh, names[int(kind)]);
}

Json MeshFileDescription(Mesh& mesh)
{
    return Json{{"objects", Json::array({MeshObject(1, mesh)})}};
}

// [SECTION] The built-in meshes and mesh files

namespace
{
// The file IDs and names under which the built-in resource table lists the primitive meshes; the
// first of each kind is the one a short name ("Cube") means.
struct BuiltinMeshEntry
{
    SInt32 fileID;
    char const* name;
    char const* shortName;
    PrimitiveMesh kind;
} const kBuiltinMeshes[] = {{10202, "Cube.mb", "Cube", PrimitiveMesh::kCube},
                            {10206, "New-Cylinder.mb", "Cylinder", PrimitiveMesh::kCylinder},
                            {10207, "New-Sphere.mb", "Sphere", PrimitiveMesh::kSphere},
                            {10208, "New-Capsule.mb", "Capsule", PrimitiveMesh::kCapsule},
                            {10209, "New-Plane.mb", "Plane", PrimitiveMesh::kPlane},
                            {10200, "Sphere.mb", nullptr, PrimitiveMesh::kSphere},
                            {10203, "Cylinder.mb", nullptr, PrimitiveMesh::kCylinder},
                            {10204, "Plane.mb", nullptr, PrimitiveMesh::kPlane},
                            {10205, "Capsule.mb", nullptr, PrimitiveMesh::kCapsule}};
} // namespace

std::map<std::string, SInt32> BuiltinMeshNames()
{
    std::map<std::string, SInt32> names;
    for (BuiltinMeshEntry const& e : kBuiltinMeshes)
    {
        names[e.name] = e.fileID;
        if (e.shortName != nullptr)
            names[e.shortName] = e.fileID;
    }
    return names;
}

Json BuiltinResourcesDescription()
{
    EnsureEngineClasses();
    Json objects = Json::array();
    for (BuiltinMeshEntry const& e : kBuiltinMeshes)
    {
        std::unique_ptr<Mesh, MeshObjectDeleter> mesh(
            static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kObjectCreationDefault)));
        BuildPrimitiveMesh(e.kind, *mesh);
        mesh->SetName(e.name);
        objects.push_back(MeshObject(e.fileID, *mesh));
    }
    return Json{{"objects", objects}};
}

Json BuildMeshFile(std::string const& path, std::string const& name)
{
    EnsureEngineClasses();
    std::unique_ptr<Mesh, MeshObjectDeleter> mesh(
        static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kObjectCreationDefault)));
    std::vector<UInt8> bytes = ReadBinaryFile(path);
    std::string lower = ToLower(path);
    const bool obj = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".obj") == 0;
    if (obj)
        BuildMeshFromObj(std::string(bytes.begin(), bytes.end()), path, *mesh);
    else
    {
        Json const description = ParseJsonText(path, std::string(bytes.begin(), bytes.end()), CountVertexRows());
        BuildMeshFromDescription(description, *mesh, path);
    }
    if (!name.empty())
        mesh->SetName(name);
    else if (obj || mesh->GetName().empty())
        mesh->SetName(GetLastPathNameComponent(DeletePathNameExtension(path)));
    return MeshFileDescription(*mesh);
}
} // namespace kdata
