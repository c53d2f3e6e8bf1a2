#pragma once

// Bits describing a transform's scale; a chain's type is the OR of its members' bits.
// (type & 6) == 0 means no scale at all.
enum TransformType : unsigned char
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 2,
    kNonUniformScaleTransform = 4,
    kNegativeScaleTransform = 8
};

inline TransformType operator|(TransformType a, TransformType b)
{
    return static_cast<TransformType>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

inline TransformType& operator|=(TransformType& a, TransformType b)
{
    a = a | b;
    return a;
}
