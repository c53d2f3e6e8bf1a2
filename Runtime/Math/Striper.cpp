/*
 * Turns a triangle mesh into strips by walking from face to face across shared edges. Init must
 * succeed before Compute: it builds the adjacency and copies the options that Compute reads.
 * Compute visits the faces in a chosen order and has ComputeBestStrip lay one strip from each face
 * that no earlier strip covers, appending indices and lengths to two growing arrays. The marks in
 * m_Tags link these steps, since a marked face is closed to further strips. An optional last pass
 * joins the strips into one, and the result points into memory this object owns.
 */
#include "Runtime/Math/Striper.h"

#include <algorithm>
#include <new>

#include "Runtime/Math/CustomArray.h"
#include "Runtime/Math/RadixSort.h"

using Krelo::AdjTriangle;
using Krelo::kAdjacencyFaceMask;
using Krelo::kNoAdjacency;

Striper::Striper()
    : m_Adj(nullptr), m_Tags(nullptr), m_NbStrips(0), m_StripLengths(nullptr), m_StripRuns(nullptr),
      m_TotalLength(0), m_SingleStrip(nullptr), m_AskForWords(false), m_OneSided(false),
      m_ConnectivityOrder(false), m_ConnectAllStrips(false)
{
}

Striper::~Striper()
{
    FreeUsedRam();
}

// Serves both the destructor and the start of Init, so each pointer is nulled after its delete and
// a second call does nothing. Results handed out by an earlier Compute become invalid here.
void Striper::FreeUsedRam()
{
    delete m_SingleStrip;
    m_SingleStrip = nullptr;
    delete m_StripRuns;
    m_StripRuns = nullptr;
    delete m_StripLengths;
    m_StripLengths = nullptr;
    delete[] m_Tags;
    m_Tags = nullptr;
    delete m_Adj;
    m_Adj = nullptr;
    m_NbStrips = 0;
    m_TotalLength = 0;
    for (Candidate& c : m_Candidates)
    {
        // Swapping with an empty temporary gives the buffer's memory back, which clear() would not
        // do.
        std::vector<UInt32>().swap(c.strip);
        std::vector<UInt32>().swap(c.faces);
    }
}

bool Striper::Init(STRIPERCREATE& create)
{
    FreeUsedRam();
    try
    {
        // m_Adj is set only while a usable adjacency exists, because Compute takes a null pointer
        // as "not initialised". Both failure paths therefore delete it and null it.
        m_Adj = new Krelo::Adjacencies;
        if (!m_Adj->Init(create.WFaces, create.DFaces, create.NbFaces))
        {
            delete m_Adj;
            m_Adj = nullptr;
            return false;
        }
    }
    catch (const std::bad_alloc&)
    {
        delete m_Adj;
        m_Adj = nullptr;
        return false;
    }
    m_AskForWords = create.AskForWords;
    m_OneSided = create.OneSided;
    m_ConnectivityOrder = create.ConnectivityOrder;
    m_ConnectAllStrips = create.ConnectAllStrips;
    return true;
}

bool Striper::Compute(STRIPERRESULT& result)
{
    if (!m_Adj)
        return false;

    const UInt32 nbFaces = m_Adj->m_NbFaces;
    try
    {
        delete m_StripLengths;
        delete m_StripRuns;
        delete m_SingleStrip;
        // Nulled before the allocations below, so that a bad_alloc leaves no pointer to a deleted
        // array for FreeUsedRam to delete again.
        m_StripLengths = m_StripRuns = m_SingleStrip = nullptr;
        m_StripLengths = new CustomArray(4096);
        m_StripRuns = new CustomArray(4096);
        m_NbStrips = 0;
        m_TotalLength = 0;

        delete[] m_Tags;
        m_Tags = nullptr;
        m_Tags = new bool[nbFaces ? nbFaces : 1];
        std::fill(m_Tags, m_Tags + nbFaces, false);

        // A strip has at most nbFaces + 2 indices, plus one for a winding pad.
        for (Candidate& c : m_Candidates)
        {
            c.strip.assign(std::size_t(nbFaces) + 4, 0);
            c.faces.assign(std::size_t(nbFaces) + 1, 0);
        }

        std::vector<UInt32> order(nbFaces);
        if (m_ConnectivityOrder && nbFaces)
        {
            // Counts the linked edges of each face, 0 to 3. An isolated triangle gets 0 and one
            // with a single neighbour gets 1, so hard-to-reach faces start strips before their
            // neighbours are used up.
            std::vector<UInt32> connectivity(nbFaces);
            for (UInt32 i = 0; i < nbFaces; ++i)
            {
                const AdjTriangle& t = m_Adj->m_Faces[i];
                connectivity[i] = (t.ATri[0] != kNoAdjacency) + (t.ATri[1] != kNoAdjacency) + (t.ATri[2] != kNoAdjacency);
            }
            RadixSorter sorter;
            // The ranks are face numbers in sorted order. They are copied while the local sorter
            // still exists.
            const UInt32* ranks = sorter.Sort(connectivity.data(), nbFaces).GetRanks();
            std::copy(ranks, ranks + nbFaces, order.begin());
        }
        else
        {
            for (UInt32 i = 0; i < nbFaces; ++i)
                order[i] = i;
        }

        UInt32 covered = 0;
        UInt32 index = 0;
        while (covered < nbFaces && index < nbFaces)
        {
            // index never has to go back, because a face taken by a finished strip stays marked
            // for the rest of the run.
            while (index < nbFaces && m_Tags[order[index]])
                index++;
            if (index == nbFaces)
                break;
            // Adds at least 1, since the unmarked start face is part of its own strip, so the loop
            // ends.
            covered += ComputeBestStrip(order[index]);
            m_NbStrips++;
        }

        delete[] m_Tags;
        m_Tags = nullptr;

        result.NbStrips = m_NbStrips;
        result.StripLengths = static_cast<UInt32*>(m_StripLengths->Collapse());
        result.StripRuns = m_StripRuns->Collapse();

        if (m_ConnectAllStrips)
            ConnectAllStrips(result);
    }
    catch (const std::bad_alloc&)
    {
        delete[] m_Tags;
        m_Tags = nullptr;
        return false;
    }
    return true;
}

// Extends a strip from face until there is no edge, no neighbour or no unmarked neighbour. oldest
// and middle must be two vertices of face. Returns the index count, which is the number of faces
// written plus 2. With faces (0,1,2) and (2,1,3), a start at 0, 1 appends 2, crosses edge 1-2 and
// appends 3, giving 0 1 2 3.
UInt32 Striper::TrackStrip(UInt32 face, UInt32 oldest, UInt32 middle, UInt32* strip,
                                  UInt32* faces, bool* tags)
{
    UInt32 length = 2;
    UInt32 nbFaces = 0;
    strip[0] = oldest;
    strip[1] = middle;
    const std::vector<AdjTriangle>& adj = m_Adj->m_Faces;
    for (;;)
    {
        const AdjTriangle& t = adj[face];
        const UInt32 newest = t.OppositeVertex(oldest, middle);
        strip[length++] = newest;
        faces[nbFaces++] = face;
        // Marked at once, so that the walk cannot come back to a face it has already used.
        tags[face] = true;

        const UInt8 edge = t.FindEdge(middle, newest);
        if (edge == 0xFF)
            break;
        const UInt32 link = t.ATri[edge];
        if (link == kNoAdjacency)
            break;
        // The link carries more than the face number, so it is masked before it is used as an
        // index.
        const UInt32 next = link & kAdjacencyFaceMask;
        if (tags[next])
            break;
        oldest = middle;
        middle = newest;
        face = next;
    }
    return length;
}

// Tries the start face's three edges as the opening pair, keeps the longest strip and appends it
// to the runs. On a tie the earlier candidate wins. Returns the number of faces covered, without
// counting any winding pad.
UInt32 Striper::ComputeBestStrip(UInt32 face)
{
    const AdjTriangle& t = m_Adj->m_Faces[face];
    const UInt32 starts[3][2] = {{t.VRef[0], t.VRef[1]}, {t.VRef[2], t.VRef[0]}, {t.VRef[1], t.VRef[2]}};

    int best = 0;
    for (int j = 0; j < 3; ++j)
    {
        Candidate& c = m_Candidates[j];
        UInt32* strip = c.strip.data();
        UInt32* faces = c.faces.data();

        // Forward.
        UInt32 length = TrackStrip(face, starts[j][0], starts[j][1], strip, faces, m_Tags);
        c.firstLength = length;

        // Backward: reverse what we have, then grow the strip on the start face's other side.
        std::reverse(strip, strip + length);
        std::reverse(faces, faces + (length - 2));
        // After the reversal the start face's three indices stand last. The second walk begins on
        // them and writes them again, along with the face's own entry, hence the offsets of length
        // - 3 and the 3 subtracted from extra. The marks of the forward walk keep it off those
        // faces.
        const UInt32 newRef0 = strip[length - 3];
        const UInt32 newRef1 = strip[length - 2];
        const UInt32 extra = TrackStrip(face, newRef0, newRef1, strip + length - 3, faces + length - 3, m_Tags);
        length += extra - 3;
        c.length = length;

        // The marks were only for this candidate.
        for (UInt32 i = 0; i < length - 2; ++i)
            m_Tags[faces[i]] = false;

        if (c.length > m_Candidates[best].length)
            best = j;
    }

    Candidate& c = m_Candidates[best];
    UInt32* strip = c.strip.data();
    UInt32 length = c.length;
    const UInt32 nbStripFaces = length - 2;
    for (UInt32 i = 0; i < nbStripFaces; ++i)
        m_Tags[c.faces[i]] = true;

    // A strip whose forward part had odd length runs with flipped winding: flip it back.
    if (m_OneSided && (c.firstLength & 1))
    {
        // With one or two triangles, swapping the middle indices flips them in place: a b c d
        // becomes a c b d, the same two triangles with opposite winding.
        if (length == 3 || length == 4)
        {
            std::swap(strip[1], strip[2]);
        }
        else
        {
            std::reverse(strip, strip + length);
            // Reversing puts the start face at position length - firstLength. If that is odd the
            // winding is still wrong, so the first index is doubled to shift everything by one.
            // With firstLength 3 and length 6 the position is 3, and the strip grows to 7.
            if ((length - c.firstLength) & 1)
            {
                std::copy_backward(strip, strip + length, strip + length + 1);
                length++;
            }
        }
    }

    for (UInt32 i = 0; i < length; ++i)
    {
        // The casts choose the element width that is stored, which must match how the runs are
        // read back later.
        if (m_AskForWords)
            m_StripRuns->Store(UInt16(strip[i]));
        else
            m_StripRuns->Store(UInt32(strip[i]));
    }
    m_StripLengths->Store(UInt32(length));
    return nbStripFaces;
}

void Striper::ConnectAllStrips(STRIPERRESULT& result)
{
    // Copies the runs into a new array, because the joined strip is longer than its parts.
    m_SingleStrip = new CustomArray(4096);
    m_TotalLength = 0;

    const UInt16* wrefs = static_cast<const UInt16*>(result.StripRuns);
    const UInt32* drefs = static_cast<const UInt32*>(result.StripRuns);
    auto ref = [&](std::size_t i) -> UInt32 { return m_AskForWords ? wrefs[i] : drefs[i]; };
    auto store = [&](UInt32 v) {
        if (m_AskForWords)
            m_SingleStrip->Store(UInt16(v));
        else
            m_SingleStrip->Store(v);
    };

    std::size_t offset = 0; // start of strip k in the runs
    for (UInt32 k = 0; k < result.NbStrips; ++k)
    {
        std::size_t first = offset;
        UInt32 length = result.StripLengths[k];
        if (k > 0)
        {
            // Two degenerate links from the previous strip's last index to this strip's first.
            store(ref(offset - 1));
            store(ref(first));
            m_TotalLength += 2;

            // Keep this strip on an even position so that its winding holds.
            if (m_OneSided && (m_TotalLength & 1))
            {
                // This strip already opens with a doubled index. Dropping that one corrects the
                // parity just as adding another would, and saves two indices.
                if (length >= 2 && ref(first) == ref(first + 1))
                {
                    first++;
                    result.StripLengths[k]--;
                }
                else
                {
                    store(ref(first));
                    m_TotalLength++;
                }
            }
        }
        const UInt32 storedLength = result.StripLengths[k];
        for (UInt32 i = 0; i < storedLength; ++i)
            store(ref(first + i));
        m_TotalLength += storedLength;
        // Advances by the length read before any shortening, as the dropped index still occupies a
        // place in the runs.
        offset += length;
    }

    result.NbStrips = 1;
    // Points at a member, so the length is valid only as long as this object and changes with the
    // next Compute.
    result.StripLengths = &m_TotalLength;
    result.StripRuns = m_SingleStrip->Collapse();
}
