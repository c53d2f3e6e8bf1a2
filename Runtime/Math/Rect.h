#pragma once

#include <type_traits>

// Float rectangle; (x, y) is the corner with the smallest coordinates. Layout shared with the managed API.
class Rectf
{
public:
    float x, y, width, height;

    Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
    Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    // this := the intersection of this and r; a negative width or height becomes 0.
    void Clamp(const Rectf& r)
    {
        float right = x + width;
        float top = y + height;
        if (x < r.x)
            x = r.x;
        if (right > r.x + r.width)
            right = r.x + r.width;
        if (y < r.y)
            y = r.y;
        if (top > r.y + r.height)
            top = r.y + r.height;
        width = right - x;
        height = top - y;
        if (width < 0.0f)
            width = 0.0f;
        if (height < 0.0f)
            height = 0.0f;
    }

    bool operator==(const Rectf& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const Rectf& r) const { return !(*this == r); }

    // Serialized form: type name "Rectf", every transfer kind.
    static constexpr bool kTransferHoldsNoReferences = true;
    static constexpr bool kAllowTransferOptimization = true;
    static char const* GetTypeString() { return "Rectf"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

static_assert(sizeof(Rectf) == 16 && std::is_standard_layout<Rectf>::value &&
                  std::is_trivially_copyable<Rectf>::value,
              "Rectf layout is shared with managed code");
