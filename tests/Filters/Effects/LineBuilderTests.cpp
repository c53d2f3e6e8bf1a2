// The strip builder: camera-facing corners, width and colour along the line, long lines, and what
// counts as a drawable line.

#include "Runtime/Filters/Effects/LineBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
std::vector<LineVertex> Build(LineParameters parameters, const std::vector<Vector3f>& points)
{
    std::vector<LineVertex> vertices(points.size() * 2);
    parameters.outVertices = vertices.data();
    Build3DLine(&parameters, points.data(), int(points.size()));
    return vertices;
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected, char const* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}
} // namespace

TEST(LineBuilder, VerticesArePushedApartSidewaysAsSeenFromTheCamera)
{
    // The camera looks down -z from (0, 0, 5): camera space is world space moved by -5 on z.
    LineParameters parameters;
    parameters.cameraTransform.SetTranslate(Vector3f(0, 0, -5));
    parameters.startWidth = 2.0f;
    parameters.endWidth = 0.0f;
    MinMaxAABB bounds;
    parameters.outAABB = &bounds;
    const std::vector<Vector3f> points = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}};
    const std::vector<LineVertex> v = Build(parameters, points);

    struct Case
    {
        int vertex;
        Vector3f position;
        float u, v;
    };
    // The horizontal first segment spreads its first pair across y by half the width (1); the second
    // point takes the vertical segment toward the next and spreads across x by 0.5; the last pair, at
    // width 0, sits on its point.
    const Case cases[] = {
        {0, {0, -1, -5}, 0.0f, 1.0f},  {1, {0, 1, -5}, 0.0f, 0.0f},
        {2, {4.5f, 0, -5}, 0.5f, 1.0f}, {3, {3.5f, 0, -5}, 0.5f, 0.0f},
        {4, {4, 3, -5}, 1.0f, 1.0f},   {5, {4, 3, -5}, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vertex);
        ExpectNear(v[c.vertex].position, c.position, "corner");
        EXPECT_FLOAT_EQ(v[c.vertex].u, c.u);
        EXPECT_FLOAT_EQ(v[c.vertex].v, c.v);
    }
    // The box grows by the points before the camera matrix.
    ExpectNear(bounds.m_Min, Vector3f(0, 0, 0), "box minimum");
    ExpectNear(bounds.m_Max, Vector3f(4, 3, 0), "box maximum");
}

TEST(LineBuilder, DegenerateSegmentsGiveNoExtrusion)
{
    LineParameters parameters;
    parameters.cameraTransform.SetTranslate(Vector3f(0, 0, -5));
    const struct
    {
        char const* what;
        std::vector<Vector3f> points;
        int pointIndex;
    } cases[] = {
        // Pointing straight at the camera: the segment is parallel to the view ray.
        {"toward the camera", {{1, 1, 0}, {0.5f, 0.5f, 2.5f}, {3, 0, 0}}, 0},
        {"two equal points", {{1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0},
    };
    for (const auto& c : cases)
    {
        const std::vector<LineVertex> v = Build(parameters, c.points);
        ExpectNear(v[2 * c.pointIndex].position, v[2 * c.pointIndex + 1].position, c.what);
        EXPECT_TRUE(std::isfinite(v[2 * c.pointIndex].position.x)) << c.what;
    }
    // Doubling back still takes the direction toward the next point.
    const std::vector<LineVertex> back = Build(parameters, {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}});
    ExpectNear(back[2].position, Vector3f(2, 0.5f, -5), "doubled back");
}

TEST(LineBuilder, ColoursRunFromTheStartColourToAlmostTheEndColour)
{
    LineParameters parameters;
    parameters.color1 = ColorRGBA32(0, 0, 0, 255);
    parameters.color2 = ColorRGBA32(255, 255, 255, 255);
    const std::vector<LineVertex> two = Build(parameters, {{0, 0, -1}, {1, 0, -1}});
    EXPECT_EQ(two[0].color, parameters.color1);
    EXPECT_EQ(two[1].color, parameters.color1);
    // The last pair is the pair's colour at weight 255 of 256.
    EXPECT_EQ(two[2].color, LerpColorBytes(parameters.color1, parameters.color2, 255));
    EXPECT_EQ(two[2].color, ColorRGBA32(254, 254, 254, 255));

    // With five keys, the middle point of five sits at key 2.
    ColorRGBA32 keys[5] = {{0, 0, 0, 0}, {40, 0, 0, 0}, {80, 0, 0, 0}, {120, 0, 0, 0}, {160, 0, 0, 0}};
    parameters.gradient = keys;
    const std::vector<LineVertex> five = Build(parameters, {{0, 0, -1}, {1, 0, -1}, {2, 0, -1}, {3, 0, -1}, {4, 0, -1}});
    EXPECT_EQ(five[0].color.r, 0);
    EXPECT_NEAR(five[4].color.r, 80, 1);
    EXPECT_NEAR(five[8].color.r, 160, 1);
}

TEST(LineBuilder, LongLinesKeepTheirColourKeysInRange)
{
    // Beyond 21,845 points a 16.16 step of (65535 / (n - 1) - 3) is negative: the key index must still
    // stay inside the keys and the colour still climb from start to end.
    for (int count : {16385, 21846, 30000, kMaxLinePoints})
    {
        SCOPED_TRACE(count);
        std::vector<Vector3f> points(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            points[size_t(i)] = Vector3f(float(i) * 0.001f, 0, -1);
        LineParameters parameters;
        parameters.color1 = ColorRGBA32(0, 0, 0, 255);
        parameters.color2 = ColorRGBA32(255, 255, 255, 255);
        const std::vector<LineVertex> v = Build(parameters, points);
        int previous = 0;
        for (int i = 0; i < count; ++i)
        {
            ASSERT_GE(v[2 * size_t(i)].color.r, previous) << i;
            previous = v[2 * size_t(i)].color.r;
        }
        EXPECT_EQ(v[0].color.r, 0);
        EXPECT_GE(v[size_t(count) * 2 - 2].color.r, 250);
        EXPECT_NEAR(v[size_t(count)].color.r, 127, 2);
    }
}

TEST(LineBuilder, ByteLerpFloorsTheWeightedDifference)
{
    const struct
    {
        int from, to, weight, expected;
    } cases[] = {
        {0, 255, 0, 0}, {0, 255, 255, 254}, {0, 255, 128, 127}, {255, 0, 255, 0}, {255, 0, 1, 254}, {100, 100, 200, 100},
    };
    for (const auto& c : cases)
    {
        const ColorRGBA32 a(UInt8(c.from), 0, 0, 0), b(UInt8(c.to), 0, 0, 0);
        EXPECT_EQ(LerpColorBytes(a, b, c.weight).r, c.expected) << c.from << " " << c.to << " " << c.weight;
    }
}

TEST(LineBuilder, OnlyFiniteLinesOfTwoToTheLimitOfPointsWithSomeWidthAreDrawable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Vector3f> two = {{0, 0, 0}, {1, 0, 0}};
    const struct
    {
        char const* what;
        std::vector<Vector3f> points;
        float start, end;
        bool drawable;
    } cases[] = {
        {"two points", two, 1, 1, true},
        {"one width zero", two, 0, 1, true},
        {"no points", {}, 1, 1, false},
        {"one point", {{0, 0, 0}}, 1, 1, false},
        {"zero width", two, 0, 0, false},
        {"NaN width", two, nan, 1, false},
        {"infinite width", two, 1, inf, false},
        {"NaN point", {{0, 0, 0}, {nan, 0, 0}}, 1, 1, false},
        {"infinite point", {{0, inf, 0}, {1, 0, 0}}, 1, 1, false},
        {"too many points", std::vector<Vector3f>(size_t(kMaxLinePoints) + 1, Vector3f(0, 0, 0)), 1, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDrawableLine(c.points.data(), int(c.points.size()), c.start, c.end), c.drawable) << c.what;
}
