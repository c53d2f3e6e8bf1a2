#pragma once

#include "Runtime/Utilities/Types.h"
#include <vector>

namespace Krelo
{
// A face with its edge-sharing neighbours. Edge 0 joins vertices 0 and 1, edge 1 vertices 0 and 2,
// edge 2 vertices 1 and 2. A link is 0xFFFFFFFF without a neighbour, else the neighbour's face index in
// the low 30 bits and the number of the shared edge in that face in the top 2 bits.
struct AdjTriangle
{
    UInt32 VRef[3];
    UInt32 ATri[3];

    // 0, 1 or 2 for the edge joining a and b in either order; 0xFF when none.
    UInt8 FindEdge(UInt32 a, UInt32 b) const;
    // The vertex across from the edge (a, b); 0xFFFFFFFF when (a, b) is not an edge of this face.
    UInt32 OppositeVertex(UInt32 a, UInt32 b) const;
};

constexpr UInt32 kNoAdjacency = 0xFFFFFFFFu;
constexpr UInt32 kAdjacencyFaceMask = 0x3FFFFFFFu;

// Edge-sharing neighbours of every face of a triangle list. Edges shared by three or more faces are
// not supported.
class Adjacencies
{
public:
    struct AdjEdge
    {
        UInt32 Ref0;   // smaller vertex index
        UInt32 Ref1;   // larger vertex index
        UInt32 FaceNb; // face index
    };

    Adjacencies();

    // Uses faces16 when not null, else faces32 (three indices per face). False when an edge is shared
    // by more than two faces or there are more faces than a link can name.
    bool Init(const UInt16* faces16, const UInt32* faces32, UInt32 nbFaces);

    UInt32 m_NbEdges;
    UInt32 m_CurrentNbFaces;
    std::vector<AdjEdge> m_Edges;
    UInt32 m_NbFaces;
    std::vector<AdjTriangle> m_Faces;

private:
    void AddTriangle(UInt32 a, UInt32 b, UInt32 c);
    void AddEdge(UInt32 a, UInt32 b, UInt32 face);
    bool CreateDatabase();
    bool UpdateLink(UInt32 f1, UInt32 f2, UInt32 p, UInt32 q);
    void Release();
};
} // namespace Krelo
