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
