// The texture script API driven from C# probes: creation and its refusals, pixel blocks, loading,
// PNG export, resizing, atlases, cube maps, global settings, fonts and movie textures.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"

#include <cstring>

namespace
{
// Picks the static probe by name and number of arguments, so the vector's length must match the C#
// signature. Arguments follow mono_runtime_invoke: objects are passed as they are, value types as
// pointers to their value. Null comes back for a missing method, for an exception, and for a probe
// that returns null; the first two also fail the test.
MonoObject* CallProbe(char const* name, std::vector<void*> arguments)
{
    MonoClass* probes = GetMonoManager()->GetMonoClass("TextureProbes", "");
    MonoMethod* method = probes != nullptr ? mono_class_get_method_from_name(probes, name, int(arguments.size())) : nullptr;
    EXPECT_NE(method, nullptr) << name;
    if (method == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.data(), &exception);
    EXPECT_EQ(exception, nullptr) << name;
    return exception == nullptr ? result : nullptr;
}

// The cast is unchecked, so use it only on probes that return a string. A null result becomes
// empty text and then fails the caller's comparison with the expected answer.
std::string TextOrEmpty(MonoObject* result)
{
    return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : std::string();
}

// One row per case of the C# probe "Case", which receives the name and answers with a single line
// of text.
struct TextureCase
{
    char const* name;
    char const* result; // the probe's answer, or the start of the raised exception's "Type: message"
    char const* error;  // an error the texture services log, or null for none
};

// A refusal shows up in one of two ways. Some calls raise, and the answer starts with the
// exception's type. Others only log an error and carry on, as "set pixels short" does: its answer
// is still "done" while the log holds the array size message.
const TextureCase kCases[] = {
    {"create compressed", "KreloException: Failed to create texture (can't create with compressed format).", nullptr},
    {"create empty", "KreloException: Failed to create texture because of invalid parameters.", nullptr},
    {"create negative", "KreloException: Failed to create texture because of invalid parameters.", nullptr},
    {"cube bad size", "KreloException: Failed to create texture because of invalid parameters.",
     "Texture has non-power of two size"},
    {"create default", "ARGB32 7 64x64", nullptr},
    {"set width", "Exception: not implemented", nullptr},
    {"settings", "Trilinear Clamp 3 -0.5", nullptr},
    {"pixels wrap and clamp", "1 0.5 0 0", nullptr},
    {"set pixels null", "done", "Array size must be at least width*height"},
    {"set pixels short", "done", "Array size must be at least width*height"},
    {"get pixels outside", "16 0 0", "Texture rectangle is out of bounds"},
    {"get pixels bad mip", "1", "Invalid mip level"},
    {"get pixels negative", "OverflowException", nullptr},
    {"load garbage", "True True 8x8 RGB24", nullptr},
    {"png round trip", "3x2 0 1", nullptr},
    {"png destroyed", "True", "EncodeToPNG failed: texture is null"},
    {"apply destroyed", "NullReferenceException", nullptr},
    {"resize", "True False True 16x16 RGB24 1", "Can't resize to a compressed texture format"},
    {"pack", "3 0 8 16", nullptr},
    {"bilinear", "0.5", nullptr},
    {"cube", "RGB24 4 1", nullptr},
    {"cube bad face", "1", "GetPixel called on an undefined image (valid values are 0 - 5"},
    {"global limits", "1 ForceEnable", nullptr},
    {"movie null", "NullReferenceException", nullptr},
};
} // namespace

TEST_F(ScriptHostTest, TextureCallsAndTheirRefusals)
{
    for (TextureCase const& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new log for each row, so an error from one case cannot count for the next.
        ScriptLog log;
        std::string result = TextOrEmpty(CallProbe("Case", {MonoStringNew(c.name)}));
        // rfind from position 0 can only match at the start, which makes this a prefix test:
        // "OverflowException" also accepts an answer that goes on with a message.
        EXPECT_EQ(result.rfind(c.result, 0), 0u) << result;
        std::vector<std::string> errors;
        // Only messages with the error bit count; warnings and plain logs do not affect a case.
        for (LoggedMessage const& m : log.Messages())
            if (m.mode & kModeError)
                errors.push_back(m.message);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        if (c.error == nullptr)
            EXPECT_TRUE(errors.empty()) << errors.front();
        else
        {
            // Must be an ASSERT: front() below needs at least one element. Only the first error is
            // compared, and a part of its text is enough.
            ASSERT_FALSE(errors.empty());
            EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
        }
    }
}

TEST_F(ScriptHostTest, ApplyNeverRebuildsCompressedMipmaps)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    m_Objects.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatPVRTC_RGB4, 1, 1));
    std::vector<UInt8> pattern(size_t(texture->GetCompleteImageSize()));
    // Since 37 is odd, 256 bytes in a row are all different (0, 37, 74 and so on, with i = 7
    // wrapping from 259 to 3), so rewritten or shifted data would show in the comparison.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = UInt8(i * 37);
    memcpy(texture->GetRawImageData(), pattern.data(), pattern.size());
    ScriptLog log;
    // The answer is not needed, but CallProbe still fails the test if the probe raises.
    CallProbe("ApplyWithMipmaps", {ObjectToMonoObjectImpl(texture)});
    EXPECT_EQ(0, memcmp(texture->GetRawImageData(), pattern.data(), pattern.size()));
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front().message;
}

TEST_F(ScriptHostTest, FontMaterialOffsetAndFullCharacterCodes)
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    m_Objects.push_back(font);
    font->Reset();
    // Set after Reset and before AwakeFromLoad, so that waking the font already sees the offset.
    font->m_AsciiStartOffset = 0x2600;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    m_Objects.push_back(shader);
    // The smallest shader with one pass, there only so that a material can be created from it.
    shader->SetScript("Shader \"Test/Font\" { SubShader { Pass { } } }");
    Krelo::Material* material = Krelo::Material::CreateMaterial(*shader, 0);
    m_Objects.push_back(material);

    // U+263A is inside the grid; its low byte alone (0x3A) would be below the start offset.
    mono_unichar2 inside = 0x263A, below = 0x25FF;
    // The character is a value type and goes in by address. 0x263A lies 0x3A (58) places after the
    // start offset, so the first word is True.
    EXPECT_EQ("True 1.5 -2 True True",
              TextOrEmpty(CallProbe("DescribeFont", {ObjectToMonoObjectImpl(font), ObjectToMonoObjectImpl(material), &inside})));
    // The font's own reference is null once the probe is done, so the second call starts from the
    // same state as the first.
    EXPECT_EQ(nullptr, static_cast<Krelo::Material*>(font->m_DefaultMaterial));
    // 0x25FF is one below the start offset. Only the first word changes; the material and offset
    // answers stay the same.
    EXPECT_EQ("False 1.5 -2 True True",
              TextOrEmpty(CallProbe("DescribeFont", {ObjectToMonoObjectImpl(font), ObjectToMonoObjectImpl(material), &below})));
}

TEST_F(ScriptHostTest, TextMeshTextAndFontFromScripts)
{
    // Two per-character fonts with an 'a' of different widths.
    Font* fonts[2];
    for (int i = 0; i < 2; ++i)
    {
        fonts[i] = static_cast<Font*>(Object::Produce(ClassID(Font)));
        m_Objects.push_back(fonts[i]);
        fonts[i]->Reset();
        fonts[i]->SetName(i == 0 ? "first" : "second");
        // With the grid off, the glyph comes from m_CharacterRects, whose single 'a' is 5 wide in
        // the first font and 10 in the second.
        fonts[i]->m_GridFont = false;
        Font::CharacterInfo a;
        a.index = 'a';
        a.vert = Rectf(0, 0, 5.0f * (i + 1), -5);
        a.width = 5.0f * (i + 1);
        fonts[i]->m_CharacterRects = {a};
        fonts[i]->AwakeFromLoad(kDidLoadFromDisk);
    }
    Krelo::GameObject* go = CreateGameObject("text", "Transform", "MeshRenderer", "TextMesh", nullptr);
    m_Objects.push_back(go);
    go->Activate();
    TextMesh* text = go->QueryComponent<TextMesh>();
    text->SetFont(fonts[0]);
    text->SetText("a");
    // The mesh is fetched before the probe runs, so the later checks can tell whether the same
    // mesh was updated.
    Mesh* mesh = text->GetMesh();
    // A precondition: with the dirty mark clear here, finding it set after the probe shows that
    // the script's setters put it there.
    ASSERT_EQ(0, text->GetObjectFlags() & kObjectDirtyMark);

    // The answer holds text and font name twice, before and after the probe's changes: "a first",
    // then "aa second".
    EXPECT_EQ("a first aa second",
              TextOrEmpty(CallProbe("DescribeTextMesh", {ObjectToMonoObjectImpl(text), ObjectToMonoObjectImpl(fonts[1])})));
    EXPECT_EQ("aa", text->GetText());
    EXPECT_EQ(PPtr<Font>(fonts[1]), text->GetFontReference());
    EXPECT_EQ(kObjectDirtyMark, text->GetObjectFlags() & kObjectDirtyMark);
    // The new text was laid out with the first font; the font alone rebuilt nothing.
    ASSERT_EQ(8u, mesh->GetVertexCount());
    // Eight vertices are two quads of four, one for each letter, and vertex 5 belongs to the
    // second. The second font doubles both the glyph's width and its advance, so a layout with it
    // would give 2 here instead of 1.
    EXPECT_FLOAT_EQ(1.0f, mesh->GetVertices()[5].x);
    // The renderer still shows the mesh fetched at the start, so the text change refilled it and
    // did not replace it.
    EXPECT_EQ(PPtr<Mesh>(mesh), go->QueryComponent<MeshRenderer>()->GetSharedMesh());

    // Null text is empty; no font and no built-in default font reads as null.
    EXPECT_EQ("[] True", TextOrEmpty(CallProbe("ClearTextMesh", {ObjectToMonoObjectImpl(text)})));
    EXPECT_EQ("", text->GetText());
    // Instance ID 0 is the null reference, so the font is really cleared and not left pointing at
    // either of the two fonts.
    EXPECT_EQ(0, text->GetFontReference().GetInstanceID());
}
