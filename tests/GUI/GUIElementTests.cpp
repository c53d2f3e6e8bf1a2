// The retained GUI elements and the GUI layer: texture rectangles from transform and inset, hit tests in
// viewport pixels with the origin at the bottom left (depth, layers, edges, outside the viewport),
// drawing per camera and culling mask read back from the device, the text element's rectangle in both
// modes, and its older stored forms.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/GUI/GUITestSupport.h"
#include "tools/kdata/Kdata.h"

namespace
{
class GUIElementTest : public GUITest
{
protected:
    void TearDown() override
    {
        GUITest::TearDown();
        GUILayer::ms_GUIElements.apply_delayed();
    }
    // A camera with a GUI layer, clearing to black.
    Camera* MakeGUICamera(float depth, UInt32 cullingMask = 0xFFFFFFFFu)
    {
        Camera* camera = MakeCamera(Vector3f(0, 0, -10), depth);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera->SetCullingMask(cullingMask);
        AddComponent(camera->GetGameObject(), "GUILayer", nullptr);
        return camera;
    }
    template <class T> T* MakeElement(char const* className, Vector3f position, Vector3f scale, int layer = 0)
    {
        Krelo::GameObject* go = CreateGameObject(className, "Transform", className, nullptr);
        m_Objects.push_back(go);
        go->SetLayer(layer);
        Transform* transform = go->QueryComponent<Transform>();
        transform->SetPosition(position);
        transform->SetLocalScale(scale);
        T* element = go->QueryComponent<T>();
        element->Reset();
        go->Activate();
        return element;
    }
    // A texture element covering the pixel rectangle (x, y, w, h) of the viewport, depth z.
    GUITexture* MakeImage(Rectf pixels, float z, Texture* texture = nullptr, int layer = 0)
    {
        GUITexture* image = MakeElement<GUITexture>("GUITexture", Vector3f(0, 0, z), Vector3f(0, 0, 1), layer);
        image->m_PixelInset = pixels;
        image->SetTexture(texture);
        return image;
    }
    Texture2D* White()
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        m_Objects.push_back(texture);
        texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
        std::fill(texture->GetRawImageData(), texture->GetRawImageData() + 64, UInt8(255));
        texture->UpdateImageDataDontTouchMipmap();
        return texture;
    }
};
} // namespace

TEST_F(GUIElementTest, TextureRectangleComesFromTransformAndInset)
{
    struct Case
    {
        Vector3f position, scale;
        Rectf inset, expected;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0}, {1, 1, 1}, {0, 0, 0, 0}, {0, 0, 320, 480}},
        {{0.5f, 0.5f, 0}, {0, 0, 1}, {-32, -32, 64, 64}, {128, 208, 64, 64}},
        {{0, 0, 0}, {1, 1, 1}, {0, 0, 0, 0}, {-160, -240, 320, 480}},
    };
    for (Case const& c : cases)
    {
        GUITexture* image = MakeElement<GUITexture>("GUITexture", c.position, c.scale);
        image->m_PixelInset = c.inset;
        EXPECT_EQ(image->CalculateDrawBox(Rectf(0, 0, 320, 480)), c.expected);
        EXPECT_EQ(image->GetScreenRect(nullptr), c.expected);
    }
}

TEST_F(GUIElementTest, LayerHitTestTakesTheDeepestElementUnderAPointInItsMask)
{
    Camera* camera = MakeGUICamera(0);
    GUILayer* layer = camera->QueryComponent<GUILayer>();
    GUITexture* low = MakeImage(Rectf(100, 200, 50, 40), 1);
    GUITexture* high = MakeImage(Rectf(120, 200, 50, 40), 2);
    GUITexture* ignored = MakeImage(Rectf(0, 0, 50, 50), 5, nullptr, 2);
    // The set changes only when a layer draws (or its records are applied).
    EXPECT_EQ(layer->HitTest(Vector2f(110, 210)), nullptr);
    GUILayer::ms_GUIElements.apply_delayed();
    struct Case
    {
        Vector2f point;
        GUIElement* expected;
    };
    const Case cases[] = {
        {{110, 210}, low},      {{130, 210}, high},   {{100, 200}, low},       {{99.5f, 210}, nullptr},
        {{165, 239}, high},     {{170, 210}, nullptr}, {{130, 240}, nullptr},   {{10, 10}, nullptr},
        {{-1, 210}, nullptr},   {{320, 210}, nullptr}, {{130, 480}, nullptr},
    };
    for (Case const& c : cases)
        EXPECT_EQ(layer->HitTest(c.point), c.expected) << c.point.x << ", " << c.point.y;
    // Equal depths: the smaller instance ID wins.
    high->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 1));
    GUIElement* first = low->GetInstanceID() < high->GetInstanceID() ? static_cast<GUIElement*>(low) : high;
    EXPECT_EQ(layer->HitTest(Vector2f(130, 210)), first);
    // Layer 2 is drawn but never hit; an element's own test is half-open.
    EXPECT_TRUE(ignored->HitTest(Vector2f(10, 10), camera));
    EXPECT_FALSE(ignored->HitTest(Vector2f(50, 10), camera));
}

TEST_F(GUIElementTest, CamerasDrawTheElementsTheirMaskHoldsSortedByDepth)
{
    Texture2D* white = White();
    Camera* camera = MakeGUICamera(0, ~(1u << 3));
    GUITexture* back = MakeImage(Rectf(10, 20, 30, 40), 1, white);
    GUITexture* front = MakeImage(Rectf(30, 20, 30, 40), 2, white);
    back->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    front->SetColor(ColorRGBAf(0.5f, 0, 0, 0.5f));
    GUITexture* dim = MakeImage(Rectf(200, 20, 10, 10), 0, white);
    dim->SetColor(ColorRGBAf(0.25f, 0.25f, 0.25f, 0.5f));
    GUITexture* hidden = MakeImage(Rectf(100, 100, 20, 20), 0, white, 3);
    GetRenderManager()->RenderCameras();
    // 0.5 shows the texture unchanged (the shader doubles the colour), 0.25 at half brightness; the
    // larger depth is drawn on top; the rectangle's origin is the viewport's bottom left.
    EXPECT_NEAR(Pixel(15, 25)[0], 255, 3);
    EXPECT_NEAR(Pixel(15, 25)[1], 255, 3);
    EXPECT_NEAR(Pixel(35, 59)[0], 255, 3);
    EXPECT_NEAR(Pixel(35, 59)[1], 0, 3);
    EXPECT_NEAR(Pixel(205, 25)[1], 128, 3);
    EXPECT_NEAR(Pixel(60, 25)[0], 0, 3);
    EXPECT_NEAR(Pixel(35, 60)[0], 0, 3);
    // A layer outside the camera's mask is not drawn; so is nothing once the GUI layer is disabled.
    EXPECT_NEAR(Pixel(110, 110)[0], 0, 3);
    camera->SetCullingMask(1u << 3);
    GetRenderManager()->RenderCameras();
    EXPECT_NEAR(Pixel(110, 110)[0], 255, 3);
    EXPECT_NEAR(Pixel(15, 25)[0], 0, 3);
    camera->QueryComponent<GUILayer>()->SetEnabled(false);
    GetRenderManager()->RenderCameras();
    EXPECT_NEAR(Pixel(110, 110)[0], 0, 3);
    (void)hidden;
}

TEST_F(GUIElementTest, TextRectangleFollowsPixelCorrectionScaleAndOffset)
{
    Font* font = MakeFont();
    font->m_DefaultMaterial = GetGuiTextureMaterial();
    GUIText* text = MakeElement<GUIText>("GUIText", Vector3f(0.5f, 0.5f, 0), Vector3f(1, 1, 1));
    text->SetFont(font);
    EXPECT_EQ(text->GetScreenRect(nullptr), Rectf(0, 0, 0, 0));
    text->SetText("aa");
    const Rectf pixel = text->GetScreenRect(nullptr);
    EXPECT_GT(pixel.width, 0.0f);
    // Pixel-correct: the scale does not matter, the offset moves whole pixels.
    text->GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 2, 1));
    EXPECT_EQ(text->GetScreenRect(nullptr), pixel);
    text->m_PixelOffset = Vector2f(10, 0);
    EXPECT_EQ(text->GetScreenRect(nullptr), Rectf(pixel.x + 10, pixel.y, pixel.width, pixel.height));
    // Scaled with the screen: doubling the scale doubles the size; the offset still moves 10 pixels.
    text->m_PixelCorrect = false;
    const Rectf doubled = text->GetScreenRect(nullptr);
    text->GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 1, 1));
    const Rectf single = text->GetScreenRect(nullptr);
    EXPECT_NEAR(doubled.width, 2 * single.width, 1e-3f);
    text->m_PixelOffset = Vector2f(0, 0);
    EXPECT_NEAR(text->GetScreenRect(nullptr).x + 10, single.x, 1e-3f);
}

TEST_F(GUIElementTest, OlderTextDataMakesTheLineSpacingRelativeWithoutDividingByZero)
{
    struct Case
    {
        char const* name;
        int version;
        float storedSpacing, fontSpacing, loadedSpacing;
        bool pixelCorrect;
    };
    const Case cases[] = {
        {"version 3 keeps the value", 3, 1.5f, 16, 1.5f, true},
        {"version 2 adds the font's spacing", 2, 2, 16, 1.125f, true},
        {"version 1 also turns pixel correction off", 1, 2, 16, 1.125f, false},
        {"a font spacing of 0 keeps the stored value", 2, 2, 0, 2, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Font* font = MakeFont();
        font->m_LineSpacing = c.fontSpacing;
        GUIText* source = MakeElement<GUIText>("GUIText", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        source->SetFont(font);
        source->SetText("a");
        source->m_LineSpacing = c.storedSpacing;
        TypeTree stored;
        std::vector<UInt8> oldBytes = StoredFormAsVersion(*source, c.version, stored);

        GUIText* loaded = MakeElement<GUIText>("GUIText", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        ReadThroughStoredTree(*loaded, stored, oldBytes, false);
        loaded->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(Errors().empty());
        EXPECT_EQ(loaded->GetText(), "a");
        EXPECT_EQ(loaded->GetFont(), font);
        EXPECT_NEAR(loaded->m_LineSpacing, c.loadedSpacing, 1e-5f);
        EXPECT_EQ(loaded->m_PixelCorrect, c.pixelCorrect);
    }
}
