#pragma once

// Smooth 2D noise: Perlin's improved noise in the plane z = 0, mirrored about both axes.
class PerlinNoise
{
public:
    // About -0.69..0.79; 0 at every integer lattice point.
    static float Noise(float x, float y);
    // (Noise(x, y) + 0.69) / 1.483, roughly 0..1.
    static float NoiseNormalized(float x, float y);

    // The reference permutation, 256 entries stored twice.
    static const int p[512];
};

// Gradient of the reference noise for z = 0.
inline float grad2(int hash, float x, float y)
{
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}
