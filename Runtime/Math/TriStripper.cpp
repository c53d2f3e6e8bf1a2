/*
 * Converts between triangle lists and strips. Counting and unpacking slide a window of three
 * indices along the strip and skip windows with a repeated index, through templates shared by the
 * 16-bit and 32-bit overloads. Stripify goes the other way, running a local Striper and copying
 * its result out.
 */
#include "Runtime/Math/TriStripper.h"

#include "Runtime/Math/Striper.h"

namespace
{
// Fewer than three indices give 0. The strip 0 1 2 2 3 3 4 5 gives 2, as its four middle windows
// are degenerate.
template <class T>
int CountTriangles(const T* strip, int count)
{
    int triangles = 0;
    for (int i = 0; i + 2 < count; ++i)
    {
        const T a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a != b && a != c && b != c)
            triangles++;
    }
    return triangles;
}
} // namespace

int CountTrianglesInStrip(const UInt16* strip, int count)
{
    return CountTriangles(strip, count);
}

int CountTrianglesInStrip(const UInt32* strip, int count)
{
    return CountTriangles(strip, count);
}

namespace
{
template <class Index>
void DestripifyImpl(const Index* strip, int count, std::vector<UInt32>* out)
{
    // The check keeps a negative count from becoming a huge size.
    if (count > 0)
        out->reserve(out->size() + std::size_t(count) * 3);
    for (int i = 0; i + 2 < count; ++i)
    {
        const UInt32 a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || a == c || b == c)
            continue;
        // Parity follows the position in the strip, skipped windows included. For 0 1 2 3, the
        // window at i = 1 is written as 2 1 3.
        if (i & 1)
        {
            out->push_back(b);
            out->push_back(a);
        }
        else
        {
            out->push_back(a);
            out->push_back(b);
        }
        out->push_back(c);
    }
}
} // namespace

void Destripify(const UInt16* strip, int count, std::vector<UInt32>* out)
{
    DestripifyImpl(strip, count, out);
}

void Destripify(const UInt32* strip, int count, std::vector<UInt32>* out)
{
    DestripifyImpl(strip, count, out);
}

bool Stripify(const UInt32* triangles, int count, std::vector<UInt32>* out)
{
    if (count < 0)
        return false;

    STRIPERCREATE create;
    // Leftover indices are ignored: 7 indices make 2 triangles.
    create.NbFaces = UInt32(count / 3);
    create.DFaces = triangles;
    create.WFaces = nullptr;
    create.AskForWords = false;
    create.OneSided = true;
    create.ConnectivityOrder = true;
    create.ConnectAllStrips = true;

    Striper striper;
    STRIPERRESULT result;
    if (!striper.Init(create) || !striper.Compute(result) || result.NbStrips != 1)
        return false;

    const UInt32 length = result.StripLengths[0];
    const UInt32* runs = static_cast<const UInt32*>(result.StripRuns);
    // out is touched only after success, and the runs are copied before striper frees them.
    out->clear();
    reserve_trimmed(*out, length);
    if (length)
        out->assign(runs, runs + length);
    return true;
}
