#pragma once

#include "Runtime/Utilities/Types.h"
#include <type_traits>

#include "Runtime/Math/FloatConversion.h"

// Float colour, channels normally 0..1. Layout shared with the managed API.
class ColorRGBAf
{
public:
    float r, g, b, a;

    ColorRGBAf() = default; // not initialised
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    ColorRGBAf& operator+=(const ColorRGBAf& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
    ColorRGBAf& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    // Serialized form: type name "ColorRGBA", every transfer kind.
    static constexpr bool kTransferHoldsNoReferences = true;
    static constexpr bool kAllowTransferOptimization = true;
    static char const* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(0x2000);
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

static_assert(sizeof(ColorRGBAf) == 16 && std::is_standard_layout<ColorRGBAf>::value &&
                  std::is_trivially_copyable<ColorRGBAf>::value,
              "ColorRGBAf layout is shared with managed code");

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
inline ColorRGBAf operator*(const ColorRGBAf& c, float s) { return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s); }
inline ColorRGBAf operator*(float s, const ColorRGBAf& c) { return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s); }

// (1 - t)·a + t·b per channel; t is not clamped.
inline ColorRGBAf Lerp(const ColorRGBAf& a, const ColorRGBAf& b, float t)
{
    const float s = 1.0f - t;
    return ColorRGBAf(s * a.r + t * b.r, s * a.g + t * b.g, s * a.b + t * b.b, s * a.a + t * b.a);
}

// One byte per channel, in the memory order r, g, b, a (vertex colours, particles).
class ColorRGBA32
{
public:
    UInt8 r, g, b, a;

    ColorRGBA32() = default; // not initialised
    constexpr ColorRGBA32(UInt8 inR, UInt8 inG, UInt8 inB, UInt8 inA)
        : r(inR), g(inG), b(inB), a(inA) {}
    explicit ColorRGBA32(const ColorRGBAf& c) { Set(c); }

    // Each channel through FastNormalizedToByte.
    void Set(const ColorRGBAf& c)
    {
        r = UInt8(FastNormalizedToByte(c.r));
        g = UInt8(FastNormalizedToByte(c.g));
        b = UInt8(FastNormalizedToByte(c.b));
        a = UInt8(FastNormalizedToByte(c.a));
    }

    // Each byte divided by 255.
    operator ColorRGBAf() const { return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

    bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    // Serialized form: type name "ColorRGBA" (as the float colour), version 2, one "UInt32" "rgba" holding
    // the bytes r, g, b, a in memory order in every file: after a byte-swapping read the value is
    // reversed once more.
    static constexpr bool kTransferHoldsNoReferences = true;
    static constexpr bool kAllowTransferOptimization = true;
    static char const* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.AddMetaFlag(0x2000);
        UInt8 bytes[4] = {r, g, b, a};
        UInt32 packed = static_cast<UInt32>(bytes[0]) | static_cast<UInt32>(bytes[1]) << 8 |
                        static_cast<UInt32>(bytes[2]) << 16 | static_cast<UInt32>(bytes[3]) << 24;
        unsigned long value = packed;
        transfer.Transfer(value, "rgba", 1);
        if (TransferFunction::ReadsData())
        {
            packed = static_cast<UInt32>(value);
            if (transfer.IsSwapping())
                packed = (packed >> 24) | ((packed >> 8) & 0xff00u) | ((packed << 8) & 0xff0000u) | (packed << 24);
            r = static_cast<UInt8>(packed);
            g = static_cast<UInt8>(packed >> 8);
            b = static_cast<UInt8>(packed >> 16);
            a = static_cast<UInt8>(packed >> 24);
        }
    }
};

static_assert(sizeof(ColorRGBA32) == 4 && std::is_standard_layout<ColorRGBA32>::value &&
                  std::is_trivially_copyable<ColorRGBA32>::value,
              "ColorRGBA32 is four bytes r, g, b, a");
