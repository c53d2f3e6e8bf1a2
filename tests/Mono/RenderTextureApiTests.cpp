// Render textures from C# on the real driver: the description, creation and their refusals, the active
// target and the global switch, temporary textures, global shader properties; Texture2D.ReadPixels from
// the back buffer and from a render texture with its clipping and refusals; a camera drawing into a
// script's render texture read back; an OnRenderImage filter tinting the frame; and shader script
// passes handed the renderer the queue draws.

#include "External/glazewerk/Library/FastPropertyName.h"
#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/ScriptPass.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Mono/RenderScriptTestSupport.h"

#include <sstream>

namespace
{
// The active target, the global switch and the pool of temporary textures are static and would
// carry over into the next test, so this fixture resets them.
class RenderTextureApiTest : public RenderScriptTest
{
protected:
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        RenderTexture::SetEnabled(true);
        // Has to run before the base TearDown, which deletes the device and the context that the
        // pooled textures were made with.
        RenderBufferManager::Cleanup();
        RenderScriptTest::TearDown();
    }
    // Runs one named scenario inside the C# probe class and returns its answer as text, which lets
    // a table drive many scenarios through one entry point.
    std::string Case(char const* name) { return Text(Call("RenderTextureProbes", "Case", {MonoStringNew(name)})); }
    std::vector<std::string> ErrorTexts(ScriptLog& log)
    {
        // Keeps the order of the log, so front() is the first error raised. Messages without the
        // error bit are ignored.
        std::vector<std::string> errors;
        for (LoggedMessage const& m : log.Messages())
            if (m.mode & kModeError)
                errors.push_back(m.message);
        return errors;
    }
    // Clears the bound target: the left half red, the right half green, the pixel (1, 1) blue.
    void PaintTarget(int width, int height)
    {
        // A GL clear ignores the viewport but respects the scissor box, so scissored clears can
        // paint rectangles without a shader or mesh.
        g_GL->Enable(GL_SCISSOR_TEST);
        auto clear = [](int x, int y, int w, int h, float r, float g, float b) {
            g_GL->Scissor(x, y, w, h);
            g_GL->ClearColor(r, g, b, 1);
            g_GL->Clear(GL_COLOR_BUFFER_BIT);
        };
        clear(0, 0, width / 2, height, 1, 0, 0);
        // The right half takes whatever the integer division left over, so an odd width is still
        // fully covered. For width 64 red fills x 0 to 31 and green 32 to 63.
        clear(width / 2, 0, width - width / 2, height, 0, 1, 0);
        // Painted last because it overwrites a pixel of the red half. Being off-centre, it reveals
        // a read that is flipped or shifted.
        clear(1, 1, 1, 1, 0, 0, 1);
        // Left on, the one-pixel scissor box would confine later clears and draws.
        g_GL->Disable(GL_SCISSOR_TEST);
    }
};

// One row of the table below: the scenario to run and the two texts to check it against.
struct ApiCase
{
    char const* name;
    char const* result; // the probe's answer, or the start of the raised exception's "Type: message"
    char const* error;  // the start of the first logged error, or null for none
};

// Both texts are compared only as beginnings, so a row may leave out the tail of a message, as the
// depth format row does. A null error is strict: that scenario must log no error at all. Refused
// calls report through the log and still give an answer, so most refusal rows carry both texts.
const ApiCase kApiCases[] = {
    {"describe", "64x32 depth16 ARGB32 False False False False", nullptr},
    {"depth bits", "24 16 0 24 0 16", nullptr},
    {"create and release", "True 64x32 depth16 ARGB32 False False False True False", nullptr},
    {"resize created", "64x32 depth16 ARGB32 False False False True",
     "Resizing of render texture that is loaded not supported!"},
    {"format created", "ARGB32", "Changing format of render texture that is loaded not supported!"},
    {"depth created", "16", "Setting depth of render texture that is loaded not supported!"},
    {"cubemap created", "False", "Setting cubemap mode of render texture that is loaded not supported!"},
    {"mipmap created", "False", "Setting mipmap mode of render texture that is loaded not supported!"},
    {"power of two recreates", "64x32 depth16 ARGB32 True False False True", nullptr},
    {"create zero", "False False", "RenderTexture.Create failed: width & height must be larger than 0"},
    {"create not power of two", "False", "RenderTexture.Create failed: width or height is not a power of two"},
    {"create cube not square", "False",
     "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
    {"create too large", "False",
     "RenderTexture.Create failed: width and height must be smaller than max Render Texture Size"},
    {"create depth format", "False", "RenderTexture.Create failed"},
    {"active made on demand", "True True True", nullptr},
    {"release active", "True False", "Releasing render texture that is set to be RenderTexture.active!"},
    {"switched off", "True False False False True False False True True True", nullptr},
    {"temporary reused", "32x16 depth16 ARGB32 False False False False True True False", nullptr},
    {"temporary refused", "True True", "Temporary render texture of 16x5000 refused"},
    {"release temporary foreign", "done", "Attempting to release RenderTexture that were not gotten as a temp buffer"},
    {"release temporary null", "done", nullptr},
    {"destroyed", "NullReferenceException", nullptr},
    {"destroyed create", "NullReferenceException", nullptr},
    {"border colour", "done", "Texture borders are not supported by OpenGLES!"},
    {"texel offset", "0 0", nullptr},
};

// Rows of "r,g,b" texels from the bottom, as the read probe answers.
std::string Rows(std::vector<std::string> const& rows)
{
    // Each row ends with a newline, the last one too, and the comparison with the probe's answer
    // is exact.
    std::string text;
    for (std::string const& row : rows)
        text += row + "\n";
    return text;
}

// Puts single spaces between texels and none at the ends: two of "0,255,0" give "0,255,0 0,255,0".
// Callers joining two runs add the space between them.
std::string Repeat(char const* texel, int count)
{
    std::string row;
    for (int i = 0; i < count; ++i)
        row += (i > 0 ? " " : "") + std::string(texel);
    return row;
}
} // namespace

TEST_F(RenderTextureApiTest, RenderTextureCallsAndTheirRefusals)
{
    for (ApiCase const& c : kApiCases)
    {
        SCOPED_TRACE(c.name);
        // A fresh log for each scenario keeps its errors from being counted against the next one.
        ScriptLog log;
        const std::string result = Case(c.name);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // "begins with" and anything else is a mismatch.
        EXPECT_EQ(result.rfind(c.result, 0), 0u) << result;
        const std::vector<std::string> errors = ErrorTexts(log);
        if (c.error == nullptr)
            EXPECT_TRUE(errors.empty()) << errors.front();
        else
        {
            // Stops before front() is called on an empty list. In the branch above, front() is
            // evaluated only when the check fails, and then the list has an entry.
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.front().rfind(c.error, 0), 0u) << errors.front();
        }
        // Checked after each scenario because they share one fixture: a target left active or a
        // switch left off would change what the following ones see.
        EXPECT_EQ(RenderTexture::GetActive(), nullptr);
        EXPECT_TRUE(RenderTexture::IsEnabled());
    }
    // Counted after the whole table, so a temporary texture that any scenario failed to give back
    // shows up here.
    EXPECT_EQ(RenderBufferManager::GetTakenCount(), 0u);
}

TEST_F(RenderTextureApiTest, GlobalShaderPropertyBindsTheTextureWithoutAMatrix)
{
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    m_Objects.push_back(texture);
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    ASSERT_NE(sheet, nullptr);
    const Glazewerk::FastPropertyName name("_ProbeTexture");
    // The property starts with another texture ID and a scaling matrix, so the test can tell that
    // the call replaces both.
    sheet->SetTexture(name, 12345);
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2, 2, 2));
    sheet->GetTexEnv(name)->SetTextureMatrix(scaled);
    // Guards the setup: had the matrix been identity already, the last check would pass without
    // proving anything.
    ASSERT_FALSE(sheet->GetTexEnv(name)->IsMatrixIdentity());

    Call("RenderTextureProbes", "SetGlobal", {ObjectToMonoObjectImpl(texture), MonoStringNew("_ProbeTexture")});
    // Looked up again, as the call may have replaced the entry rather than changed it.
    Glazewerk::TexEnv* env = sheet->GetTexEnv(name);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetTextureInstanceID(), texture->GetInstanceID());
    EXPECT_TRUE(env->IsMatrixIdentity());
}

TEST_F(RenderTextureApiTest, ReadPixelsCopiesTheActiveTargetAndClipsItsRectangle)
{
    const std::string white = Repeat("255,255,255", 8);
    // The arguments of one read into an 8 x 8 texture that starts out white, with the texels
    // expected afterwards.
    struct ReadCase
    {
        char const* name;
        int format;
        float x, y, w, h;
        int destX, destY;
        std::vector<std::string> rows; // empty: the texture stays white
        char const* error;
    };
    // The back buffer (64 x 64): red left of x 32, green right of it, blue at (1, 1).
    const std::string redRow = Repeat("255,0,0", 8);
    const std::string blueAt1 = "255,0,0 0,0,255 " + Repeat("255,0,0", 6);
    // Listed from the bottom, so the row with the blue texel comes second, matching screen y 1.
    const std::vector<std::string> block = {redRow, blueAt1, redRow, redRow, redRow, redRow, redRow, redRow};
    // The two reads across the halves expect the same texels: x 28.75 and y 40.5 start at pixel 28
    // of row 40, so pixels 28 to 31 give four red texels and 32 to 35 four green ones. Empty,
    // not-a-number and far-outside rectangles change nothing and log nothing, while a bad
    // destination or format changes nothing and logs one error.
    const ReadCase cases[] = {
        {"whole block", 5, 0, 0, 8, 8, 0, 0, block, nullptr},
        {"into RGB24", 3, 0, 0, 8, 8, 0, 0, block, nullptr},
        {"across the halves", 5, 28, 40, 8, 1, 0, 0,
         {Repeat("255,0,0", 4) + " " + Repeat("0,255,0", 4), white, white, white, white, white, white, white}, nullptr},
        {"fractions floored", 5, 28.75f, 40.5f, 8.9f, 1.2f, 0, 0,
         {Repeat("255,0,0", 4) + " " + Repeat("0,255,0", 4), white, white, white, white, white, white, white}, nullptr},
        // x = -10, width 100: 90 pixels from screen x 0, clipped at the texture's edge from x 2.
        {"left of the screen", 5, -10, 1, 100, 1, 2, 3,
         {white, white, white, "255,255,255 255,255,255 255,0,0 0,0,255 " + Repeat("255,0,0", 4), white, white, white,
          white},
         nullptr},
        // y = -1, height 3: two rows from screen y 0.
        {"below the screen", 5, 0, -1, 2, 3, 6, 0,
         {Repeat("255,255,255", 6) + " 255,0,0 255,0,0", Repeat("255,255,255", 6) + " 255,0,0 0,0,255", white, white,
          white, white, white, white},
         nullptr},
        // Past the screen's right edge the texture keeps its own pixels.
        {"right of the screen", 5, 60, 0, 8, 1, 0, 0,
         {Repeat("0,255,0", 4) + " " + Repeat("255,255,255", 4), white, white, white, white, white, white, white},
         nullptr},
        {"empty rectangle", 5, 3, 3, 0, 4, 0, 0, {}, nullptr},
        {"not a number", 5, std::nanf(""), 0, std::nanf(""), 8, 0, 0, {}, nullptr},
        {"far outside", 5, 1e30f, -1e30f, 1e30f, 1e30f, 0, 0, {}, nullptr},
        {"destination past the edge", 5, 0, 0, 8, 8, 8, 0, {}, "Texture rectangle is out of bounds"},
        {"negative destination", 5, 0, 0, 8, 8, 0, -1, {}, "Texture rectangle is out of bounds"},
        {"unsupported format", 1, 0, 0, 8, 8, 0, 0, {},
         "Unsupported image format - the texture needs to be ARGB32 or RGB24"},
    };
    m_Device->SetViewport(0, 0, kSide, kSide);
    // Painted once for all cases, since reading leaves the back buffer as it was.
    PaintTarget(kSide, kSide);
    for (ReadCase const& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptLog log;
        // Call takes untyped non-const pointers, so the fields of the const case are copied into
        // locals whose addresses can be passed.
        int format = c.format, destX = c.destX, destY = c.destY;
        float x = c.x, y = c.y, w = c.w, h = c.h;
        const std::string result =
            Text(Call("RenderTextureProbes", "Read", {&format, &x, &y, &w, &h, &destX, &destY}));
        std::vector<std::string> expected = c.rows;
        // A case without rows stands for an untouched texture and is widened to eight white rows.
        if (expected.empty())
            expected.assign(8, white);
        EXPECT_EQ(result, Rows(expected));
        const std::vector<std::string> errors = ErrorTexts(log);
        if (c.error == nullptr)
            EXPECT_TRUE(errors.empty()) << errors.front();
        else
        {
            // Stricter than the table of API cases: exactly one error, with its whole text
            // compared.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors.front(), c.error);
        }
    }
    // The mip maps are rebuilt only when asked (the default).
    EXPECT_EQ(Text(Call("RenderTextureProbes", "ReadWithMipMaps", {})), "255,255,255 255,0,0");
    EXPECT_EQ(Text(Call("RenderTextureProbes", "ReadDestroyed", {})), "NullReferenceException");
}

TEST_F(RenderTextureApiTest, ReadPixelsReadsTheActiveRenderTexture)
{
    // A 16 x 16 render texture painted like the screen but smaller; the back buffer stays black.
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    m_Objects.push_back(texture);
    texture->SetWidth(16);
    texture->SetHeight(16);
    // There is no explicit Create call; making the texture active is enough for the clears below
    // to land in it.
    RenderTexture::SetActive(texture);
    ASSERT_EQ(RenderTexture::GetActive(), texture);
    PaintTarget(16, 16);
    int format = 5, destX = 0, destY = 0;
    // In a 16-pixel row red ends at x 7, so reading x 4 to 11 gives four red and four green
    // texels. Starting at x 4 also stays clear of the blue pixel.
    float x = 4, y = 0, w = 8, h = 2;
    // Captures by reference and is called twice with the same arguments, so only the active target
    // can make the two answers differ.
    auto read = [&] { return Text(Call("RenderTextureProbes", "Read", {&format, &x, &y, &w, &h, &destX, &destY})); };
    const std::string fromTexture = read();
    RenderTexture::SetActive(nullptr);
    const std::string fromScreen = read();
    const std::string white = Repeat("255,255,255", 8);
    const std::string halves = Repeat("255,0,0", 4) + " " + Repeat("0,255,0", 4);
    EXPECT_EQ(fromTexture, Rows({halves, halves, white, white, white, white, white, white}));
    // The back buffer was not painted in this test, so the two rows read are black and the other
    // six keep the texture's white.
    EXPECT_EQ(fromScreen, Rows({Repeat("0,0,0", 8), Repeat("0,0,0", 8), white, white, white, white, white, white}));
}

TEST_F(RenderTextureApiTest, ACameraRendersIntoAScriptsRenderTextureReadBack)
{
    // A green cube in front of a camera clearing to blue, drawn into a 32 x 32 texture made by the script.
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    MakeRendered("Cube", Vector3f(0, 0, 0));
    // The script renders the camera itself instead of going through Frame, so the renderers have
    // to be brought up to date by hand.
    Renderer::UpdateAllRenderers();
    ScriptLog log;
    int size = 32;
    // After the success flag come two texels: the cube's green and the camera's blue clear colour.
    EXPECT_EQ(Text(Call("RenderTextureProbes", "RenderAndReadBack", {ObjectToMonoObjectImpl(camera), &size})),
              "True 0,255,0 0,0,255");
    // The script has to leave neither an active target nor a texture on the camera; otherwise the
    // screen check below would read or draw the wrong target.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    // The screen was not drawn on.
    EXPECT_TRUE(Near(kBlack, Pixel(32, 32)));
    EXPECT_TRUE(ErrorTexts(log).empty()) << ErrorTexts(log).front();
}

TEST_F(RenderTextureApiTest, AnOnRenderImageBehaviourTintsTheCamerasFrame)
{
    // The camera clears to yellow; through the behaviour's cyan tint the whole frame is green, and
    // yellow again once the behaviour is disabled.
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetBackgroundColor(ColorRGBAf(1, 1, 0, 1));
    // The pass multiplies the frame by cyan, channel by channel: yellow (1,1,0) times (0,1,1)
    // gives (0,1,0), the green expected below. A frame that skipped the filter would stay yellow.
    Krelo::Material* tint = MakeMaterial(
        "Shader \"Test/Tint\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off"
        " SetTexture [_Source] { constantColor (0,1,1,1) combine texture * constant } } } }");
    MonoObject* managedTint = ObjectToMonoObjectImpl(tint);
    // The statics are set before the behaviour is added, so its first frame already finds its
    // material and a known log.
    SetStatic("TintImageFilter", "tint", managedTint);
    MonoString* empty = MonoStringNew("");
    SetStatic("TintImageFilter", "log", empty);
    std::string error;
    MonoBehaviour* filter = static_cast<MonoBehaviour*>(
        AddComponent(camera->GetGameObject(), ClassID(MonoBehaviour), Script("TintImageFilter"), &error));
    ASSERT_NE(filter, nullptr) << error;

    ScriptLog log;
    Frame();
    // Two points near opposite corners show that the filter covered the whole frame rather than a
    // part of it.
    EXPECT_TRUE(Near(kGreen, Pixel(2, 2)));
    EXPECT_TRUE(Near(kGreen, Pixel(60, 61)));
    EXPECT_EQ(RenderBufferManager::GetTakenCount(), 0u) << "the filter's texture went back to the pool";
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    filter->SetEnabled(false);
    Frame();
    EXPECT_TRUE(Near({255, 255, 0}, Pixel(2, 2)));
    MonoClass* klass = GetMonoManager()->GetMonoClass("TintImageFilter", "");
    MonoClassField* field = mono_class_get_field_from_name(klass, "log");
    // The object argument is null because the field is static.
    MonoObject* text = mono_field_get_value_object(mono_domain_get(), field, nullptr);
    // Two frames ran but there is a single entry, so the disabled behaviour was not called for the
    // second.
    EXPECT_EQ(Text(text), "64x64 to screen;");
    EXPECT_TRUE(ErrorTexts(log).empty()) << ErrorTexts(log).front();
}

TEST_F(RenderTextureApiTest, ScriptPassesAreHandedTheRendererTheQueueDraws)
{
    // Comes before the shader text that refers to this class by its ScriptName.
    Script("ProbeScriptPass");
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->SetScript("Shader \"Test/ProbeScriptPass\" { SubShader { ScriptPass { ScriptName \"ProbeScriptPass\" } }"
                      " Fallback Off }");
    // Neither this material nor its shader goes into m_Objects, so the test destroys both itself
    // at the end.
    Krelo::Material* material = Krelo::Material::CreateMaterial(*shader, 0);
    // The name shows up in the pass's log, as does the game object's name "Pond".
    material->SetName("Water");
    MakeCamera(Vector3f(0, 0, -3), 0);
    Krelo::GameObject* go = MakeRendered("Pond", Vector3f(0, 0, 0));
    go->QueryComponent<Renderer>()->SetMaterial(material, 0);
    // The log starts empty (earlier tests may have left lines).
    Call("ProbeScriptPass", "Take", {});
    Frame();
    // Outside the queue a pass has no renderer.
    EXPECT_TRUE(material->SetPass(0));
    // The frame accounts for "apply Water with renderer Pond;cleanup;". The direct SetPass adds
    // only "apply Water;", with no renderer and no cleanup after it.
    EXPECT_EQ(Text(Call("ProbeScriptPass", "Take", {})), "apply Water with renderer Pond;cleanup;apply Water;");
    // The material was created from the shader, so it goes first.
    DestroyObject(material);
    DestroyObject(shader);
    // The direct SetPass was not followed by a cleanup, so the global is reset to keep a later
    // pass change from calling back into the destroyed shader's pass.
    Glazewerk::g_CleanupFunction = nullptr;
}
