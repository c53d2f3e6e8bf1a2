#pragma once

// Frames against reference images kept under tests/fixtures: frames are sampled every 4th pixel, stored
// as binary PPM, and compared with a per-channel tolerance and a bound on the pixels beyond it (the
// software GL driver may differ by a unit between CPUs). KRELO_WRITE_REFERENCE_FRAMES=1 rewrites the
// reference from the frame instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

namespace reference_frame
{
// Every 4th pixel in x and y of a frame with `channels` bytes per pixel, rows as stored; RGB.
inline std::vector<UInt8> Sample(const std::vector<UInt8>& pixels, int width, int height, int channels)
{
    std::vector<UInt8> out;
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4)
            for (int c = 0; c < 3; ++c)
                out.push_back(pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c)]);
    return out;
}

// A binary PPM image: "P6 w h 255" and the RGB bytes.
inline bool ReadPPM(const std::string& path, int& w, int& h, std::vector<UInt8>& rgb)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    if (!(in >> magic >> w >> h >> max) || magic != "P6" || max != 255 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return false;
    in.get();
    rgb.resize(size_t(w) * size_t(h) * 3);
    return bool(in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())));
}

inline void WritePPM(const std::string& path, int w, int h, const std::vector<UInt8>& rgb)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
}

// Compares a sampled frame (w × h samples) with the reference at path; returns the reference read.
inline std::vector<UInt8> ExpectMatches(const std::string& path, const std::vector<UInt8>& sampled, int w, int h,
                                        int tolerance, int maxDiffering)
{
    if (std::getenv("KRELO_WRITE_REFERENCE_FRAMES") != nullptr)
        WritePPM(path, w, h, sampled);
    int rw = 0, rh = 0;
    std::vector<UInt8> reference;
    EXPECT_TRUE(ReadPPM(path, rw, rh, reference)) << path;
    if (rw != w || rh != h || reference.size() != sampled.size())
    {
        ADD_FAILURE() << path << ": " << rw << "x" << rh << " against a frame sampled to " << w << "x" << h;
        return reference;
    }
    int differing = 0;
    for (size_t i = 0; i < sampled.size(); i += 3)
    {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c)
            differs = differs || std::abs(int(sampled[i + c]) - int(reference[i + c])) > tolerance;
        differing += differs ? 1 : 0;
    }
    EXPECT_LE(differing, maxDiffering) << path << ": pixels beyond the tolerance, of " << w * h;
    return reference;
}
} // namespace reference_frame
