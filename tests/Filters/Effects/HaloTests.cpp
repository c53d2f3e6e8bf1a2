// Halos: the manager's handles, the glow drawn headless and read back with its distance fade, the
// culling mask and the near limit, and lights' halos through the same manager.

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Effects/Halo.h"
#include "Runtime/Filters/Effects/HaloManager.h"
#include "tests/Filters/Effects/EffectsTestSupport.h"

namespace
{
class HaloTest : public EffectsCameraTest
{
protected:
    void SetUp() override
    {
        EffectsCameraTest::SetUp();
        m_Halos = static_cast<HaloManager*>(Object::Produce(ClassID(HaloManager)));
        GetManagerContext().m_Managers[ManagerContext::kHaloManager] = m_Halos;
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObject(*it);
        m_Objects.clear();
        EXPECT_TRUE(m_Halos->GetHalos().empty());
        GetManagerContext().m_Managers[ManagerContext::kHaloManager] = nullptr;
        DestroyObject(m_Halos);
        EffectsCameraTest::TearDown();
    }
    Halo* MakeHalo(const Vector3f& position, float size)
    {
        Halo* halo = MakeWithComponent<Halo>(m_Objects, "Halo", position);
        halo->SetColor(ColorRGBA32(200, 120, 60, 255));
        halo->SetSize(size);
        // Colour and size reach the manager with the next transform change.
        halo->QueryComponent<Transform>()->SetPosition(position);
        return halo;
    }

    HaloManager* m_Halos = nullptr;
};
} // namespace

TEST_F(HaloTest, AHaloGlowsAroundItsObjectAndFadesInWithDistance)
{
    MakeBlackCamera();
    Halo* halo = MakeHalo(Vector3f(0, 0, 20), 2.0f);
    RenderFrame();
    const std::vector<int> full = Pixel(160, 240);
    EXPECT_GT(full[0], 100);
    EXPECT_GT(full[0], full[1]);
    EXPECT_GT(full[1], full[2]);
    // Nothing beyond the disc.
    EXPECT_NEAR(Pixel(10, 240)[0], 0, 2);

    // At 1.5 sizes it has half its colour; nearer than its size it is not drawn.
    const struct
    {
        float distance;
        float fraction;
    } cases[] = {{3.0f, 0.5f}, {1.9f, 0.0f}};
    for (const auto& c : cases)
    {
        halo->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, c.distance));
        RenderFrame();
        // The falloff texture is sampled at the same place: the centre.
        EXPECT_NEAR(Pixel(160, 240)[0], full[0] * c.fraction, 4) << c.distance;
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(HaloTest, AWhiteHaloFallsOffFromItsCentreToItsRim)
{
    // The scene's halo texture is none, as the data tool writes it: the built-in falloff texture is used.
    MakeBlackCamera();
    Halo* halo = MakeHalo(Vector3f(0, 0, 20), 2.0f);
    halo->SetColor(ColorRGBA32(255, 255, 255, 255));
    halo->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 20));
    RenderFrame();
    // Size 2 at distance 20 under a 60 degree view 480 pixels high: a rim about 42 pixels out.
    std::vector<int> row;
    for (int x = 160; x <= 210; x += 5)
        row.push_back(Pixel(x, 240)[0]);
    EXPECT_GT(row.front(), 200);
    for (size_t i = 1; i < row.size(); ++i)
        EXPECT_LE(row[i], row[i - 1] + 2) << "at " << 160 + 5 * i;
    EXPECT_LT(row[6], row.front() - 60) << "30 pixels out";
    EXPECT_LT(row[8], 40) << "at the rim";
    EXPECT_NEAR(row.back(), 0, 2) << "beyond the rim";
    // Also across the diagonal, where the square's corner lies outside the disc.
    EXPECT_NEAR(Pixel(160 + 38, 240 + 38)[0], 0, 4);
}

TEST_F(HaloTest, ACameraThatDoesNotSeeTheLayerDrawsNoHalo)
{
    Camera* camera = MakeBlackCamera();
    Halo* halo = MakeHalo(Vector3f(0, 0, 20), 2.0f);
    halo->GetGameObject().SetLayer(4);
    halo->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 20));
    camera->SetCullingMask(~(1u << 4));
    RenderFrame();
    EXPECT_NEAR(Pixel(160, 240)[0], 0, 2);
    camera->SetCullingMask(~0u);
    RenderFrame();
    EXPECT_GT(Pixel(160, 240)[0], 100);
}

TEST_F(HaloTest, HandlesGrowFromTheLastRecordAndLightsShareTheManager)
{
    const int a = m_Halos->AddHalo(), b = m_Halos->AddHalo();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    m_Halos->DeleteHalo(b);
    EXPECT_EQ(m_Halos->AddHalo(), 2);
    m_Halos->DeleteHalo(2);
    m_Halos->DeleteHalo(7);
    m_Halos->UpdateHalo(7, Vector3f(1, 1, 1), ColorRGBA32(1, 2, 3, 4), 3.0f, 1);
    ASSERT_EQ(m_Halos->GetHalos().size(), 1u);
    EXPECT_EQ(m_Halos->GetHalos()[0].size, 1.0f);
    m_Halos->DeleteHalo(a);

    // A light that draws a halo keeps one record of range × halo strength while it is enabled.
    Light* light = MakeWithComponent<Light>(m_Objects, "Light", Vector3f(0, 0, 10));
    EXPECT_EQ(light->GetHaloHandle(), 0);
    light->SetDrawHalo(true);
    ASSERT_NE(light->GetHaloHandle(), 0);
    ASSERT_EQ(m_Halos->GetHalos().size(), 1u);
    EXPECT_FLOAT_EQ(m_Halos->GetHalos()[0].size, light->GetRange() * m_RenderSettings->GetHaloStrength());
    light->SetEnabled(false);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_TRUE(m_Halos->GetHalos().empty());
}
