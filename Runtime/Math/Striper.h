#pragma once

#include "Runtime/Utilities/Types.h"
#include <vector>

#include "Runtime/Math/Adjacency.h"

class CustomArray;

// Input of the strip builder.
struct STRIPERCREATE
{
    UInt32 NbFaces;
    const UInt32* DFaces; // 3 indices per triangle, or null
    const UInt16* WFaces; // 3 indices per triangle, or null; used first when not null
    bool AskForWords;            // strip runs as 16-bit indices instead of 32-bit
    bool OneSided;               // keep every triangle's winding
    bool ConnectivityOrder;      // start strips at the faces with the fewest neighbours first
    bool ConnectAllStrips;       // join all strips into one with degenerate triangles

    STRIPERCREATE()
        : NbFaces(0), DFaces(nullptr), WFaces(nullptr), AskForWords(false), OneSided(false),
          ConnectivityOrder(false), ConnectAllStrips(false) {}
};

// Output of the strip builder; the arrays belong to the Striper and live until it is initialised
// again or destroyed.
struct STRIPERRESULT
{
    UInt32 NbStrips;
    UInt32* StripLengths;
    void* StripRuns; // every strip's indices one after another, 16- or 32-bit per AskForWords

    STRIPERRESULT() : NbStrips(0), StripLengths(nullptr), StripRuns(nullptr) {}
};

// Greedy strip generator: walks face adjacency, takes the longest of three candidate strips through
// each start face, keeps the triangles' winding and can join all strips with degenerate triangles.
class Striper
{
public:
    Striper();
    ~Striper();

    Striper(const Striper&) = delete;
    Striper& operator=(const Striper&) = delete;

    // False when the adjacency cannot be built (an edge shared by three or more faces).
    bool Init(STRIPERCREATE& create);
    bool Compute(STRIPERRESULT& result);
    void FreeUsedRam();

private:
    struct Candidate
    {
        std::vector<UInt32> strip;
        std::vector<UInt32> faces;
        UInt32 length;
        UInt32 firstLength;
    };

    UInt32 ComputeBestStrip(UInt32 face);
    UInt32 TrackStrip(UInt32 face, UInt32 oldest, UInt32 middle, UInt32* strip,
                             UInt32* faces, bool* tags);
    void ConnectAllStrips(STRIPERRESULT& result);

    Krelo::Adjacencies* m_Adj;
    bool* m_Tags; // used-face marks during Compute
    UInt32 m_NbStrips;
    CustomArray* m_StripLengths;
    CustomArray* m_StripRuns;
    UInt32 m_TotalLength;
    CustomArray* m_SingleStrip;
    bool m_AskForWords;
    bool m_OneSided;
    bool m_ConnectivityOrder;
    bool m_ConnectAllStrips;

    Candidate m_Candidates[3]; // work buffers of ComputeBestStrip, sized once per Compute
};
