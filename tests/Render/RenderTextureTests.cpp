// Render textures, the temporary buffer pool, image filter chains, grab passes and screenshots, on the
// real driver: descriptions and their refusals, the active target, pooling by frame, the filter
// texture order, and frames drawn through textures.
//
// Sections (each marked "[SECTION] name" below):
//   The fixture and a recording filter
//   Cubemap renders
//   Descriptions and their refusals
//   The active target and the buffer pool
//   Cameras into textures and image filters
//   Grab passes and passes through textures
//   Screenshots

#include <algorithm>
#include <cstdio>
#include <functional>
#include <png.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "External/glazewerk/Library/FastPropertyName.h"
#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraCopyFilter.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/QueueMaterialHooks.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Camera/RenderToTexturePasses.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Render/CameraTestSupport.h"

// [SECTION] The fixture and a recording filter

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

// [SECTION] Cubemap renders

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

// Rendering into a cube map: each face sees the object on its axis; the face mask leaves the other faces
// as they were; the camera, the active target, the viewport and the pool come back as they were.
TEST_F(RenderTextureTest, CubemapFacesHoldWhatLiesOnTheirAxes)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera->SetFov(50.0f);
    // Face order +X, -X, +Y, -Y, +Z, -Z.
    const Vector3f axes[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                              Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    const int colours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
    for (int i = 0; i < 6; ++i)
    {
        char source[160];
        snprintf(source, sizeof source, "Shader \"Test/Face%d\" { SubShader { Pass { Lighting Off Color (%d,%d,%d,1) } } }",
                 i, colours[i][0] / 255, colours[i][1] / 255, colours[i][2] / 255);
        MakeQuad(MakeMaterial(source), axes[i] * 3.0f, 1.5f);
    }
    auto makeCube = [&](UInt8 fill) {
        Cubemap* made = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
        m_Objects.push_back(made);
        made->InitTexture(32, 32, kTexFormatARGB32, 0, 6);
        for (int face = 0; face < 6; ++face)
        {
            ImageReference ref;
            EXPECT_TRUE(made->GetWriteImageReference(&ref, face, 0));
            for (int y = 0; y < ref.GetHeight(); ++y)
                memset(ref.GetRowPtr(y), fill, size_t(ref.GetWidth()) * 4);
        }
        return made;
    };
    auto facePixel = [](Cubemap* cube, int face, int x, int y) {
        ImageReference ref;
        EXPECT_TRUE(cube->GetWriteImageReference(&ref, face, 0));
        const UInt8* p = ref.GetRowPtr(y) + x * 4; // A, R, G, B
        return std::vector<int>{p[1], p[2], p[3]};
    };
    auto faceUntouched = [](Cubemap* cube, int face, UInt8 fill) {
        ImageReference ref;
        EXPECT_TRUE(cube->GetWriteImageReference(&ref, face, 0));
        for (int y = 0; y < ref.GetHeight(); ++y)
            for (int x = 0; x < ref.GetWidth() * 4; ++x)
                if (ref.GetRowPtr(y)[x] != fill)
                    return false;
        return true;
    };

    // A render under way: another target active with its viewport, no current camera.
    RenderTexture* other = MakeTexture(64, 64, true);
    RenderTexture::SetActive(other);
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(3, 5, 40, 30);
    GetRenderManager()->SetCurrentCamera(nullptr);
    const Matrix4x4f projection = camera->GetProjectionMatrix();
    const Matrix4x4f view = camera->GetWorldToCameraMatrix();

    Cubemap* all = makeCube(0x55);
    EXPECT_TRUE(camera->StandaloneRenderToCubemap(all, 63));
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        EXPECT_RGB_NEAR(facePixel(all, face, 16, 16), colours[face][0], colours[face][1], colours[face][2]);
        EXPECT_RGB_NEAR(facePixel(all, face, 1, 1), 0, 0, 0);
        EXPECT_RGB_NEAR(facePixel(all, face, 30, 30), 0, 0, 0);
    }
    // Everything put back.
    EXPECT_EQ(RenderTexture::GetActive(), other);
    int viewport[4];
    device.GetViewport(viewport);
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{3, 5, 40, 30}));
    EXPECT_EQ(GetRenderManager()->GetCurrentCameraPtr(), nullptr);
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(camera->GetProjectionMatrix().GetPtr()[i], projection.GetPtr()[i]);
        EXPECT_FLOAT_EQ(camera->GetWorldToCameraMatrix().GetPtr()[i], view.GetPtr()[i]);
    }
    EXPECT_EQ(RenderBufferManager::GetTakenCount(), 0u);

    // Only the faces of the mask are drawn.
    Cubemap* some = makeCube(0x55);
    EXPECT_TRUE(camera->StandaloneRenderToCubemap(some, (1 << 0) | (1 << 4)));
    EXPECT_RGB_NEAR(facePixel(some, 0, 16, 16), 255, 0, 0);
    EXPECT_RGB_NEAR(facePixel(some, 4, 16, 16), 255, 0, 255);
    for (int face : {1, 2, 3, 5})
        EXPECT_TRUE(faceUntouched(some, face, 0x55)) << "face " << face;

    // This device keeps cube images without uploading them: that is the only message.
    for (const std::string& error : Errors())
        EXPECT_EQ(error, "Cube textures are not supported by OpenGLES!");
}

// A cube map whose images cannot hold every face drawn (a loaded one with a single image): the faces
// that cannot be read back fail the render.
TEST_F(RenderTextureTest, CubemapRenderFailsWhenAFaceCannotBeRead)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), 0);
    const struct
    {
        int images, faceMask;
        bool result;
        size_t refusedFaces;
    } cases[] = {
        {1, 63, false, 5},
        {1, 1 << 3, false, 1},
        {1, 1 << 0, true, 0},
        {6, 63, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.images << " images, mask " << c.faceMask);
        Cubemap* cube = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
        m_Objects.push_back(cube);
        // The base's set-up keeps the image count, as loading does; the cube map's own makes six.
        cube->Texture2D::InitTexture(16, 16, kTexFormatARGB32, 0, c.images);
        const size_t before = Errors().size();
        EXPECT_EQ(camera->StandaloneRenderToCubemap(cube, c.faceMask), c.result);
        const std::vector<std::string> errors = Errors();
        size_t refused = 0;
        for (size_t i = before; i < errors.size(); ++i)
            refused += errors[i].find("ReadPixels called on undefined image") != std::string::npos ? 1 : 0;
        EXPECT_EQ(refused, c.refusedFaces);
        EXPECT_EQ(RenderBufferManager::GetTakenCount(), 0u);
    }
}

// [SECTION] Descriptions and their refusals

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

// [SECTION] The active target and the buffer pool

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

// [SECTION] Cameras into textures and image filters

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

// [SECTION] Grab passes and passes through textures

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
    // The grab needs the screen in a texture to read: the renderers given its material said so.
    EXPECT_TRUE(ImageFilters::GetRender2TextureRequired());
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

TEST_F(RenderTextureTest, MaterialsThatGrabTheScreenRequireRenderingThroughATexture)
{
    // (The passes after the grabs don't read the grab texture: a shader parsed while a non-power-of-two
    // grab texture is bound globally finds a rectangle texture there, which this device refuses.)
    const char* const grabSource = "Shader \"Test/Grabbing\" { SubShader { GrabPass { } Pass { Lighting Off } } }";
    Krelo::Material* grab = MakeMaterial(grabSource);
    Krelo::Material* plain = MakeMaterial("Shader \"Test/Plain\" { SubShader { Pass { Lighting Off } } }");
    Krelo::Material* reshaded = MakeMaterial("Shader \"Test/PlainToo\" { SubShader { Pass { Lighting Off } } }");
    Shader* grabShader = grab->GetShaderReference();
    ASSERT_NE(grabShader, nullptr);
    EXPECT_TRUE(grab->GetRequiresRenderToTexture());
    EXPECT_FALSE(plain->GetRequiresRenderToTexture());
    struct Case
    {
        const char* what;
        std::function<void(Renderer&)> act;
        bool required;
    };
    const Case cases[] = {
        {"a grabbing material in a slot", [&](Renderer& r) { r.SetMaterial(grab, 0); }, true},
        {"a plain material in a slot", [&](Renderer& r) { r.SetMaterial(plain, 0); }, false},
        {"an empty slot", [&](Renderer& r) { r.SetMaterial(PPtr<Krelo::Material>(), 0); }, false},
        {"a list with a grabbing material last",
         [&](Renderer& r) { r.SetMaterialArray({PPtr<Krelo::Material>(plain), PPtr<Krelo::Material>(grab)}); }, true},
        {"a list of plain materials",
         [&](Renderer& r) { r.SetMaterialArray({PPtr<Krelo::Material>(plain), PPtr<Krelo::Material>()}); }, false},
        {"a loaded renderer holding a grabbing material",
         [&](Renderer& r) {
             r.SetMaterial(grab, 0);
             ImageFilters::SetRender2TextureRequired(false);
             r.AwakeFromLoad(kDidLoadFromDisk);
         },
         true},
        {"a loaded renderer with plain materials", [&](Renderer& r) { r.AwakeFromLoad(kDidLoadFromDisk); }, false},
        {"a material given a grabbing shader", [&](Renderer&) { reshaded->SetShader(grabShader); }, true},
    };
    for (const Case& c : cases)
    {
        Renderer* renderer = MakeQuad(plain, Vector3f(0, 0, 0), 1.0f);
        ImageFilters::SetRender2TextureRequired(false);
        c.act(*renderer);
        EXPECT_EQ(ImageFilters::GetRender2TextureRequired(), c.required) << c.what;
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(RenderTextureTest, GrabPassesCopyTheScreenOncePerFrameAndCamera)
{
    // Frames are told apart by the time manager's frame count.
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    ASSERT_NE(time, nullptr);
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = time;
    const char* const oneGrab = "Shader \"Test/GrabOnce\" { SubShader { GrabPass { } Pass { Lighting Off } } }";
    const char* const twoGrabs = "Shader \"Test/GrabTwice\" { SubShader { GrabPass { } Pass { Lighting Off }"
                                 " GrabPass { } Pass { Lighting Off } } }";
    const char* const noGrab = "Shader \"Test/NoGrab\" { SubShader { Pass { Lighting Off } } }";
    const char* const noGrabTwoPasses = "Shader \"Test/NoGrabTwice\" { SubShader { Pass { Lighting Off } Pass { Lighting Off } } }";
    // Clears of the frames drawn by the cameras: every camera's own, and one per copy of the screen.
    auto clearsOf = [&](const char* shader, int quads, int cameras, int frames) {
        const size_t before = m_Objects.size();
        Krelo::Material* material = MakeMaterial(shader);
        for (int i = 0; i < quads; ++i)
            MakeQuad(material, Vector3f(0.3f * float(i), 0, 0), 0.25f);
        for (int i = 0; i < cameras; ++i)
        {
            Camera* camera = MakeCamera(Vector3f(0, 0, -3), float(i));
            camera->SetClearFlags(Camera::kSolidColor);
        }
        // Both kinds of scene render through a texture, so only the copies differ.
        ImageFilters::SetRender2TextureRequired(true);
        unsigned long long clears = 0;
        for (int f = 0; f < frames; ++f)
        {
            time->Update();
            ResetGLCallCounts();
            SetGLCallCounting(true);
            RenderFrame();
            SetGLCallCounting(false);
            clears += GetGLCallCount(kGL_Clear);
        }
        for (size_t i = m_Objects.size(); i > before; --i)
            DestroyObject(m_Objects[i - 1]);
        m_Objects.resize(before);
        Renderer::UpdateAllRenderers();
        return clears;
    };
    struct Case
    {
        const char* grab;
        const char* plain;
        int quads, cameras, frames;
        unsigned long long copies;
    };
    const Case cases[] = {
        {oneGrab, noGrab, 1, 1, 1, 1},
        {oneGrab, noGrab, 2, 1, 1, 1},   // two grab passes of two objects in one frame: one copy
        {twoGrabs, noGrabTwoPasses, 1, 1, 1, 1}, // two grab passes of one object
        {twoGrabs, noGrabTwoPasses, 3, 1, 1, 1},
        {oneGrab, noGrab, 2, 2, 1, 2},   // each camera copies what it drew
        {oneGrab, noGrab, 2, 1, 3, 3},   // each frame copies again
        {oneGrab, noGrab, 0, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        const unsigned long long withGrabs = clearsOf(c.grab, c.quads, c.cameras, c.frames);
        const unsigned long long without = clearsOf(c.plain, c.quads, c.cameras, c.frames);
        EXPECT_GT(without, 0u);
        EXPECT_EQ(withGrabs - without, c.copies)
            << c.quads << " objects, " << c.cameras << " cameras, " << c.frames << " frames";
    }
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = nullptr;
    DestroyObject(time);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(RenderTextureTest, OffScreenPassDrawsIntoItsTextureThatTheNextPassShows)
{
    // The first pass draws the object yellow into a 64 x 64 texture cleared blue; the second shows that
    // texture, projected in screen space, through magenta: the object is red on the screen only if its
    // pixels came from the texture.
    Krelo::Material* material = MakeMaterial(
        "Shader \"Test/OffScreen\" { SubShader {"
        " OffScreenPass { TextureSize 64 ClearColor (0,0,1,1) Lighting Off Color (1,1,0,1) }"
        " Pass { Lighting Off SetTexture [_OffScreenTexture] { constantColor (1,0,1,1) combine texture * constant } } } }");
    EXPECT_FALSE(material->GetRequiresRenderToTexture());
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    MakeQuad(material, Vector3f(0, 0, 0), 1.0f);
    RenderFrame();
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the pass put the screen back";
    RenderTexture* drawn = GetSlotTexture(1);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetDataWidth(), 64);
    EXPECT_EQ(drawn->GetDataHeight(), 64);
    // Read the screen before the texture (reading it makes it active).
    EXPECT_RGB_NEAR(Pixel(160, 240), 255, 0, 0);
    EXPECT_RGB_NEAR(Pixel(5, 5), 128, 128, 128);
    EXPECT_RGB_NEAR(TexturePixel(drawn, 32, 32), 255, 255, 0);
    EXPECT_RGB_NEAR(TexturePixel(drawn, 1, 1), 0, 0, 255);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(RenderTextureTest, ShadersReadingARenderTexturePropertyStaySupported)
{
    // Non-power-of-two render textures carry the rectangle dimension; bound globally, they must not make
    // later shaders reading the property unsupported (this device samples them as 2D).
    auto supported = [&](const char* property) {
        const std::string source = std::string("Shader \"Test/Reads\" { SubShader { Pass { Lighting Off SetTexture [") +
                                   property + "] { combine texture } } } }";
        Krelo::Material* material = MakeMaterial(source.c_str());
        return material->GetShaderReference() != nullptr && material->GetShaderReference()->IsSupported();
    };
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    ASSERT_NE(sheet, nullptr);
    RenderTexture* npot = MakeTexture(100, 60);
    RenderTexture* pot = MakeTexture(64, 64, true);
    RenderTexture* gone = MakeTexture(30, 20);
    ASSERT_EQ(npot->GetDimension(), 5);
    sheet->SetTexture(Glazewerk::FastPropertyName("_ShotsNPOT"), npot->GetInstanceID());
    sheet->SetTexture(Glazewerk::FastPropertyName("_ShotsPOT"), pot->GetInstanceID());
    sheet->SetTexture(Glazewerk::FastPropertyName("_ShotsGone"), gone->GetInstanceID());
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gone));
    DestroyObject(gone);
    EXPECT_TRUE(supported("_ShotsNPOT"));
    EXPECT_TRUE(supported("_ShotsPOT"));
    EXPECT_TRUE(supported("_ShotsGone"));
    EXPECT_TRUE(supported("_ShotsUnbound"));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    // A property declared as a rectangle texture still needs rectangle textures, which this device lacks.
    Krelo::Material* rect = MakeMaterial("Shader \"Test/Rect\" { Properties { _Rect (\"R\", RECT) = \"white\" {} }"
                                         " SubShader { Pass { Lighting Off SetTexture [_Rect] { combine texture } } } }");
    EXPECT_FALSE(rect->GetShaderReference()->IsSupported());
    // A grab's texture (120 x 80 here) bound by a frame leaves later grabbing shaders supported.
    Krelo::Material* grab = MakeMaterial("Shader \"Test/GrabRead\" { SubShader { GrabPass { TextureScale 0.375 }"
                                         " Pass { Lighting Off SetTexture [_GrabTexture] { combine texture } } } }");
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    MakeQuad(grab, Vector3f(0, 0, 0), 0.5f);
    RenderFrame();
    ASSERT_NE(GetSlotTexture(0), nullptr);
    EXPECT_EQ(GetSlotTexture(0)->GetDimension(), 5);
    EXPECT_TRUE(supported("_GrabTexture"));
}

// [SECTION] Screenshots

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
