/*
 * Finds the triangles of a mesh that share an edge and links them to each other. Init copies the
 * faces and records three edges for each; CreateDatabase then sorts the edges so that equal ones
 * lie together and has UpdateLink join the two faces of each pair. The edge list is working
 * storage, freed before Init returns, while the faces stay. A failed Init leaves the object empty.
 */
#include "Runtime/Math/Adjacency.h"

#include "Runtime/Math/RadixSort.h"

namespace Krelo
{
UInt8 AdjTriangle::FindEdge(UInt32 a, UInt32 b) const
{
    if ((VRef[0] == a && VRef[1] == b) || (VRef[0] == b && VRef[1] == a))
        return 0;
    if ((VRef[0] == a && VRef[2] == b) || (VRef[0] == b && VRef[2] == a))
        return 1;
    if ((VRef[1] == a && VRef[2] == b) || (VRef[1] == b && VRef[2] == a))
        return 2;
    return 0xFF;
}

UInt32 AdjTriangle::OppositeVertex(UInt32 a, UInt32 b) const
{
    // Found through the edge, so that a face with a repeated vertex still names one of its own.
    switch (FindEdge(a, b))
    {
    case 0: return VRef[2];
    // In a face 5, 5, 7 the edge (5, 7) is found as edge 1, so this gives the other 5. A search
    // for a vertex that is neither 5 nor 7 would find none.
    case 1: return VRef[1];
    case 2: return VRef[0];
    default: return kNoAdjacency;
    }
}

Adjacencies::Adjacencies() : m_NbEdges(0), m_CurrentNbFaces(0), m_NbFaces(0) {}

void Adjacencies::Release()
{
    m_NbEdges = 0;
    m_CurrentNbFaces = 0;
    m_NbFaces = 0;
    // Swapping with an empty vector gives up the memory, which clear() would keep.
    std::vector<AdjEdge>().swap(m_Edges);
    std::vector<AdjTriangle>().swap(m_Faces);
}

bool Adjacencies::Init(const UInt16* faces16, const UInt32* faces32, UInt32 nbFaces)
{
    Release();
    // A link holds the face index in 30 bits.
    if (nbFaces > kAdjacencyFaceMask + 1u)
        return false;
    if (nbFaces && !faces16 && !faces32)
        return false;

    m_NbFaces = nbFaces;
    m_Faces.resize(nbFaces);
    // AddTriangle and AddEdge write by index through running counts, so both arrays need their
    // full size first.
    m_Edges.resize(std::size_t(nbFaces) * 3);
    for (UInt32 i = 0; i < nbFaces; ++i)
    {
        if (faces16)
            AddTriangle(faces16[i * 3 + 0], faces16[i * 3 + 1], faces16[i * 3 + 2]);
        else
            AddTriangle(faces32[std::size_t(i) * 3 + 0], faces32[std::size_t(i) * 3 + 1],
                        faces32[std::size_t(i) * 3 + 2]);
    }
    if (!CreateDatabase())
    {
        Release();
        return false;
    }
    return true;
}

void Adjacencies::AddEdge(UInt32 a, UInt32 b, UInt32 face)
{
    AdjEdge& e = m_Edges[m_NbEdges++];
    // Neighbouring faces often run along a shared edge in opposite directions; ordering the
    // vertices gives both the same sort key.
    e.Ref0 = a < b ? a : b;
    e.Ref1 = a < b ? b : a;
    e.FaceNb = face;
}

void Adjacencies::AddTriangle(UInt32 a, UInt32 b, UInt32 c)
{
    AdjTriangle& t = m_Faces[m_CurrentNbFaces];
    t.VRef[0] = a;
    t.VRef[1] = b;
    t.VRef[2] = c;
    // Only shared edges are written later, so a border edge keeps this value.
    t.ATri[0] = t.ATri[1] = t.ATri[2] = kNoAdjacency;
    AddEdge(a, b, m_CurrentNbFaces);
    AddEdge(a, c, m_CurrentNbFaces);
    AddEdge(b, c, m_CurrentNbFaces);
    m_CurrentNbFaces++;
}

bool Adjacencies::UpdateLink(UInt32 f1, UInt32 f2, UInt32 p, UInt32 q)
{
    AdjTriangle& t1 = m_Faces[f1];
    AdjTriangle& t2 = m_Faces[f2];
    const UInt8 e1 = t1.FindEdge(p, q);
    const UInt8 e2 = t2.FindEdge(p, q);
    if (e1 == 0xFF || e2 == 0xFF)
        return false;
    // For faces (0, 1, 2) and (2, 1, 3) the edge (1, 2) is edge 2 of face 0 and edge 0 of face 1:
    // face 0 stores 1, face 1 stores 0x80000000. Edge numbers stop at 2, so a link never equals
    // kNoAdjacency, whose top bits are 3.
    t1.ATri[e1] = f2 | (UInt32(e2) << 30);
    t2.ATri[e2] = f1 | (UInt32(e1) << 30);
    return true;
}

bool Adjacencies::CreateDatabase()
{
    // Without edges there is no sorted[0] to start the walk from.
    if (m_NbEdges == 0)
    {
        std::vector<AdjEdge>().swap(m_Edges);
        return true;
    }

    bool ok = true;
    {
        std::vector<UInt32> faceNb(m_NbEdges), vRef0(m_NbEdges), vRef1(m_NbEdges);
        for (UInt32 i = 0; i < m_NbEdges; ++i)
        {
            faceNb[i] = m_Edges[i].FaceNb;
            vRef0[i] = m_Edges[i].Ref0;
            vRef1[i] = m_Edges[i].Ref1;
        }

        // Each stable pass starts from the previous order: edges end up by (Ref1, Ref0, face).
        RadixSorter sorter;
        const UInt32* sorted =
            sorter.Sort(faceNb.data(), m_NbEdges).Sort(vRef0.data(), m_NbEdges).Sort(vRef1.data(), m_NbEdges).GetRanks();

        UInt32 group[2];
        UInt32 groupSize = 0;
        UInt32 lastRef0 = vRef0[sorted[0]];
        UInt32 lastRef1 = vRef1[sorted[0]];
        for (UInt32 i = 0; i < m_NbEdges && ok; ++i)
        {
            const UInt32 id = sorted[i];
            // A new vertex pair closes the run before it: two faces are linked, a single one is a
            // border.
            if (vRef0[id] != lastRef0 || vRef1[id] != lastRef1)
            {
                if (groupSize == 2)
                    ok = UpdateLink(group[0], group[1], lastRef0, lastRef1);
                groupSize = 0;
                lastRef0 = vRef0[id];
                lastRef1 = vRef1[id];
            }
            if (groupSize == 2)
                ok = false; // an edge shared by three or more faces
            else
                group[groupSize++] = faceNb[id];
        }
        // The loop links a run only when the next one starts, so the last run is linked here.
        if (ok && groupSize == 2)
            ok = UpdateLink(group[0], group[1], lastRef0, lastRef1);
    }

    std::vector<AdjEdge>().swap(m_Edges);
    return ok;
}
} // namespace Krelo
