#pragma once

// The particle records shared by the emitter, the animator, the collider and the renderer: the stored
// particle (life in 1/1024 s ticks), its script form, and the per-emitter record handed along each frame.

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

#include <cstddef>
#include <type_traits>
#include <vector>

// The most particles one emitter holds.
const int kMaxParticleCount = 16250;
// Ticks of life per second.
const float kTicksPerSecond = 1024.0f;
// The stored life of any span of 1048575 s or more.
const SInt32 kMaxParticleTicks = 0x7FFFFFFE;

struct Particle
{
    Vector3f velocity;
    float size;
    SInt32 energy; // ticks left; alive while above 0
    ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 24 && offsetof(Particle, energy) == 16 && offsetof(Particle, color) == 20,
              "the stored particle is 24 bytes");

// The script form (KreloEngine.Particle): energy in seconds, colour as floats.
struct SimpleParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float energy;
    ColorRGBAf color;
};
static_assert(sizeof(SimpleParticle) == 48 && std::is_standard_layout<SimpleParticle>::value,
              "the script particle is 48 bytes");

typedef std::vector<Vector3f> ParticlePositions;
typedef std::vector<Particle> ParticleArray;

struct PrivateParticleInfo
{
    MinMaxAABB bounds;         // holds the positions, in their space
    float spawnMaxSize = 0;    // largest size at birth
    float grownMaxSize = 0;    // largest size a particle can reach
    float maxLifetime = 0;     // longest life at birth, seconds
    bool worldSpace = false;   // positions are in world space
    bool everEmitted = false;  // emission was on since the emitter last became active
    bool emitting = false;     // emission is on this frame
};

// Seconds as ticks, truncated toward zero. Spans of 1048575 s or more either way saturate, and a
// non-number is no life, so no input converts out of range.
inline SInt32 SecondsToTicks(float seconds)
{
    if (seconds >= 1048575.0f)
        return kMaxParticleTicks;
    if (seconds <= -1048575.0f)
        return -kMaxParticleTicks;
    if (!(seconds == seconds))
        return 0;
    return SInt32(seconds * kTicksPerSecond);
}

// Component-wise product (spawn shapes scaled by their extents).
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

inline float TicksToSeconds(SInt32 ticks)
{
    return float(ticks) * (1.0f / kTicksPerSecond);
}
