// The line renderer: point editing and its errors, visibility, bounds in both spaces, the stored form,
// and a line drawn headless.

#include "Runtime/Filters/Effects/LineRenderer.h"

#include <limits>

#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "tests/Filters/Effects/EffectsTestSupport.h"

namespace
{
// Fixture for the tests that need a line but no camera. They set points on the renderer and read
// back its state, bounds or stored tree without drawing a frame.
class LineRendererTest : public RenderTest
{
protected:
    LineRenderer* MakeLine(const Vector3f& position = Vector3f(0, 0, 0))
    {
        return MakeWithComponent<LineRenderer>(m_Objects, "LineRenderer", position);
    }
};

// Compares centre and extent component by component within 1e-5. The extent is half the box's
// size, so points from 0 to 4 on z give centre 2 and extent 2.
void ExpectBox(const AABB& box, const Vector3f& center, const Vector3f& extent)
{
    EXPECT_NEAR(box.m_Center.x, center.x, 1e-5f);
    EXPECT_NEAR(box.m_Center.y, center.y, 1e-5f);
    EXPECT_NEAR(box.m_Center.z, center.z, 1e-5f);
    EXPECT_NEAR(box.m_Extent.x, extent.x, 1e-5f);
    EXPECT_NEAR(box.m_Extent.y, extent.y, 1e-5f);
    EXPECT_NEAR(box.m_Extent.z, extent.z, 1e-5f);
}
} // namespace

TEST_F(LineRendererTest, SetPositionOutsideThePointsLogsAndKeepsThem)
{
    LineRenderer* line = MakeLine();
    line->SetVertexCount(2);
    line->SetPosition(1, Vector3f(1, 2, 3));
    size_t errors = 0;
    // With two points the valid indices are 0 and 1: -1 lies just below them, 2 is the first past
    // the end and 100 is far out.
    for (int index : {-1, 2, 100})
    {
        line->SetPosition(index, Vector3f(9, 9, 9));
        // The count is asserted before the text so that back() is never called on an empty list,
        // and it shows that each bad index logs exactly one message.
        ASSERT_EQ(Errors().size(), ++errors) << index;
        EXPECT_EQ(Errors().back(), "LineRenderer.SetPosition index out of bounds!");
    }
    ASSERT_EQ(line->GetVertexCount(), 2);
    // Point 0 was never set, so this also pins that points added by SetVertexCount start at the
    // origin.
    EXPECT_EQ(line->GetPosition(0), Vector3f(0, 0, 0));
    EXPECT_EQ(line->GetPosition(1), Vector3f(1, 2, 3));
}

TEST_F(LineRendererTest, TheVertexCountDecidesVisibilityAndIsBounded)
{
    LineRenderer* line = MakeLine();
    // The cases run in order on one renderer, so each starts from the count the last one left.
    // Visibility has to come back on growing from 1 to 2, and a negative count becomes 0 without
    // an error.
    const struct
    {
        int asked, count;
        bool visible;
    } cases[] = {{2, 2, true}, {1, 1, false}, {2, 2, true}, {5, 5, true}, {-3, 0, false}, {0, 0, false}};
    for (const auto& c : cases)
    {
        line->SetVertexCount(c.asked);
        EXPECT_EQ(line->GetVertexCount(), c.count) << c.asked;
        EXPECT_EQ(line->GetVisible(), c.visible) << c.asked;
    }
    EXPECT_TRUE(Errors().empty());

    // More points than a strip holds is refused with a message.
    line->SetVertexCount(3);
    line->SetVertexCount(kMaxLinePoints + 1);
    EXPECT_EQ(line->GetVertexCount(), 3);
    ASSERT_EQ(Errors().size(), 1u);
    // The limit is spelled out in the expected text, so a change to kMaxLinePoints must be made
    // here too.
    EXPECT_NE(Errors()[0].find("may not have more than 32760 points"), std::string::npos) << Errors()[0];
    line->SetVertexCount(kMaxLinePoints);
    EXPECT_EQ(line->GetVertexCount(), kMaxLinePoints);
}

TEST_F(LineRendererTest, BoundsAreThoseOfThePointsInTheirSpace)
{
    // The object sits 10 along x so that the world and local boxes differ and a mix-up of the two
    // spaces shows.
    LineRenderer* line = MakeLine(Vector3f(10, 0, 0));
    line->SetVertexCount(2);
    line->SetPosition(0, Vector3f(0, 0, 0));
    line->SetPosition(1, Vector3f(1, 2, 4));
    AABB world, local;
    line->GetWorldAABB(world);
    line->GetLocalAABB(local);
    // World-space points ignore the object's position: x runs from 0 to 1, giving centre 0.5. The
    // local box is moved back by the object's position, 0.5 - 10 = -9.5.
    ExpectBox(world, Vector3f(0.5f, 1, 2), Vector3f(0.5f, 1, 2));
    ExpectBox(local, Vector3f(-9.5f, 1, 2), Vector3f(0.5f, 1, 2));

    // The same points now count as local, so the local centre is 0.5 and the world centre 0.5 + 10
    // = 10.5.
    line->SetUseWorldSpace(false);
    line->GetWorldAABB(world);
    line->GetLocalAABB(local);
    ExpectBox(world, Vector3f(10.5f, 1, 2), Vector3f(0.5f, 1, 2));
    ExpectBox(local, Vector3f(0.5f, 1, 2), Vector3f(0.5f, 1, 2));

    // Points that are not finite stay out of the box.
    line->SetVertexCount(3);
    line->SetPosition(2, Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    line->GetLocalAABB(local);
    ExpectBox(local, Vector3f(0.5f, 1, 2), Vector3f(0.5f, 1, 2));
}

TEST_F(LineRendererTest, TheStoredFormEndsWithPointsParametersAndSpace)
{
    LineRenderer* line = MakeLine();
    const TypeTree tree = StoredTreeOf(*line);
    const std::vector<TypeTree> fields(tree.m_Children.begin(), tree.m_Children.end());
    // Guards the unsigned subtractions below, which would wrap with fewer than three fields.
    // Counting from the end leaves the fields stored before these free to vary.
    ASSERT_GE(fields.size(), 3u);
    EXPECT_EQ(fields[fields.size() - 3].m_Name, "m_Positions");
    EXPECT_EQ(fields[fields.size() - 2].m_Name, "m_Parameters");
    EXPECT_EQ(fields[fields.size() - 1].m_Name, "m_UseWorldSpace");
    std::vector<std::string> parameters;
    for (const TypeTree& child : fields[fields.size() - 2].m_Children)
        parameters.push_back(child.m_Name);
    EXPECT_EQ(parameters, (std::vector<std::string>{"startWidth", "endWidth", "m_StartColor", "m_EndColor"}));
}

class LineDrawTest : public EffectsCameraTest
{
};

TEST_F(LineDrawTest, ALineDrawsItsColouredStripFacingTheCamera)
{
    MakeBlackCamera();
    // The vertex colour is bound and lighting is off, so the pixel shows the line's own colour.
    // Culling is off so the strip's winding does not matter.
    Krelo::Material* material = Krelo::Material::CreateMaterial(
        "Shader \"Test/VertexColor\" { SubShader { BindChannels { Bind \"vertex\", vertex Bind \"color\", color }"
        " Pass { Lighting Off Cull Off } } }",
        0);
    m_Objects.push_back(material);
    LineRenderer* line = MakeWithComponent<LineRenderer>(m_Objects, "LineRenderer", Vector3f(0, 0, 0));
    line->SetMaterial(material, 0);
    line->SetVertexCount(2);
    // The ends lie far outside the view on both sides, so the band crosses the whole picture.
    line->SetPosition(0, Vector3f(-20, 0, 10));
    line->SetPosition(1, Vector3f(20, 0, 10));
    line->SetWidth(1, 1);
    line->SetColors(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255));
    // The second sample is 60 pixels from the centre, well past the band's half height of about
    // 21.
    RenderFrame();
    // A horizontal band 1 unit wide at depth 10 through the screen centre (about 42 pixels tall).
    const std::vector<int> centre = Pixel(160, 240), above = Pixel(160, 300);
    EXPECT_NEAR(centre[0], 255, 2);
    EXPECT_NEAR(centre[1], 0, 2);
    EXPECT_NEAR(above[0], 0, 2);

    // A line without width draws nothing.
    line->SetWidth(0, 0);
    RenderFrame();
    EXPECT_NEAR(Pixel(160, 240)[0], 0, 2);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}
