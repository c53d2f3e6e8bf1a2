// Render textures, the temporary buffer pool, image filter chains, grab passes and screenshots, on the
// real driver: descriptions and their refusals, the active target, pooling by frame, the filter
// texture order, and frames drawn through textures.

#include <cstdio>
#include <png.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "External/glazewerk/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraCopyFilter.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/QueueMaterialHooks.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Camera/RenderToTexturePasses.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Shaders/Material.h"
#include "tests/Render/CameraTestSupport.h"

namespace
{
class RenderTextureTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        InstallQueueMaterialHooks();
        m_MaxSize = gGraphicsCaps.maxRenderTextureSize;
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        RenderBufferManager::Cleanup();
        gGraphicsCaps.maxRenderTextureSize = m_MaxSize;
        GetScreenManager().m_Portrait = true;
        ImageFilters::SetRender2TextureRequired(false);
        CameraTest::TearDown();
    }
    RenderTexture* MakeTexture(int width, int height, bool pot = false)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
        m_Objects.push_back(texture);
        texture->SetIsPowerOfTwo(pot);
        texture->SetWidth(width);
        texture->SetHeight(height);
        return texture;
    }
    Krelo::Material* MakeMaterial(const char* source)
    {
        Krelo::Material* material = Krelo::Material::CreateMaterial(source, 0);
        EXPECT_NE(material, nullptr);
        m_Objects.push_back(material);
        return material;
    }
    // A unit quad facing -z at the position, drawn with the material.
    Renderer* MakeQuad(Krelo::Material* material, const Vector3f& position, float size)
    {
        Mesh* cube = MakeCube(0.5f * size);
        m_Objects.push_back(cube);
        Krelo::GameObject* go = MakeRendered(cube, position);
        Renderer* renderer = go->QueryComponent<Renderer>();
        renderer->SetMaterial(material, 0);
        return renderer;
    }
    std::vector<int> TexturePixel(RenderTexture* texture, int x, int y)
    {
        RenderTexture::SetActive(texture);
        std::vector<UInt8> rgba(4);
        g_GL->ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        RenderTexture::SetActive(nullptr);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    void RenderFrame()
    {
        Renderer::UpdateAllRenderers();
        GetRenderManager()->RenderCameras();
    }
    int m_MaxSize = 0;
};

#define EXPECT_RGB_NEAR(pixel, r, g, b)              \
    do                                               \
    {                                                \
        const std::vector<int> p_ = (pixel);         \
        EXPECT_NEAR(p_[0], (r), 8) << "red";         \
        EXPECT_NEAR(p_[1], (g), 8) << "green";       \
        EXPECT_NEAR(p_[2], (b), 8) << "blue";        \
    } while (0)

// A filter that records what it was given.
class RecordingFilter : public ImageFilter
{
public:
    explicit RecordingFilter(int index) : m_Index(index) {}
    void RenderImageFilter(RenderTexture* source, RenderTexture* destination) override
    {
        calls.push_back({source, destination});
    }
    int GetImageFilterSortIndex() const override { return m_Index; }
    std::vector<std::pair<RenderTexture*, RenderTexture*>> calls;

private:
    int m_Index;
};
} // namespace

// Rendering into a cube: the refusals and their messages; cube render textures cannot be made on this
// device, so a cube render texture is refused without one.
TEST_F(RenderTextureTest, CubemapRendersRefuseWhatCannotBeDrawnInto)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), 0);
    auto cube = [&](TextureFormat format) {
        Cubemap* made = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
        m_Objects.push_back(made);
        made->InitTexture(16, 16, format, 0, 6);
        return static_cast<Texture*>(made);
    };
    auto renderTexture = [&](bool isCube) {
        RenderTexture* made = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
        m_Objects.push_back(made);
        made->SetWidth(16);
        made->SetHeight(16);
        made->SetIsCubemap(isCube);
        return static_cast<Texture*>(made);
    };
    const struct
    {
        Texture* target;
        const char* error;
    } cases[] = {
        {nullptr, "Cubemap is null"},
        {cube(kTexFormatRGBA32), "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
        {cube(kTexFormatAlpha8), "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
        {renderTexture(false), "Render texture must be a cubemap"},
        {renderTexture(true), nullptr},
    };
    for (const auto& c : cases)
    {
        const size_t before = Errors().size();
        EXPECT_FALSE(camera->StandaloneRenderToCubemap(c.target, 63));
        const std::vector<std::string> errors = Errors();
        const std::vector<std::string> added(errors.begin() + long(before), errors.end());
        if (c.error != nullptr)
            EXPECT_EQ(added, std::vector<std::string>{c.error});
        else
            EXPECT_TRUE(added.empty());
    }
}

TEST_F(RenderTextureTest, LoadedDescriptionsAreNormalised)
{
    struct Case
    {
        int width, height;
        bool pot, cube;
        int colorFormat, wrap;
        int expectWidth, expectHeight, expectWrap;
    };
    const Case cases[] = {
        {300, 200, true, false, 0, 0, 256, 256, 0}, // nearest powers of two
        {3, 5, true, false, 0, 0, 4, 4, 0},
        {6, 6, true, false, 0, 0, 8, 8, 0},
        {64, 32, true, true, 0, 1, 64, 64, 1}, // cube maps are square
        {0, -3, false, false, 0, 1, 1, 1, 1},  // at least 1
        {100, 50, false, false, 0, 0, 100, 50, 1}, // non-power-of-two clamps
        {16, 16, true, false, 1, 0, 16, 16, 1},    // depth format clamps
    };
    for (const Case& c : cases)
    {
        RenderTexture* texture = MakeTexture(c.width, c.height, c.pot);
        texture->SetIsCubemap(c.cube);
        texture->SetColorFormat(c.colorFormat);
        texture->SetWrapMode(c.wrap);
        texture->SetMipMap(true);
        texture->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(texture->GetDataWidth(), c.expectWidth) << c.width << "x" << c.height;
        EXPECT_EQ(texture->GetDataHeight(), c.expectHeight) << c.width << "x" << c.height;
        EXPECT_EQ(texture->GetWrapMode(), c.expectWrap) << c.width << "x" << c.height;
        EXPECT_FALSE(texture->HasMipMap()) << "no mip-mapped render textures on this device";
        EXPECT_EQ(texture->GetDimension(), c.cube ? 4 : c.pot ? 2 : 5);
    }
}

TEST_F(RenderTextureTest, CreateRefusesAndShrinksByTheDeviceLimit)
{
    struct Case
    {
        int width, height;
        bool pot, cube;
        int maxSize;
        bool created;
        int expectWidth, expectHeight;
        const char* message;
    };
    const Case cases[] = {
        {2048, 1024, true, false, 512, true, 512, 256, nullptr},
        {64, 16, true, false, 4, true, 4, 4, nullptr},
        // Limits below the floor of 4 end the halving and refuse.
        {64, 64, true, false, 2, false, 4, 4,
         "RenderTexture.Create failed: width and height must be smaller than max Render Texture Size"},
        {64, 64, true, false, 0, false, 4, 4,
         "RenderTexture.Create failed: width and height must be smaller than max Render Texture Size"},
        {2000, 10, false, false, 1024, false, 2000, 10,
         "RenderTexture.Create failed: width and height must be smaller than max Render Texture Size"},
        {48, 32, true, false, 1024, false, 48, 32, "RenderTexture.Create failed: width or height is not a power of two"},
        {0, 32, false, false, 1024, false, 0, 32, "RenderTexture.Create failed: width & height must be larger than 0"},
        {64, 32, true, true, 1024, false, 64, 32,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {64, 64, true, true, 1024, false, 64, 64, "RenderTexture.Create failed"}, // no cube targets here
        {100, 60, false, false, 1024, true, 100, 60, nullptr},
    };
    for (const Case& c : cases)
    {
        m_Log.reset();
        m_Log.reset();
    m_Log.reset(new LogRecorder());
        gGraphicsCaps.maxRenderTextureSize = c.maxSize;
        RenderTexture* texture = MakeTexture(c.width, c.height, c.pot);
        texture->SetIsCubemap(c.cube);
        EXPECT_EQ(texture->Create(), c.created) << c.width << "x" << c.height << " max " << c.maxSize;
        EXPECT_EQ(texture->IsCreated(), c.created);
        EXPECT_EQ(texture->GetDataWidth(), c.expectWidth);
        EXPECT_EQ(texture->GetDataHeight(), c.expectHeight);
        const std::vector<std::string> errors = Errors();
        if (c.message == nullptr)
            EXPECT_TRUE(errors.empty()) << errors.front();
        else
            EXPECT_EQ(errors, std::vector<std::string>{c.message});
        texture->Release();
    }
}

TEST_F(RenderTextureTest, CreatedTexturesRefuseDescriptionChanges)
{
    RenderTexture* texture = MakeTexture(64, 32);
    ASSERT_TRUE(texture->Create());
    texture->SetWidth(128);
    texture->SetHeight(8);
    texture->SetColorFormat(1);
    texture->SetDepthFormat(0);
    texture->SetIsCubemap(true);
    texture->SetMipMap(true);
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "Resizing of render texture that is loaded not supported!",
                            "Resizing of render texture that is loaded not supported!",
                            "Changing format of render texture that is loaded not supported!",
                            "Setting depth of render texture that is loaded not supported!",
                            "Setting cubemap mode of render texture that is loaded not supported!",
                            "Setting mipmap mode of render texture that is loaded not supported!"}));
    EXPECT_EQ(texture->GetDataWidth(), 64);
    EXPECT_EQ(texture->GetDataHeight(), 32);
    EXPECT_EQ(texture->GetColorFormat(), 0);
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    // A power-of-two change re-creates it; released, it takes a new size.
    texture->SetWidth(64);
    texture->Release();
    texture->SetIsPowerOfTwo(true);
    texture->SetHeight(64);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(texture->GetDimension(), 2);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 64.0f);
}

TEST_F(RenderTextureTest, ActiveTargetReleaseAndSwitchingOff)
{
    RenderTexture* a = MakeTexture(32, 16);
    RenderTexture* b = MakeTexture(8, 8);
    // Made on demand, with its viewport.
    RenderTexture::SetActive(a);
    EXPECT_EQ(RenderTexture::GetActive(), a);
    EXPECT_TRUE(a->IsCreated());
    int viewport[4];
    GetGfxDevice().GetViewport(viewport);
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{0, 0, 32, 16}));
    // Releasing the active texture says so and leaves the back buffer active.
    a->Release();
    EXPECT_EQ(Errors(), std::vector<std::string>{"Releasing render texture that is set to be RenderTexture.active!"});
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(GetGfxDevice().GetActiveRenderTexture().IsValid());
    // Switched off: nothing keeps a target and the back buffer serves every request.
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(b->Create());
    RenderTexture::SetActive(b);
    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(RenderTexture::IsEnabled());
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    RenderTexture::SetActive(a);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(a->Create());
    RenderTexture::SetEnabled(true);
    EXPECT_TRUE(RenderTexture::IsEnabled());
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(RenderTextureTest, TemporaryBuffersArePooledByFrame)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    GetRenderManager()->SetCurrentCamera(camera);
    // Two requests, the first kept: two textures, named in order.
    RenderTexture* first = RenderBufferManager::GetTempBuffer(-1, -1, 2, 0, false, false);
    RenderTexture* second = RenderBufferManager::GetTempBuffer(-1, -1, 2, 0, false, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    int number = 0;
    ASSERT_EQ(sscanf(first->GetName().c_str(), "TempBuffer %d", &number), 1);
    EXPECT_EQ(second->GetName(), "TempBuffer " + std::to_string(number + 1));
    EXPECT_EQ(first->GetDataWidth(), 320);
    EXPECT_EQ(first->GetHideFlags(), 4);
    EXPECT_FALSE(first->IsCreated()) << "made on the device when first active";
    // Given back and asked for again the next frame: the same texture.
    RenderBufferManager::ReleaseTempBuffer(second);
    RenderBufferManager::GarbageCollect();
    EXPECT_EQ(RenderBufferManager::GetTempBuffer(-1, -1, 2, 0, false, false), second);
    // Released at a frame, alive through five collections, destroyed by the sixth.
    const SInt32 id = second->GetInstanceID();
    RenderBufferManager::ReleaseTempBuffer(second);
    for (int i = 0; i < 5; ++i)
        RenderBufferManager::GarbageCollect();
    EXPECT_NE(Object::IDToPointer(id), nullptr);
    RenderBufferManager::GarbageCollect();
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    // A third of the screen rounds; a quarter shifts.
    RenderTexture* third = RenderBufferManager::GetTempBuffer(-3, -4, 0, 0, false, false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetDataWidth(), 107);
    EXPECT_EQ(third->GetDataHeight(), 120);
    EXPECT_TRUE(Errors().empty());
    // Refusals: a non-square cube map; no camera for a relative size; sizes of 0 or past the device.
    struct Refusal
    {
        int width, height;
        bool cube;
        bool message;
    };
    const Refusal refusals[] = {{64, 32, true, false}, {0, 0, true, false}, {0, 16, false, true}, {-5, 16, false, true},
                                {2048, 16, false, true}, {16, 1025, false, true}};
    for (const Refusal& r : refusals)
    {
        m_Log.reset();
        m_Log.reset();
    m_Log.reset(new LogRecorder());
        EXPECT_EQ(RenderBufferManager::GetTempBuffer(r.width, r.height, 0, 0, r.cube, false), nullptr)
            << r.width << "x" << r.height;
        EXPECT_EQ(Errors().size(), r.message ? 1u : 0u) << r.width << "x" << r.height;
    }
    GetRenderManager()->SetCurrentCamera(nullptr);
    EXPECT_EQ(RenderBufferManager::GetTempBuffer(-1, -1, 0, 0, false, false), nullptr);
    // Giving back what the pool did not hand out (twice for a pooled one) is logged and ignored.
    m_Log.reset();
    m_Log.reset(new LogRecorder());
    RenderBufferManager::ReleaseTempBuffer(MakeTexture(16, 16));
    RenderBufferManager::ReleaseTempBuffer(first);
    RenderBufferManager::ReleaseTempBuffer(first);
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[0], "Attempting to release RenderTexture that were not gotten as a temp buffer");
    // Clean-up destroys taken and free textures alike.
    const SInt32 thirdID = third->GetInstanceID(), firstID = first->GetInstanceID();
    RenderBufferManager::Cleanup();
    EXPECT_EQ(Object::IDToPointer(thirdID), nullptr);
    EXPECT_EQ(Object::IDToPointer(firstID), nullptr);
}

TEST_F(RenderTextureTest, FilterChainsSortAndAlternateTheirTextures)
{
    // Equal indices keep the order they came in.
    {
        ImageFilters chain;
        RecordingFilter a(5), b(1), c(5);
        chain.AddImageFilter(&a);
        chain.AddImageFilter(&b);
        chain.AddImageFilter(&c);
        EXPECT_EQ(chain.GetFilters(), (std::vector<ImageFilter*>{&b, &a, &c}));
        chain.RemoveImageFilter(&a);
        EXPECT_EQ(chain.GetFilters(), (std::vector<ImageFilter*>{&b, &c}));
    }
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    GetRenderManager()->SetCurrentCamera(camera);
    // With n filters and the screen as target: where the camera renders and what each filter writes.
    struct Case
    {
        int filters;
        int cameraTexture;              // which temporary texture has the depth buffer
        std::vector<int> destinations;  // per filter: temporary 0/1, or -1 for the target
    };
    const Case cases[] = {{1, 0, {-1}}, {2, 1, {0, -1}}, {3, 0, {1, 0, -1}}};
    for (const Case& c : cases)
    {
        ImageFilters chain;
        std::vector<RecordingFilter> filters(size_t(c.filters), RecordingFilter(0));
        for (RecordingFilter& f : filters)
            chain.AddImageFilter(&f);
        chain.Prepare(nullptr);
        RenderTexture* rendered = chain.CalcSourceTexture(0, nullptr);
        ASSERT_NE(rendered, nullptr);
        EXPECT_EQ(rendered, chain.GetTemporary(c.cameraTexture)) << c.filters << " filters";
        EXPECT_EQ(rendered->GetDepthFormat(), 2);
        chain.DoRender(nullptr);
        RenderTexture* previous = rendered;
        for (int i = 0; i < c.filters; ++i)
        {
            ASSERT_EQ(filters[size_t(i)].calls.size(), 1u);
            EXPECT_EQ(filters[size_t(i)].calls[0].first, previous);
            RenderTexture* expected = c.destinations[size_t(i)] < 0 ? nullptr : chain.GetTemporary(c.destinations[size_t(i)]);
            EXPECT_EQ(filters[size_t(i)].calls[0].second, expected) << c.filters << " filters, filter " << i;
            previous = expected;
        }
        chain.Cleanup();
        EXPECT_EQ(chain.GetTemporary(0), nullptr);
    }
    // A required texture pass adds the copy filter for the screen only.
    ImageFilters chain;
    ImageFilters::SetRender2TextureRequired(true);
    chain.Prepare(nullptr);
    EXPECT_EQ(chain.GetFilters(), std::vector<ImageFilter*>{&CameraCopyFilter::Get()});
    RenderTexture* target = MakeTexture(64, 64);
    chain.Prepare(target);
    EXPECT_TRUE(chain.GetFilters().empty());
    // With render textures off nothing is prepared or run and the camera draws into its target.
    RecordingFilter only(0);
    chain.AddImageFilter(&only);
    RenderTexture::SetEnabled(false);
    chain.Prepare(nullptr);
    EXPECT_EQ(chain.CalcSourceTexture(0, nullptr), nullptr);
    chain.DoRender(nullptr);
    EXPECT_TRUE(only.calls.empty());
    RenderTexture::SetEnabled(true);
    chain.Cleanup();
}

TEST_F(RenderTextureTest, CameraRendersIntoATextureThatASecondCameraShows)
{
    // The first camera sees a green cube on blue, into a texture; it renders only on demand.
    RenderTexture* texture = MakeTexture(128, 128, true);
    Camera* offscreen = MakeCamera(Vector3f(0, 0, -3), 0);
    offscreen->SetClearFlags(Camera::kSolidColor);
    offscreen->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    offscreen->SetCullingMask(1u << 0);
    offscreen->SetTargetTexture(texture);
    Krelo::Material* green =
        MakeMaterial("Shader \"Test/Green\" { SubShader { Pass { Lighting Off Color (0,1,0,1) } } }");
    MakeQuad(green, Vector3f(0, 0, 0), 0.5f);
    // The second camera shows the texture on a quad of its own layer, over red.
    Camera* screen = MakeCamera(Vector3f(0, 100, -3), 1);
    screen->SetClearFlags(Camera::kSolidColor);
    screen->SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    screen->SetCullingMask(1u << 8);
    Krelo::Material* shows = MakeMaterial(
        "Shader \"Test/Shows\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} }"
        " SubShader { Pass { Lighting Off SetTexture [_MainTex] { combine texture } } } }");
    shows->SetTexture(Glazewerk::FastPropertyName("_MainTex"), texture);
    Renderer* quad = MakeQuad(shows, Vector3f(0, 100, 0), 1.5f);
    quad->GetGameObject().SetLayer(8);
    EXPECT_EQ(GetRenderManager()->GetOnscreenCameras().size(), 1u);

    offscreen->StandaloneRender(0, nullptr, std::string());
    EXPECT_RGB_NEAR(TexturePixel(texture, 64, 64), 0, 255, 0);
    EXPECT_RGB_NEAR(TexturePixel(texture, 2, 2), 0, 0, 255);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the render state is put back";
    RenderFrame();
    EXPECT_RGB_NEAR(Pixel(5, 5), 255, 0, 0);
    // The cube (no texture coordinates: every corner samples the texture's first texel) shows the first
    // camera's background.
    EXPECT_RGB_NEAR(Pixel(160, 240), 0, 0, 255);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(RenderTextureTest, ImageFilterOfTheCameraTintsTheFrame)
{
    // A filter that draws its source through a cyan tint.
    struct TintFilter : ImageFilter
    {
        void RenderImageFilter(RenderTexture* source, RenderTexture* destination) override
        {
            sizes.push_back(source->GetDataWidth());
            BlitThroughMaterial(source, destination, *material, "_Source");
        }
        int GetImageFilterSortIndex() const override { return 0; }
        Krelo::Material* material = nullptr;
        std::vector<int> sizes;
    } tint;
    tint.material = MakeMaterial("Shader \"Test/Tint\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off"
                                 " SetTexture [_Source] { constantColor (0,1,1,1) combine texture * constant } } } }");
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(1, 1, 0, 1));
    camera->GetImageFilters().AddImageFilter(&tint);
    RenderFrame();
    // Yellow through cyan is green, over the whole frame; without the filter, yellow again.
    EXPECT_EQ(tint.sizes, std::vector<int>{320});
    EXPECT_RGB_NEAR(Pixel(5, 5), 0, 255, 0);
    EXPECT_RGB_NEAR(Pixel(300, 470), 0, 255, 0);
    EXPECT_EQ(RenderBufferManager::GetTakenCount(), 0u) << "the filter's textures went back";
    camera->GetImageFilters().RemoveImageFilter(&tint);
    RenderFrame();
    EXPECT_RGB_NEAR(Pixel(5, 5), 255, 255, 0);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(RenderTextureTest, GrabPassReadsWhatWasRenderedInAQuarterSizedTexture)
{
    // Landscape screen: the grab texture is a quarter of 480 x 320.
    GetScreenManager().m_Portrait = false;
    GetRenderManager()->SetWindowRect(Rectf(0, 0, 480, 320), nullptr);
    Krelo::Material* grab = MakeMaterial(
        "Shader \"Test/Grab\" { SubShader { GrabPass { TextureScale 0.25 }"
        " Pass { Lighting Off SetTexture [_GrabTexture] { constantColor (0,1,1,1) combine texture * constant } } } }");
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(1, 1, 0, 1));
    MakeQuad(grab, Vector3f(0, 0, 0), 0.5f);
    MakeQuad(grab, Vector3f(0.5f, 0, 0), 0.25f);
    // The scene needs the screen in a texture for the grab to read.
    ImageFilters::SetRender2TextureRequired(true);
    RenderFrame();
    RenderTexture* grabbed = GetSlotTexture(0);
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(grabbed->GetDataWidth(), 120);
    EXPECT_EQ(grabbed->GetDataHeight(), 80);
    EXPECT_EQ(RenderBufferManager::GetTakenCount(), 1u) << "only the grab texture stays taken";
    // It holds what the camera had drawn when the cube's grab ran (its yellow background), not the
    // grab's green clear.
    EXPECT_RGB_NEAR(TexturePixel(grabbed, 60, 40), 255, 255, 0);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(RenderTextureTest, ScreenshotPathsStayInsideTheFolder)
{
    SetScreenshotFolder("/shots");
    struct Case
    {
        const char* path;
        const char* resolved; // null: refused
    };
    const Case cases[] = {
        {"a.png", "/shots/a.png"},       {"sub/b.png", "/shots/sub/b.png"}, {"./c.png", "/shots/./c.png"},
        {"/etc/x.png", nullptr},         {"../x.png", nullptr},             {"a/../../x.png", nullptr},
        {"a/..", nullptr},               {"", nullptr},                     {"dir/", nullptr},
    };
    for (const Case& c : cases)
    {
        std::string resolved, error;
        const bool ok = ResolveScreenshotPath(c.path, &resolved, &error);
        EXPECT_EQ(ok, c.resolved != nullptr) << c.path;
        if (ok)
            EXPECT_EQ(resolved, c.resolved);
        else
            EXPECT_FALSE(error.empty());
    }
    std::string resolved, error;
    EXPECT_FALSE(ResolveScreenshotPath(std::string("a.png\0.txt", 10), &resolved, &error));
    // A refused request is logged and leaves the queue as it was.
    QueueScreenshot("kept.png");
    QueueScreenshot("../escape.png");
    EXPECT_EQ(GetQueuedScreenshotPath(), "/shots/kept.png");
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(RenderTextureTest, ScreenshotWritesTheFrameAsPNG)
{
    char folder[] = "/tmp/krelo-shots-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    SetScreenshotFolder(std::string(folder) + "/Screenshots");
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    // Two requests in one frame write one file, at the second path.
    QueueScreenshot("first.png");
    QueueScreenshot("frame/second.png");
    RenderFrame();
    UpdateCaptureScreenshot();
    EXPECT_TRUE(GetQueuedScreenshotPath().empty());
    const std::string written = std::string(folder) + "/Screenshots/frame/second.png";
    EXPECT_NE(access((std::string(folder) + "/Screenshots/first.png").c_str(), F_OK), 0);
    FILE* file = fopen(written.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<UInt8> bytes(1 << 20);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
    fclose(file);
    // It decodes to the frame (top row first): blue on the left half, the device's clear on the right.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << "a PNG of the frame";
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 480u);
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u) << "24-bit RGB";
    image.format = PNG_FORMAT_RGB;
    std::vector<UInt8> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr));
    const std::vector<UInt8> frame = m_Context.ReadPixels();
    for (int y : {0, 240, 479})
        for (int x : {0, 100, 200, 319})
        {
            const UInt8* png = &decoded[(size_t(479 - y) * 320 + size_t(x)) * 3];
            const UInt8* gl = &frame[(size_t(y) * 320 + size_t(x)) * 4];
            EXPECT_EQ(png[0], gl[0]) << x << "," << y;
            EXPECT_EQ(png[1], gl[1]) << x << "," << y;
            EXPECT_EQ(png[2], gl[2]) << x << "," << y;
        }
    EXPECT_EQ(decoded[size_t(10) * 320 * 3 + 2], 255);
    // Nothing pending: the next frame writes nothing.
    remove(written.c_str());
    UpdateCaptureScreenshot();
    EXPECT_NE(access(written.c_str(), F_OK), 0);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    rmdir((std::string(folder) + "/Screenshots/frame").c_str());
    rmdir((std::string(folder) + "/Screenshots").c_str());
    rmdir(folder);
}
