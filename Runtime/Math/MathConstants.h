#pragma once

// Float constants shared by the math helpers. Each is the exact single-precision value the helpers
// compare against; the tests pin their bit patterns.
namespace MathConstants
{
constexpr float kPI = 3.14159265358979323846f;       // 0x40490FDB
constexpr float kHalfPI = 1.57079632679489661923f;   // 0x3FC90FDB
constexpr float kTwoPI = 6.28318530717958647692f;    // 0x40C90FDB
constexpr float kEpsilon = 1e-5f;                    // 0x3727C5AC
constexpr float kInvSqrt2 = 0.70710677f;             // 0x3F3504F3, 1/sqrt(2)

constexpr float kQuaternionSlerpLinear = 0.95f;      // 0x3F733333: Slerp blends linearly at or above this dot
constexpr float kVectorSlerpParallel = 0.99999f;     // 0x3F7FFF58: vector Slerp falls back to Lerp above this

constexpr float kEulerPole = 0.999f;                 // 0x3F7FBE77: MatrixToEuler treats |m(1,2)| >= this as a pole
constexpr float kMakePositiveLow = -0.0001f;         // 0xB8D1B717
constexpr float kMakePositiveHigh = 6.28308535f;     // 0x40C90F09, 2*pi - 0.0001
constexpr float kLookRotationOrtho = 1e-6f;          // 0x358637BD
constexpr float kPerspectiveMinW = 1e-7f;            // 0x33D6BF95

constexpr float kInv32767 = 0x1.0002p-15f;           // 0x38000100, 1/32767 rounded to float
constexpr float kOneThird = 0.333333343f;            // 0x3EAAAAAB
constexpr float kNoiseOffset = 0.69f;                // 0x3F30A3D7
constexpr float kNoiseScale = 1.483f;                // 0x3FBDD2F2
} // namespace MathConstants
