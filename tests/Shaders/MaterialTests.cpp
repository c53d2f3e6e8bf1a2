// Materials without a device: the runtime sheet built from shader and saved values, the setters'
// saved and runtime halves, the render queue, instantiation per owner, property blocks and the stored
// form.

#include "External/glazewerk/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Utilities/MemoryCacherRead.h"
#include "tests/Shaders/ShaderTestSupport.h"
#include "tests/Utilities/LogCapture.h"

namespace
{
// Material getters and setters take the name object; the property block tests take its index,
// which is the number stored in a record.
Glazewerk::FastPropertyName Name(const char* text)
{
    return Glazewerk::FastPropertyName(text);
}

// Declares _Color, _Shine and _MainTex. The tests tell a default from a saved value by the numbers
// here: 0.5 for _Shine and 0.25 for the blue of _Color.
const char* const kShaderText = R"(Shader "Test/Props" {
  Properties { _Color ("Main", Color) = (1,0.5,0.25,1) _Shine ("Shine", Float) = 0.5
               _MainTex ("Base", 2D) = "white" {} }
  SubShader { Pass { Lighting Off Color [_Color] SetTexture [_MainTex] { combine texture * primary } } } })";

bool IsDirty(const Object& object)
{
    return (object.GetObjectFlags() & kObjectDirtyMark) != 0;
}

} // namespace

TEST(Material, BuildsItsSheetFromShaderDefaultsAndSavedValues)
{
    Held<Shader> shader(MakeShader(kShaderText));
    Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*shader, 0));
    EXPECT_EQ("Test/Props", material->GetName());
    // Nothing has been set yet, so both values come from the shader's Properties block.
    EXPECT_FLOAT_EQ(0.5f, material->GetFloat(Name("_Shine")));
    EXPECT_FLOAT_EQ(0.25f, material->GetColor(Name("_Color")).b);
    // A saved value reaches the runtime sheet and survives a rebuild; the material is marked dirty.
    material->SetFloat(Name("_Shine"), 0.75f);
    EXPECT_TRUE(IsDirty(*material));
    // The rebuild starts from the shader's 0.5 and puts the saved 0.75 over it. If the setter had
    // written to the runtime sheet alone, 0.5 would be back.
    material->BuildProperties();
    EXPECT_FLOAT_EQ(0.75f, material->GetFloat(Name("_Shine")));
    // The rebuild must not count the material as a user a second time.
    EXPECT_EQ(1, shader->GetMaterialUserCount());
}

TEST(Material, ValuesOfUndeclaredNamesLiveOnlyUntilTheNextBuild)
{
    Held<Shader> shader(MakeShader(kShaderText));
    Held<Krelo::Material> material(static_cast<Krelo::Material*>(Object::Produce(ClassID(Material))));
    material->SetShader(shader.get());
    Held<Krelo::Material> clean(Krelo::Material::CreateMaterial(*shader, 0));
    // Checked before the setters run, so the same check after them shows that they left the mark
    // alone.
    EXPECT_FALSE(IsDirty(*clean));
    // The shader does not declare these names, so the values go into the runtime sheet and not
    // into the saved properties: they can be read back, but nothing needs saving.
    clean->SetFloat(Name("_Other"), 3.0f);
    clean->SetColor(Name("_OtherColor"), ColorRGBAf(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(3.0f, clean->GetFloat(Name("_Other")));
    EXPECT_FALSE(IsDirty(*clean));
    clean->BuildProperties();
    // After the rebuild the names are unknown again and read as zero.
    EXPECT_FLOAT_EQ(0.0f, clean->GetFloat(Name("_Other")));
    EXPECT_FLOAT_EQ(0.0f, clean->GetColor(Name("_OtherColor")).a);
    // Missing names: identity matrix, (1, 1) scale and (0, 0) offset without building a sheet.
    Held<Krelo::Material> unbuilt(static_cast<Krelo::Material*>(Object::Produce(ClassID(Material))));
    EXPECT_EQ(Vector2f(1, 1), unbuilt->GetTextureScale(Name("_Nothing")));
    EXPECT_EQ(Vector2f(0, 0), unbuilt->GetTextureOffset(Name("_Nothing")));
    EXPECT_FALSE(unbuilt->HasRuntimeProperties());
    Matrix4x4f identity;
    identity.SetIdentity();
    // An unknown name still yields a valid reference, to a matrix equal to identity.
    const Matrix4x4f& m = clean->GetMatrix(Name("_NoMatrix"));
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(identity.m_Data[i], m.m_Data[i]);
}

TEST(Material, WithoutShaderUsesTheDefaultShader)
{
    Held<Krelo::Material> material(static_cast<Krelo::Material*>(Object::Produce(ClassID(Material))));
    // The default shader stands in when none is set, and the pass count of 2 is that shader's.
    EXPECT_EQ(Shader::GetDefault(), material->GetShader());
    EXPECT_EQ(2, material->GetPassCount());
    EXPECT_FALSE(material->GetRequiresRenderToTexture());
    // The third argument comes back when the shader has no such tag.
    EXPECT_EQ("fallback", material->GetTag("Queue", false, "fallback"));
    EXPECT_TRUE(material->SetPass(0));
    Krelo::Material* current = nullptr;
    Shader* currentShader = nullptr;
    // Starting at -1 makes the zeros below prove that GetCurrentState wrote both numbers.
    int subshader = -1, pass = -1;
    Krelo::Material::GetCurrentState(current, currentShader, subshader, pass);
    EXPECT_EQ(material.get(), current);
    EXPECT_EQ(Shader::GetDefault(), currentShader);
    EXPECT_EQ(0, subshader);
    EXPECT_EQ(0, pass);
}

TEST(Material, RenderQueueFollowsTheShaderUnlessSetExplicitly)
{
    Held<Shader> plain(MakeShader(kShaderText));
    Held<Shader> transparent(MakeShader(
        R"(Shader "Test/Queue" { SubShader { Tags { "Queue" = "Transparent" } Pass { } } })"));
    Held<Krelo::Material> follows(Krelo::Material::CreateMaterial(*plain, 0));
    // A shader without a Queue tag gives 2000, Transparent gives 3000, and the material takes over
    // the new number when its shader changes.
    EXPECT_EQ(2000, follows->GetRenderQueue());
    follows->SetShader(transparent.get());
    EXPECT_EQ(3000, follows->GetRenderQueue());

    Held<Krelo::Material> fixed(Krelo::Material::CreateMaterial(*plain, 0));
    fixed->SetRenderQueue(3100);
    // The steps add up on one material. The shader change comes last, since from then on the
    // shader's own queue is 3000 and a lost explicit value would show.
    for (int step = 0; step < 3; ++step)
    {
        if (step == 0)
            fixed->BuildProperties();
        else if (step == 1)
            fixed->AwakeFromLoad(kDidLoadFromDisk);
        else
            fixed->SetShader(transparent.get());
        EXPECT_EQ(3100, fixed->GetRenderQueue()) << step;
    }
}

TEST(Material, InstantiatedPerOwner)
{
    Held<Shader> shader(MakeShader(kShaderText));
    Held<Krelo::Material> shared(Krelo::Material::CreateMaterial(*shader, 0));
    shared->SetName("Shared");
    Matrix4x4f m;
    m.SetIdentity();
    // The 7 sits where identity has 0, so a matrix missing from the copy would be noticed.
    m.Get(0, 3) = 7.0f;
    shared->SetMatrix(Name("_RuntimeOnly"), m);
    Held<Krelo::GameObject> a, b;
    LogRecorder log;
    // shared belongs to no owner, so the first request makes a copy for a. Asking again for the
    // same owner returns that copy and makes no new one.
    Krelo::Material* first = Krelo::Material::GetInstantiatedMaterial(shared.get(), *a);
    Held<Krelo::Material> firstHeld(first);
    EXPECT_EQ("Shared (Instance)", first->GetName());
    EXPECT_EQ(a->GetInstanceID(), first->GetOwner());
    EXPECT_EQ(first, Krelo::Material::GetInstantiatedMaterial(first, *a));
    // The runtime-only matrix is in the copied sheet, not rebuilt away.
    EXPECT_FLOAT_EQ(7.0f, first->GetMatrix(Name("_RuntimeOnly")).Get(0, 3));
    // first belongs to a, so b gets a copy of the copy, and the suffix is added a second time.
    Held<Krelo::Material> second(Krelo::Material::GetInstantiatedMaterial(first, *b));
    EXPECT_EQ("Shared (Instance) (Instance)", second->GetName());
    // shared, first and second each count as a user of the shader.
    EXPECT_EQ(3, shader->GetMaterialUserCount());
    EXPECT_TRUE(log.Messages().empty()); // the world plays

    // Outside play the copy is made all the same, with the error.
    SetIsWorldPlaying(false);
    Held<Krelo::Material> edit(Krelo::Material::GetInstantiatedMaterial(shared.get(), *b));
    SetIsWorldPlaying(true);
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_NE(std::string::npos, log.Messages()[0].message.find("during edit mode"));
}

TEST(Material, StoredFormRoundTripsAndReloads)
{
    Held<Shader> shader(MakeShader(kShaderText));
    Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*shader, 0));
    material->SetName("Stored");
    material->SetColor(Name("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    material->SetTextureScale(Name("_MainTex"), Vector2f(2, 3));
    std::vector<UInt8> bytes = WriteStreamed(*material);
    Held<Krelo::Material> back(static_cast<Krelo::Material*>(Object::Produce(ClassID(Material))));
    // Reading fills in the stored members; AwakeFromLoad follows, as it does for an object loaded
    // from disk, before values are asked for.
    ReadStreamed(bytes, *back);
    back->AwakeFromLoad(kDidLoadFromDisk);
    // Equal bytes show that loading and building the sheet add nothing to the stored form, such as
    // the default of _Shine, which was never set here.
    EXPECT_EQ(bytes, WriteStreamed(*back));
    EXPECT_EQ("Stored", back->GetName());
    // The stored reference leads back to the live shader, not to a second one.
    EXPECT_EQ(shader.get(), back->GetShaderReference());
    EXPECT_FLOAT_EQ(0.3f, back->GetColor(Name("_Color")).b);
    EXPECT_EQ(Vector2f(2, 3), back->GetTextureScale(Name("_MainTex")));
}

TEST(MaterialPropertyBlock, RecordsPackIntoTheFixedBuffer)
{
    Matrix4x4f m;
    m.SetIdentity();
    const float v[4] = {1, 2, 3, 4};
    MaterialPropertyBlock block;
    SInt32 name = Name("_BlockValue").index;
    EXPECT_TRUE(block.AddFloat(name, 1.0f));
    EXPECT_TRUE(block.AddVector(name, v));
    EXPECT_TRUE(block.AddMatrix(name, m));
    // A record has an 8-byte header of name and type, then its value: 12 bytes for a float, 24 for
    // a vector and 72 for a matrix make 108.
    EXPECT_EQ(108, block.GetUsedLength());
    EXPECT_FALSE(block.AddMatrix(name, m)); // 180 > 144
    EXPECT_EQ(108, block.GetUsedLength());
    // The refused matrix left the length alone, so a smaller record still fits: 108 + 24 = 132.
    EXPECT_TRUE(block.AddVector(name, v));
    EXPECT_EQ(132, block.GetUsedLength());
    block.Clear();
    // Twelve floats of 12 bytes fill the 144 bytes exactly; the thirteenth has no room.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(block.AddFloat(name, float(i)));
    EXPECT_FALSE(block.AddFloat(name, 12.0f));
    // A record whose size is not its type's is refused.
    MaterialPropertyBase header = {name, MaterialPropertyBase::kVector};
    block.Clear();
    // 12 is the size of a float record, while a vector needs 24.
    EXPECT_FALSE(block.InternalAddProperty(&header, 12));
    // Type 3 is not a known type, so it is refused even with a size that would suit a float.
    header.type = 3;
    EXPECT_FALSE(block.InternalAddProperty(&header, 12));
    EXPECT_EQ(0, block.GetUsedLength());
}

TEST(MaterialPropertyBlock, AppliesInOrderAndStopsAtADamagedRecord)
{
    Held<Shader> shader(MakeShader(kShaderText));
    Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*shader, 0));
    SInt32 shine = Name("_Shine").index, color = Name("_Color").index;
    const float blue[4] = {0, 0, 1, 1};
    struct Case
    {
        const char* name;
        // As -1 means no damage, the case with a negative type uses -7.
        int damagedType;   // type written over the second record, -1 none
        int usedLength;    // -1: as added
        float shine;
        float blueChannel;
    } cases[] = {
        {"both apply, the later float wins", -1, -1, 0.9f, 1.0f},
        {"type 3 stops the walk", 3, -1, 0.1f, 0.25f},
        {"a negative type stops the walk", -7, -1, 0.1f, 0.25f},
        {"a record cut by the used length is not read", -1, 12 + 20, 0.1f, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Brings the sheet back to 0.5 and 0.25. Without it the 0.9 and 1.0 of the first case
        // would still be there in the next ones.
        material->BuildProperties();
        MaterialPropertyBlock block;
        // The records start at bytes 0, 12 and 36. The last one sets _Shine again, so 0.9 shows
        // that the walk reached the end and 0.1 that it stopped after the first record.
        block.AddFloat(shine, 0.1f);
        block.AddVector(color, blue);
        block.AddFloat(shine, 0.9f);
        if (c.damagedType != -1)
        {
            SInt32 type = c.damagedType;
            // The second record starts at 12 and its type follows the 4-byte name, so the damage
            // goes to byte 16.
            std::memcpy(block.GetBuffer() + 12 + 4, &type, 4);
        }
        if (c.usedLength >= 0)
            block.SetUsedLength(c.usedLength);
        block.ApplyToMaterial(material.get());
        EXPECT_FLOAT_EQ(c.shine, material->GetFloat(Name("_Shine")));
        EXPECT_FLOAT_EQ(c.blueChannel, material->GetColor(Name("_Color")).b);
    }
    // Only the runtime sheet changed: a rebuild brings the saved values back, nothing marked dirty.
    material->BuildProperties();
    // _Shine was never saved on this material, so the shader's default returns.
    EXPECT_FLOAT_EQ(0.5f, material->GetFloat(Name("_Shine")));
}

// Tolerant data of an older Material (version 2) keep no saved properties: the shader's defaults apply.
TEST(Material, VersionTwoToleratedDataKeepsTheShaderDefaults)
{
    Held<Shader> shader(MakeShader(kShaderText));
    Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*shader, 0));
    material->SetColor(Name("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    std::vector<UInt8> bytes = WriteStreamed(*material);
    // Both runs read the same bytes and differ in the version of the stored tree alone. Version 3
    // is the control: it shows that the saved colour can be read this way.
    for (int version : {3, 2})
    {
        SCOPED_TRACE(version);
        TypeTree stored;
        GenerateTypeTree(*material, &stored);
        stored.m_Version = version;
        Held<Krelo::Material> back(static_cast<Krelo::Material*>(Object::Produce(ClassID(Material))));
        MemoryCacherRead cache(bytes.data(), int(bytes.size()));
        SafeBinaryRead reader;
        // The reader gets the stored tree first, then its cached reader gets the bytes. The
        // transfer has to run between InitRead and End.
        reader.Init(stored, 0, int(bytes.size()), nullptr, 0);
        reader.GetCachedReader().InitRead(cache, 0, int(bytes.size()));
        back->VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
        back->AwakeFromLoad(kDidLoadFromDisk);
        // The shader reference survives in both versions; the saved colour's blue of 0.3 gives way
        // to the default 0.25 in version 2.
        EXPECT_EQ(shader.get(), back->GetShaderReference());
        EXPECT_FLOAT_EQ(version == 3 ? 0.3f : 0.25f, back->GetColor(Name("_Color")).b);
    }
}
