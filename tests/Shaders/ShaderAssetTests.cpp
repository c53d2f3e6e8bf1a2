// Shader assets, saved property sheets and the script mapper: parsing with the built-in fallback,
// static properties, level of detail, reloading, the stored forms and look-up by name.

#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/PropertySheet.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/MemoryCacherRead.h"
#include "tests/Shaders/ShaderTestSupport.h"
#include "tests/Utilities/LogCapture.h"

namespace
{
Glazewerk::FastPropertyName ShaderPropertyName(const char* text)
{
    return Glazewerk::FastPropertyName(text);
}

// The one declared property is _Color. The _Wind and _Sky names used below are left out on
// purpose, so a static value set under them has no declaration to land on.
const char* const kStaticShader = R"(Shader "Test/Static" {
  Properties { _Color ("Main", Color) = (1,1,1,1) }
  SubShader { Pass { Color [_Color] } } })";

} // namespace

// One cubemap is saved under three names: one declared 2D, one declared Any and one the shader
// doesn't declare. This separates a real dimension mismatch from the two cases that must be left
// alone.
TEST(KreloPropertySheet, ValidateClearsTexturesOfTheWrongDimension)
{
    Held<Shader> shader(MakeShader(R"(Shader "Test/Dims" {
      Properties { _Flat ("Flat", 2D) = "white" {} _Any ("Any", Any) = "white" {} }
      SubShader { Pass { } } })"));
    // The sheet from MakeProperties belongs to the caller, hence the unique_ptr.
    std::unique_ptr<Glazewerk::PropertySheet> sheet(shader->MakeProperties());
    Held<Cubemap> cube;
    Held<Texture2D> flat;
    KreloPropertySheet saved;
    saved.m_TexEnvs[ShaderPropertyName("_Flat")].m_Texture = PPtr<Texture>(cube.get());
    saved.m_TexEnvs[ShaderPropertyName("_Any")].m_Texture = PPtr<Texture>(cube.get());
    saved.m_TexEnvs[ShaderPropertyName("_Undeclared")].m_Texture = PPtr<Texture>(cube.get());
    // Validate returns true when it cleared something. Only _Flat qualifies: Any accepts a
    // cubemap, and _Undeclared has no declared dimension to be compared with. A cleared reference
    // reads back as instance ID 0.
    EXPECT_TRUE(saved.Validate(*sheet));
    EXPECT_EQ(0, saved.m_TexEnvs[ShaderPropertyName("_Flat")].m_Texture.GetInstanceID());
    EXPECT_EQ(cube->GetInstanceID(), saved.m_TexEnvs[ShaderPropertyName("_Any")].m_Texture.GetInstanceID());
    EXPECT_EQ(cube->GetInstanceID(), saved.m_TexEnvs[ShaderPropertyName("_Undeclared")].m_Texture.GetInstanceID());
    // A 2D texture now matches the declaration, so the second pass has nothing to clear and
    // returns false.
    saved.m_TexEnvs[ShaderPropertyName("_Flat")].m_Texture = PPtr<Texture>(flat.get());
    EXPECT_FALSE(saved.Validate(*sheet));

    // A material with the wrong texture logs once and drops it.
    Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*shader, 0));
    // Writing straight into the saved properties leaves the mismatch in place until
    // BuildProperties meets it.
    material->GetSavedProperties().m_TexEnvs[ShaderPropertyName("_Flat")].m_Texture = PPtr<Texture>(cube.get());
    // The recorder is created just before BuildProperties so that the count of one covers that
    // call and not the material's creation.
    LogRecorder log;
    material->BuildProperties();
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ("The material had textures of the wrong type assigned. Texture bindings cleared",
              log.Messages()[0].message);
    EXPECT_EQ(nullptr, material->GetTexture(ShaderPropertyName("_Flat")));
}

TEST(KreloPropertySheet, AssignsOnlyDeclaredNamesAndCompletesWithoutReplacing)
{
    Held<Shader> shader(MakeShader(R"(Shader "Test/Assign" {
      Properties { _Color ("Main", Color) = (1,1,1,1) _Shine ("Shine", Float) = 0.5 _MainTex ("Base", 2D) = "white" {} }
      SubShader { Pass { } } })"));
    std::unique_ptr<Glazewerk::PropertySheet> sheet(shader->MakeProperties());
    KreloPropertySheet saved;
    // The saved values differ from the declared defaults (0.9 against 0.5, green against white),
    // so each check can tell which source a value came from.
    saved.m_Floats[ShaderPropertyName("_Shine")] = 0.9f;
    saved.m_Floats[ShaderPropertyName("_NotDeclared")] = 4.0f;
    saved.m_Colors[ShaderPropertyName("_Color")] = ColorRGBAf(0, 1, 0, 1);
    saved.AssignDefinedPropertiesTo(*sheet);
    EXPECT_FLOAT_EQ(0.9f, sheet->GetFloat(ShaderPropertyName("_Shine")));
    // FindFloat returns null for a name the sheet lacks, which shows that the assignment did not
    // add the undeclared float.
    EXPECT_EQ(nullptr, sheet->FindFloat(ShaderPropertyName("_NotDeclared")));
    EXPECT_FLOAT_EQ(4.0f, saved.m_Floats[ShaderPropertyName("_NotDeclared")]); // kept for the next save
    // Completing from the shader adds what is missing and keeps the saved colour.
    saved.AddProperties(shader->GetGlazewerkShader()->GetProperties());
    // Green 1 with red 0 is the saved colour. Had the declared white replaced it, red would read
    // 1.
    EXPECT_FLOAT_EQ(1.0f, saved.m_Colors[ShaderPropertyName("_Color")].g);
    EXPECT_FLOAT_EQ(0.0f, saved.m_Colors[ShaderPropertyName("_Color")].r);
    // The entry is looked up with count first, because indexing the map would insert a missing
    // _MainTex and hide the failure.
    ASSERT_EQ(1u, saved.m_TexEnvs.count(ShaderPropertyName("_MainTex")));
    EXPECT_EQ(Vector2f(1, 1), saved.m_TexEnvs[ShaderPropertyName("_MainTex")].m_Scale);
    // Culling drops only undeclared textures.
    saved.m_TexEnvs[ShaderPropertyName("_Gone")];
    // Indexing the map in the line before is enough to create the _Gone entry. The float
    // _NotDeclared is undeclared too, but it has to survive the cull.
    saved.CullUnusedProperties(*sheet);
    EXPECT_EQ(0u, saved.m_TexEnvs.count(ShaderPropertyName("_Gone")));
    EXPECT_EQ(1u, saved.m_TexEnvs.count(ShaderPropertyName("_MainTex")));
    EXPECT_EQ(1u, saved.m_Floats.count(ShaderPropertyName("_NotDeclared")));
}

TEST(KreloPropertySheet, StoredFormAndBoundedCounts)
{
    KreloPropertySheet sheet;
    KreloPropertySheet::KreloTexEnv& env = sheet.m_TexEnvs[ShaderPropertyName("_Ab")];
    env.m_Scale = Vector2f(2, 3);
    env.m_Offset = Vector2f(4, 5);
    std::vector<UInt8> bytes = WriteStreamed(sheet);
    // Count 1, name "_Ab" (length, bytes, aligned), file ID, path ID, scale, offset; two empty maps.
    const float placement[4] = {2, 3, 4, 5};
    // These are five groups of four bytes: count, name length, three characters plus one byte of
    // padding, file ID and path ID. With 16 bytes of placement and 8 of empty counts, the whole
    // stream is 20 + 16 + 8 = 44 bytes.
    std::vector<UInt8> expected = {1, 0, 0, 0, 3, 0, 0, 0, '_', 'A', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The floats are copied in the host's byte order, so the comparison expects the stream to use
    // the same order as the machine running the test.
    const UInt8* p = reinterpret_cast<const UInt8*>(placement);
    expected.insert(expected.end(), p, p + 16);
    // Two zero 32-bit counts, floats first and then colours; the cases below rely on the same
    // order.
    expected.insert(expected.end(), 8, 0);
    EXPECT_EQ(expected, bytes);
    KreloPropertySheet back;
    ReadStreamed(bytes, back);
    // Writing the value that was read and comparing bytes checks every stored field without
    // needing an equality operator on the sheet.
    EXPECT_EQ(bytes, WriteStreamed(back));

    // Counts and name lengths from data beyond the bytes that remain read as empty, never past the end.
    struct Case
    {
        const char* name;
        std::vector<UInt8> bytes;
    } cases[] = {
        {"huge texture count", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"negative float count", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"name longer than the data", {1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x0F, '_', 'x'}},
        {"truncated entry", {1, 0, 0, 0, 2, 0, 0, 0, '_', 'y', 0, 0, 1, 0}},
    };
    // The first case claims 0x7FFFFFFF entries with 8 bytes left, and the second stores -1 as its
    // float count. The third has a name length of 0x0FFFFFF0 with two bytes left. The fourth has a
    // complete name "_y", but only 2 of the 24 bytes its reference, scale and offset need. The
    // loop variable isn't const because ReadStreamed takes the bytes by non-const reference.
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogRecorder log;
        KreloPropertySheet read;
        ReadStreamed(c.bytes, read);
        // One entry is allowed because the last two cases rightly announce one, and it may exist
        // before its data runs out. More than one would mean that a false count had been followed.
        EXPECT_LE(read.m_TexEnvs.size() + read.m_Floats.size() + read.m_Colors.size(), 1u);
        EXPECT_FALSE(log.Messages().empty());
    }
}

TEST(Shader, StaticPropertiesReachEveryRegisteredMaterial)
{
    Held<Shader> shader(MakeShader(kStaticShader));
    Held<Krelo::Material> a(Krelo::Material::CreateMaterial(*shader, 0));
    Held<Krelo::Material> b(Krelo::Material::CreateMaterial(*shader, 0));
    // Creating a material registers it with its shader; the static setters below reach materials
    // through that registration.
    EXPECT_EQ(2, shader->GetMaterialUserCount());
    // A name the saved static sheet lacks still reaches the materials, without marking the shader.
    shader->SetStaticFloat("_Wind", 0.25f);
    EXPECT_FLOAT_EQ(0.25f, a->GetFloat(ShaderPropertyName("_Wind")));
    EXPECT_FLOAT_EQ(0.25f, b->GetFloat(ShaderPropertyName("_Wind")));
    EXPECT_EQ(0, shader->GetObjectFlags() & kObjectDirtyMark);
    shader->SetStaticColor("_Sky", ColorRGBAf(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(1.0f, b->GetColor(ShaderPropertyName("_Sky")).b);
    // The getters read the values declared in the source: none here.
    EXPECT_FLOAT_EQ(0.0f, shader->GetStaticFloat("_Wind"));
    // A destroyed material leaves the list.
    { Held<Krelo::Material> c(Krelo::Material::CreateMaterial(*shader, 0)); }
    // The material c lived only inside the braces, so the count is back to a and b.
    EXPECT_EQ(2, shader->GetMaterialUserCount());
}

TEST(Shader, GlobalLevelOfDetailReselectsSubshaders)
{
    Held<Shader> shader(MakeShader(R"(Shader "Test/Lod" {
      SubShader { LOD 200 Pass { } } SubShader { LOD 100 Pass { } } })"));
    // The maximum is global and outlives this test, so the old value is kept and put back below.
    int before = Shader::GetGlobalMaximumShaderLOD();
    EXPECT_EQ(0, shader->GetGlazewerkShader()->GetActiveSubShaderIndex());
    // With a limit of 150 the LOD 200 subshader is too detailed and the LOD 100 one at index 1 is
    // chosen. The same shader object is checked before and after, so the setter itself has to
    // reselect.
    Shader::SetGLobalMaximumShaderLOD(150);
    EXPECT_EQ(1, shader->GetGlazewerkShader()->GetActiveSubShaderIndex());
    // This both restores the global and tests the way back up. The checks above are EXPECT and not
    // ASSERT, so a failure there can't skip the restore.
    Shader::SetGLobalMaximumShaderLOD(before);
    EXPECT_EQ(0, shader->GetGlazewerkShader()->GetActiveSubShaderIndex());
}

TEST(Shader, ReloadParsesAgainAndPendingShadersParseOnLookup)
{
    // Declared before the shader so that it is destroyed after it: the shader goes away while the
    // mapper is still in its manager slot.
    MapperSlot mapper;
    Held<Shader> shader(MakeShader(kStaticShader));
    // The look-up by name further down finds the shader through this entry.
    mapper->AddShader(*shader, "Test/Static");
    std::vector<int> ids;
    // Only the parsed form is dropped. The asset and its mapper entry stay, and the ids are handed
    // to RecreateAllShaders later.
    Shader::DeleteAllShaders(ids);
    EXPECT_TRUE(shader->NeedsParsing());
    EXPECT_EQ(nullptr, shader->GetGlazewerkShader());
    // Asking by name parses the pending shader on demand, whereas GetGlazewerkShader above just
    // returned null.
    Glazewerk::IntShader* parsed = FindShaderForGlazewerk("Test/Static");
    ASSERT_NE(nullptr, parsed);
    EXPECT_EQ(parsed, shader->GetGlazewerkShader());
    EXPECT_FALSE(shader->NeedsParsing());
    Shader::RecreateAllShaders(ids);
    EXPECT_EQ(parsed, shader->GetGlazewerkShader()); // already parsed: left alone
    // Reloading parses again, so the parsed pointer may be stale from here on and the remaining
    // checks go through the asset.
    Shader::ReloadAllShaders();
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ("Test/Static", shader->GetName());
}

TEST(Shader, ShaderWithoutRunnableSubshaderFallsBack)
{
    // The recorder has to exist before MakeShader, since setting the script is what parses the
    // text and logs the message.
    LogRecorder log;
    // Every subshader unsupported (a constant blend factor): the parser reports it and the asset draws
    // with the built-in default.
    Held<Shader> unsupported(MakeShader(R"(Shader "Test/ConstantBlend" { SubShader { Pass { Blend ConstantColor Zero } } })"));
    EXPECT_FALSE(unsupported->IsSupported());
    EXPECT_EQ(Shader::GetDefaultGlazewerkShader(), unsupported->GetGlazewerkShader());
    bool found = false;
    // The message is searched for among all those logged, so additional messages don't break the
    // test.
    for (const LoggedMessage& m : log.Messages())
        found = found || m.message.find("no subshaders can run") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST(ScriptMapper, FindsShadersByNameOldNameAndHiddenLast)
{
    MapperSlot mapper;
    Held<Shader> specular(MakeShader(kStaticShader));
    Held<Shader> diffuse(MakeShader(kStaticShader));
    Held<Shader> hidden(MakeShader(kStaticShader));
    hidden->SetHideFlags(13);
    // The mapper goes by the name given here, not by the one in the text: all three shaders share
    // the text of Test/Static.
    mapper->AddShader(*specular, "Transparent/Specular");
    mapper->AddShader(*diffuse, "Diffuse");
    mapper->AddShader(*hidden, "Diffuse");
    struct Case
    {
        const char* name;
        Shader* expected;
    } cases[] = {
        {"Transparent/Specular", specular.get()},
        {"Alpha/Glossy", specular.get()},
        {" Diffuse", diffuse.get()},
        {"Diffuse", diffuse.get()},  // not the hidden one, whatever the order
        {"Diffuse ", nullptr},
        {"Unknown", nullptr},
    };
    // Alpha/Glossy is an old name that leads to Transparent/Specular. A leading space is ignored
    // but a trailing one is not, so "Diffuse " finds nothing and yields null.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, mapper->GetShader(c.name)) << "'" << c.name << "'";
    mapper->RemoveShader(*diffuse);
    // With the visible shader removed, the hidden one is found under the same name: hiding lowers
    // its precedence but does not exclude it.
    EXPECT_EQ(hidden.get(), mapper->GetShader("Diffuse"));
    // A shader made at run time leaves the mapper when destroyed.
    {
        Held<Shader> temporary(MakeShader(kStaticShader));
        mapper->AddShader(*temporary, "Temporary");
    }
    EXPECT_EQ(nullptr, mapper->GetShader("Temporary"));
}

TEST(ScriptMapper, IncludedScriptsAppendAndSkipMissingNames)
{
    MapperSlot mapper;
    Held<TextAsset> shaderText, common;
    mapper->AddTextScript(*common, "Common.inc");
    mapper->AddShaderInclude(*shaderText, "Common.inc");
    // An include is recorded by name and may name a script the mapper doesn't hold; it is resolved
    // only when the includes are gathered.
    mapper->AddShaderInclude(*shaderText, "Missing.inc");
    // The list starts with the script itself, to show that the call appends and doesn't clear. One
    // entry plus Common.inc makes two, and Missing.inc adds none.
    std::vector<PPtr<TextAsset>> out = {PPtr<TextAsset>(shaderText.get())};
    mapper->GetIncludedScripts(*shaderText, out);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(common->GetInstanceID(), out[1].GetInstanceID());
}

// Data built before 2.1a1 name a shader by its object name, newer data by the name in its text.
TEST(Shader, NameByTheDataBuildVersion)
{
    Held<Shader> shader(MakeShader("Shader \"Written/Name\" { SubShader { Pass { } } }"));
    shader->SetName("ObjectName");
    Held<BuildSettings> settings;
    // The slot holds a plain pointer, so it must be cleared at the end of the test before settings
    // is destroyed.
    GetManagerContext().m_Managers[ManagerContext::kBuildSettings] = settings.get();
    // The versions lie on both sides of the boundary, and 2.1a1 itself already counts as newer
    // data.
    const struct
    {
        const char* version;
        const char* name;
    } cases[] = {{"2.0.2f1", "ObjectName"}, {"2.1a1", "Written/Name"}, {"2.6.1f3", "Written/Name"}, {"1.6", "ObjectName"}};
    for (const auto& c : cases)
    {
        // Only the version changes between cases, so GetName has to consult it on each call.
        // GetScriptClassName gives the name in the text whatever the version.
        settings->m_Version = c.version;
        EXPECT_EQ(c.name, shader->GetName()) << c.version;
        EXPECT_EQ("Written/Name", shader->GetScriptClassName()) << c.version;
    }
    GetManagerContext().m_Managers[ManagerContext::kBuildSettings] = nullptr;
}

TEST(ScriptMapper, StoredMapsCarryTheirMetaFlag)
{
    Held<ScriptMapper> mapper;
    TypeTree tree;
    GenerateTypeTree(*mapper, &tree);
    std::vector<std::string> maps;
    for (const TypeTree& child : tree.m_Children)
    {
        // The mask isolates the one flag, so other meta flags on the child don't matter.
        EXPECT_EQ(0x20000, child.m_MetaFlags & 0x20000) << child.m_Name;
        maps.push_back(child.m_Name + ":" + child.m_TypeName);
    }
    // The comparison is ordered, so reordering the maps fails here just as renaming or retyping
    // one does.
    EXPECT_EQ(maps, (std::vector<std::string>{"m_Shaders:NameToObjectMap", "m_TextScripts:NameToObjectMap",
                                              "m_ShaderIncludes:NameToObjectMap"}));
}
