// Property names, sheets, the global sheet and declared-property sheets, and the look-ups a parsed
// shader makes through them.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/PropertyInfoSheet.h"
#include "External/glazewerk/Library/ScaleOffsetShaderParams.h"
#include "External/glazewerk/Library/TextureHooks.h"
#include "GlazewerkTestUtility.h"

using namespace Glazewerk;

namespace
{
// Making a name interns it, so even a look-up of a missing property can add an entry to the name
// table.
FastPropertyName N(const char* name)
{
    return FastPropertyName(name);
}
} // namespace

TEST(FastPropertyName, InterningIsCaseSensitiveAndStable)
{
    FastPropertyName a("_Color"), b("_Color"), c("_color");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_STREQ(a.GetName(), "_Color");
    EXPECT_STREQ(c.GetName(), "_color");
    int before = GetFastPropertyNameCount();
    FastPropertyName d("_NeverSeenBeforeName");
    // Indices are handed out without gaps, so a new name gets the count from before it was added.
    EXPECT_EQ(d.index, before);
    EXPECT_STREQ(FastPropertyName().GetName(), "<noninit>");
    FastPropertyName stale;
    // An index far past the table must give the placeholder text instead of reading beyond the
    // end.
    stale.index = 1 << 30;
    EXPECT_STREQ(stale.GetName(), "<noninit>");
}

// A name given by length is the same name as its C-string form; the text past the length, or past
// a NUL inside it, is not part of it.
// Texts by index: every interned name gives back its own text, an index past the table none.
TEST(FastPropertyName, EveryIndexGivesItsText)
{
    std::vector<FastPropertyName> names;
    for (int i = 0; i < 300; ++i)
        names.push_back(N(("_Indexed" + std::to_string(i)).c_str()));
    // Read back only after all 300 are in, so that a text lost or moved while the table grew would
    // show.
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(names[size_t(i)].GetName(), "_Indexed" + std::to_string(i));
    FastPropertyName past;
    // The count is the first index not in use, the value an off-by-one check would let through.
    past.index = GetFastPropertyNameCount();
    EXPECT_STREQ(past.GetName(), "<noninit>");
}

// The index keeps finding every name as it grows, the empty name included.
TEST(FastPropertyName, NamesAreFoundAgainAfterTheTableGrows)
{
    std::vector<int> indices;
    for (int i = 0; i < 1000; ++i)
        indices.push_back(N(("_Grown" + std::to_string(i)).c_str()).index);
    indices.push_back(N("").index);
    // Taken once every name is in; the look-ups below must find the old entries and leave this
    // count unchanged.
    int count = GetFastPropertyNameCount();
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(N(("_Grown" + std::to_string(i)).c_str()).index, indices[size_t(i)]) << i;
    EXPECT_EQ(N("").index, indices.back());
    EXPECT_STREQ(N("").GetName(), "");
    EXPECT_EQ(GetFastPropertyNameCount(), count);
}

TEST(FastPropertyName, NamesByLengthMatchTheirCStringForm)
{
    const char text[] = "_ByLengthNameTail";
    FastPropertyName byLength;
    // The first 12 characters are "_ByLengthNam"; the "Tail" that follows in the same buffer must
    // not be read as part of the name.
    byLength.Init(text, 12);
    EXPECT_EQ(byLength, FastPropertyName("_ByLengthNam"));
    EXPECT_STREQ(byLength.GetName(), "_ByLengthNam");
    FastPropertyName withNul;
    // Nine bytes are given, but the NUL after the fourth ends the name at "_Nul".
    withNul.Init("_Nul\0Tail", 9);
    EXPECT_EQ(withNul, FastPropertyName("_Nul"));
    FastPropertyName prefix;
    prefix.Init(text, 9);
    EXPECT_NE(prefix, byLength);
    EXPECT_STREQ(prefix.GetName(), "_ByLength");
    int count = GetFastPropertyNameCount();
    FastPropertyName again;
    // The "!" is the 13th character and lies outside the length, so this is the name already
    // interned and the count stays as it was.
    again.Init("_ByLengthNam!", 12);
    EXPECT_EQ(again, byLength);
    EXPECT_EQ(GetFastPropertyNameCount(), count);
}

// Names are read in blocks by their length: at every length, with a NUL anywhere or none, a name
// given by length is the same name as its part before the NUL.
TEST(FastPropertyName, NamesOfEveryLengthMatchTheirCStringForm)
{
    const std::string letters = "_abcdefghijklmnopqrstuvwxyz";
    // The lengths lie at and on both sides of 4, 8 and 16, where reading in blocks would go wrong
    // first.
    for (size_t length : {1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 24u})
    {
        std::string text = "_L" + std::to_string(length) + letters;
        // This only shortens: the shortest text built above has 30 characters and the longest
        // length asked for is 24.
        text.resize(length);
        FastPropertyName whole;
        whole.Init(text.data(), length);
        EXPECT_EQ(whole, FastPropertyName(text.c_str())) << text;
        EXPECT_EQ(whole.GetName(), text);
        for (size_t nul : {size_t(0), size_t(1), length / 2, length - 1})
        {
            // Length 1 has no position 1 to cut at.
            if (nul >= length)
                continue;
            std::string cut = text;
            // For length 8 the text is "_L8_abcd"; cut at 4 it has to equal "_L8_", whatever
            // follows the NUL. Cut at 0 it is the empty name.
            cut[nul] = '\0';
            FastPropertyName name;
            name.Init(cut.data(), length);
            EXPECT_EQ(name, FastPropertyName(cut.c_str())) << text << " cut at " << nul;
            EXPECT_EQ(name.GetName(), text.substr(0, nul));
        }
    }
}

TEST(FastPropertyName, CommonNamesAreInterned)
{
    EXPECT_STREQ(kCommonMatrixProps[kSpotlightProjectionMatrixB0].GetName(), "_SpotlightProjectionMatrixB0");
    // The rows of a common matrix have slots among the common colors; slot 13 is row 1 of this
    // one.
    EXPECT_STREQ(kCommonColorProps[13].GetName(), "_SpotlightProjectionMatrix0_1");
    EXPECT_STREQ(kCommonColorProps[kMultiplyFog].GetName(), "_MultiplyFog");
    EXPECT_STREQ(kCommonColorProps[kObjectSpaceCameraPos].GetName(), "_ObjectSpaceCameraPos");
}

TEST(PropertySheet, ScalarsVectorsAndMissingValues)
{
    PropertySheet sheet;
    // Get returns zero for a missing value, while Find returns null, so only Find tells a missing
    // value from a stored zero. The read must not create the property either.
    EXPECT_EQ(sheet.GetFloat(N("_F")), 0.0f);
    EXPECT_EQ(sheet.FindFloat(N("_F")), nullptr);
    sheet.SetFloat(N("_F"), 2.5f);
    sheet.SetFloat(N("_F"), 3.5f);
    ASSERT_NE(sheet.FindFloat(N("_F")), nullptr);
    EXPECT_EQ(*sheet.FindFloat(N("_F")), 3.5f);

    // Setting one component of a vector that does not exist creates it with the others zero: index
    // 2 gives (0, 0, 5, 0).
    sheet.SetVectorIndexed(N("_V"), 2, 5.0f);
    EXPECT_EQ(sheet.GetVector(N("_V")), Vector4f(0, 0, 5, 0));
    sheet.SetVectorIndexed(N("_V"), 7, 9.0f); // out of range: nothing
    EXPECT_EQ(sheet.GetVector(N("_V")), Vector4f(0, 0, 5, 0));
    EXPECT_EQ(sheet.GetVector(N("_Missing")), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(sheet.FindColor(N("_Missing")), nullptr);
    // Vectors and colors share their storage: a value set as a vector is found again as a color.
    sheet.SetVector(N("_C"), 0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_NE(sheet.FindColor(N("_C")), nullptr);
    EXPECT_EQ(sheet.FindColor(N("_C"))->b, 0.3f);
    EXPECT_TRUE(sheet.HasProperty(N("_C")));
    EXPECT_TRUE(sheet.HasProperty(N("_F")));
    EXPECT_FALSE(sheet.HasProperty(N("_Missing")));
}

TEST(PropertySheet, MatrixAlsoSetsItsRows)
{
    PropertySheet sheet;
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    sheet.SetMatrix(N("_M"), m);
    ASSERT_NE(sheet.FindMatrix(N("_M")), nullptr);
    EXPECT_EQ((*sheet.FindMatrix(N("_M")))[7], 7.0f);
    // Elements are stored column by column, so row 0 takes elements 0, 4, 8 and 12. Each row is
    // also a vector named after the matrix with "_0" to "_3" added.
    EXPECT_EQ(sheet.GetVector(N("_M_0")), Vector4f(0, 4, 8, 12));
    EXPECT_EQ(sheet.GetVector(N("_M_3")), Vector4f(3, 7, 11, 15));
    m[0] = 100;
    // Setting the matrix again has to refresh the row vectors too, or readers of a row would keep
    // the old value.
    sheet.SetMatrix(N("_M"), m);
    EXPECT_EQ(sheet.GetVector(N("_M_0")).x, 100.0f);
    EXPECT_EQ(sheet.FindMatrix(N("_Other")), nullptr);
}

TEST(PropertySheet, RectangleTexturesLinkTheirTexelSize)
{
    FakeTextures textures;
    textures.Add(10, kTexDimRect, 100, 50);
    textures.Add(12, kTexDim2D, 64, 64);
    PropertySheet sheet;
    sheet.SetTexture(N("_R"), 10);
    const PropertySheet::TexEnvProperty* property = sheet.FindTexEnvProperty(N("_R"));
    ASSERT_NE(property, nullptr);
    ASSERT_NE(property->texelSize, nullptr);
    // The vector holds 1/100, 1/50, 100 and 50: the texel size, then the width and height in
    // texels.
    EXPECT_EQ(sheet.GetVector(N("_R_TexelSize")), Vector4f(0.01f, 0.02f, 100, 50));
    EXPECT_EQ(property->texEnv->GetTextureInstanceID(), 10);
    EXPECT_EQ(property->texEnv->GetUsedDimension(), kTexDimRect);
    EXPECT_TRUE(property->texEnv->IsInTextureList());

    // A 2D texture drops the link to the texel-size vector, but the vector itself stays in the
    // sheet with the values of the rectangle texture.
    sheet.SetTexture(N("_R"), 12);
    EXPECT_EQ(sheet.FindTexEnvProperty(N("_R"))->texelSize, nullptr);
    EXPECT_EQ(sheet.GetVector(N("_R_TexelSize")), Vector4f(0.01f, 0.02f, 100, 50));

    // ID 0 unbinds: the environment object stays in the sheet, with no dimension, and leaves the
    // texture's list.
    sheet.SetTexture(N("_R"), 0);
    EXPECT_EQ(sheet.GetTexEnv(N("_R"))->GetTextureInstanceID(), 0);
    EXPECT_EQ(sheet.GetTexEnv(N("_R"))->GetUsedDimension(), kTexDimNone);
    EXPECT_FALSE(sheet.GetTexEnv(N("_R"))->IsInTextureList());
}

TEST(PropertySheet, DimensionMismatchIsReportedAndStaysBound)
{
    FakeTextures textures;
    textures.Add(20, kTexDimCube, 32, 32);
    struct Case
    {
        int declared;
        bool reported;
    };
    // The texture is a cube map. Declared as 2D it is reported; a property declared for any
    // dimension, or for cube maps, takes it silently.
    const Case cases[] = {{kTexDim2D, true}, {kTexDimAny, false}, {kTexDimCube, false}};
    for (const Case& c : cases)
    {
        // A recorder for each case keeps the report of the first from being found in the later
        // ones.
        LogCapture log;
        PropertySheet sheet;
        TexEnvProperty declaration;
        declaration.declaredDimension = c.declared;
        declaration.usedDimension = c.declared;
        // The sheet takes over this environment; the test does not delete it.
        sheet.SetTexEnv(N("_Cube"), new TexEnv(declaration));
        sheet.SetTexture(N("_Cube"), 20);
        EXPECT_EQ(sheet.GetTexEnv(N("_Cube"))->GetTextureInstanceID(), 20);
        EXPECT_EQ(log.Contains("Error assigning cubemap texture to 2D texture property '_Cube': Dimensions must match"),
                  c.reported)
            << c.declared;
    }
}

TEST(PropertySheet, PlacementAppliesOnlyWithATexture)
{
    FakeTextures textures;
    textures.Add(30, kTexDim2D, 8, 8);
    PropertySheet sheet;
    sheet.SetTextureWithPlacement(N("_P"), 30, 2, 3, 0.5f, 0.25f);
    const float* so = sheet.GetTexEnv(N("_P"))->GetScaleOffset();
    // Components 0 and 1 are the scale, 2 and 3 the offset.
    EXPECT_EQ(so[0], 2);
    EXPECT_EQ(so[1], 3);
    EXPECT_EQ(so[2], 0.5f);
    EXPECT_EQ(so[3], 0.25f);
    // With texture 0 the placement is ignored, so the scale stays 1, although the property now has
    // an environment.
    sheet.SetTextureWithPlacement(N("_Q"), 0, 2, 3, 0.5f, 0.25f);
    EXPECT_EQ(sheet.GetTexEnv(N("_Q"))->GetScaleOffset()[0], 1);
    sheet.SetTextureScaleAndOffsetIndexed(N("_Q"), 3, 0.75f);
    EXPECT_EQ(sheet.GetTexEnv(N("_Q"))->GetScaleOffset()[3], 0.75f);
    // Component 3 is the y offset, which sits in row 1, column 3 of the texture matrix.
    EXPECT_EQ(sheet.GetTexEnv(N("_Q"))->GetMatrix().Get(1, 3), 0.75f);
}

TEST(PropertySheet, CopyAndAddSheetCopyEnvironmentsAndLinks)
{
    FakeTextures textures;
    textures.Add(40, kTexDimRect, 10, 20);
    PropertySheet source;
    source.SetFloat(N("_A"), 1);
    source.SetVector(N("_B"), 1, 2, 3, 4);
    source.SetTexture(N("_T"), 40);
    source.SetTextureScale(N("_T"), 2, 2);

    PropertySheet copy(source);
    ASSERT_NE(copy.GetTexEnv(N("_T")), nullptr);
    EXPECT_NE(copy.GetTexEnv(N("_T")), source.GetTexEnv(N("_T")));
    // Two environments that shared an identity could be taken for one another by whatever caches
    // their state.
    EXPECT_NE(copy.GetTexEnv(N("_T"))->GetCacheIdentity(), source.GetTexEnv(N("_T"))->GetCacheIdentity());
    EXPECT_EQ(copy.GetTexEnv(N("_T"))->GetScaleOffset()[0], 2);
    EXPECT_TRUE(copy.GetTexEnv(N("_T"))->IsInTextureList());
    ASSERT_NE(copy.FindTexEnvProperty(N("_T"))->texelSize, nullptr);
    // The link has to point at the copy's own vector; one into the source would dangle once the
    // source is gone.
    EXPECT_EQ(copy.FindTexEnvProperty(N("_T"))->texelSize, copy.FindVector(N("_T_TexelSize")));
    // The source's environment and the copy's are both in the list of texture 40.
    EXPECT_EQ(textures.ListSize(40), 2u);

    PropertySheet kept;
    kept.SetFloat(N("_A"), 5);
    kept.SetTextureScale(N("_T"), 7, 7);
    // Without overriding, only missing values are added: _A stays 5 and _T keeps its scale of 7,
    // while _B, which the sheet lacks, comes over.
    kept.AddSheet(source, false);
    EXPECT_EQ(kept.GetFloat(N("_A")), 5);
    EXPECT_EQ(kept.GetVector(N("_B")), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(kept.GetTexEnv(N("_T"))->GetScaleOffset()[0], 7);
    // Overriding replaces _A and the whole environment of _T. This sheet now binds texture 40 as
    // well, which makes the third entry in its list.
    kept.AddSheet(source, true);
    EXPECT_EQ(kept.GetFloat(N("_A")), 1);
    EXPECT_EQ(kept.GetTexEnv(N("_T"))->GetScaleOffset()[0], 2);
    EXPECT_NE(kept.FindTexEnvProperty(N("_T"))->texelSize, nullptr);
    EXPECT_EQ(textures.ListSize(40), 3u);
}

TEST(PropertySheet, LerpReadsMissingValuesOfBAsZero)
{
    PropertySheet a, b;
    a.SetFloat(N("_X"), 2);
    a.SetFloat(N("_OnlyA"), 4);
    a.SetVector(N("_V"), 0, 0, 0, 0);
    b.SetFloat(N("_X"), 6);
    b.SetFloat(N("_OnlyB"), 1);
    b.SetVector(N("_V"), 4, 8, 12, 16);
    struct Case
    {
        float t, x, onlyA, vy;
    };
    // At t = 0.5, _X goes halfway from 2 to 6 and gives 4, _OnlyA goes from 4 towards 0 and gives
    // 2, and the vector's y goes from 0 to 8 and gives 4.
    const Case cases[] = {{0, 2, 4, 0}, {1, 6, 0, 8}, {0.5f, 4, 2, 4}};
    for (const Case& c : cases)
    {
        PropertySheet out;
        out.LerpProperties(a, b, c.t);
        EXPECT_FLOAT_EQ(out.GetFloat(N("_X")), c.x) << c.t;
        EXPECT_FLOAT_EQ(out.GetFloat(N("_OnlyA")), c.onlyA) << c.t;
        EXPECT_FLOAT_EQ(out.GetVector(N("_V")).y, c.vy) << c.t;
        // The result has the properties of the first sheet; one found only in the second is not
        // created, even at t = 1.
        EXPECT_FALSE(out.HasProperty(N("_OnlyB")));
    }
}

TEST(GlobalPropertySheet, CommonSlots)
{
    GlobalPropertySheet sheet;
    sheet.SetVector(kCommonColorProps[kSceneAmbient], 0.5f, 0.5f, 0.5f, 1);
    // The vector was set before its slot was added, and adding the slot must keep that value.
    sheet.AddCommonColor(kSceneAmbient);
    sheet.AddCommonColor(kAddFog);
    EXPECT_EQ(sheet.GetVector(kCommonColorProps[kSceneAmbient]), Vector4f(0.5f, 0.5f, 0.5f, 1));
    // A slot whose value was never set starts as (1, 0, 0, 0).
    EXPECT_EQ(sheet.GetVector(kCommonColorProps[kAddFog]), Vector4f(1, 0, 0, 0));
    // The three-component form fills in 1 as the fourth component.
    sheet.SetCommonColor(kAddFog, Vector3f(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(sheet.GetVector(kCommonColorProps[kAddFog]), Vector4f(0.25f, 0.5f, 0.75f, 1));

    // Adding a common matrix also adds the slots of its four rows, here the common colors 4 to 7.
    sheet.AddCommonMatrix(kWorld2Object);
    EXPECT_TRUE(sheet.HasCommonColor(CommonColorProperty(4)));
    EXPECT_TRUE(sheet.HasCommonColor(CommonColorProperty(7)));
    EXPECT_FALSE(sheet.HasCommonColor(CommonColorProperty(0)));
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    sheet.SetCommonMatrix(kWorld2Object, m);
    // Slot 5 is row 1, made of elements 1, 5, 9 and 13, which hold their index plus one.
    EXPECT_EQ(sheet.GetVector(kCommonColorProps[5]), Vector4f(2, 6, 10, 14));
    EXPECT_EQ((*sheet.FindMatrix(kCommonMatrixProps[kWorld2Object]))[15], 16.0f);

    // A slot this sheet never added is refused rather than written through a null slot.
    LogCapture log;
    sheet.SetCommonColor(kLightColor0, 1, 1, 1, 1);
    EXPECT_FALSE(sheet.HasProperty(kCommonColorProps[kLightColor0]));
    sheet.SetCommonMatrix(kObject2Light0, m);
    EXPECT_FALSE(sheet.HasProperty(kCommonMatrixProps[kObject2Light0]));
}

// Copying and taking merges alike: new records appended in order, a differing type reported and
// the first declaration kept; taking leaves the other sheet empty and moves its texture records.
TEST(PropertyInfoSheet, MergeReportsTypeMismatchesAndKeepsTheFirst)
{
    struct Case
    {
        int otherType;
        bool mismatch;
    };
    // The first sheet declares _X as a color. A vector counts as the same type, a float does not.
    const Case cases[] = {{kPropFloat, true}, {kPropVector, false}, {kPropColor, false}};
    for (bool take : {false, true})
    {
        for (const Case& c : cases)
        {
            PropertyInfoSheet mine, other;
            mine.AddColorProperty(N("_X"), "X", Vector4f(1, 1, 1, 1));
            if (c.otherType == kPropFloat)
                other.AddFloatProperty(N("_X"), "other", 3);
            else if (c.otherType == kPropVector)
                other.AddVectorProperty(N("_X"), "other", Vector4f(2, 2, 2, 2));
            else
                other.AddColorProperty(N("_X"), "other", Vector4f(3, 3, 3, 3));
            other.AddRangeProperty(N("_Y"), "Y", 0.5f, 0, 1);
            TexEnvProperty* texture = new TexEnvProperty();
            texture->defaultTextureName = N("white");
            other.AddTexEnvProperty(N("_T"), "T", texture);
            other.AddFloatProperty(N("_Y"), "again", 2);
            // The mismatch is printed to standard output, so the capture spans just the merge.
            StdoutCapture console;
            if (take)
                mine.TakeProperties(other);
            else
                mine.MergeProperties(&other);
            std::string out = console.Finish();
            EXPECT_EQ(out.find("Global type mismatch on _X\n") != std::string::npos, c.mismatch) << c.otherType << take;
            // The second _Y differs from the first merged one, which now counts as declared
            EXPECT_NE(out.find("Global type mismatch on _Y\n"), std::string::npos) << take;
            // _X was there already, _Y and _T are new, and the second _Y is dropped.
            ASSERT_EQ(mine.size(), 3u);
            EXPECT_EQ(mine[0].description, "X");
            EXPECT_EQ(mine[1].type, kPropRange);
            ASSERT_NE(mine[2].texture, nullptr);
            EXPECT_EQ(mine[2].texture->defaultTextureName, N("white"));
            // Taking moves the very texture record over; merging makes a copy, since the other
            // sheet still owns its own.
            EXPECT_EQ(mine[2].texture == texture, take);
            // Adding does not look for duplicates, so the other sheet held four records, _Y twice.
            EXPECT_EQ(other.size(), take ? 0u : 4u);
        }
    }
    PropertyInfoSheet sheet;
    sheet.MergeProperties(nullptr);
    // A sheet taken into itself must not be emptied or appended to while it is being read.
    sheet.TakeProperties(sheet);
    EXPECT_EQ(sheet.size(), 0u);
}

TEST(PropertyInfoSheet, MakeSheetKeepsTheLaterDuplicate)
{
    PropertyInfoSheet info;
    info.AddFloatProperty(N("_F"), "", 1);
    info.AddRangeProperty(N("_R"), "", 0.25f, 0, 1);
    info.AddColorProperty(N("_C"), "", Vector4f(1, 0, 0, 1));
    TexEnvProperty* first = new TexEnvProperty();
    first->usedDimension = first->declaredDimension = kTexDim2D;
    first->texGen = kTexGenSphereMap;
    info.AddTexEnvProperty(N("_T"), "", first);
    TexEnvProperty* second = new TexEnvProperty();
    second->usedDimension = second->declaredDimension = kTexDimCube;
    info.AddTexEnvProperty(N("_T"), "", second);
    info.AddFloatProperty(N("_F"), "", 2);

    // The records are applied in order, so for _F the 2 replaces the 1, and for _T the cube
    // environment replaces the 2D one.
    std::unique_ptr<PropertySheet> sheet(info.MakeSheet());
    EXPECT_EQ(sheet->GetFloat(N("_F")), 2);
    EXPECT_EQ(sheet->GetFloat(N("_R")), 0.25f);
    EXPECT_EQ(sheet->GetVector(N("_C")), Vector4f(1, 0, 0, 1));
    ASSERT_NE(sheet->GetTexEnv(N("_T")), nullptr);
    EXPECT_EQ(sheet->GetTexEnv(N("_T"))->GetUsedDimension(), kTexDimCube);
    EXPECT_EQ(sheet->FindTexEnvProperty(N("_T"))->texelSize, nullptr);

    // Record 3 is the first _T. Copying a record copies its texture declaration too, so that each
    // record can delete its own.
    PropertyInfo copy(info[3]);
    ASSERT_NE(copy.texture, nullptr);
    EXPECT_NE(copy.texture, info[3].texture);
    EXPECT_EQ(copy.texture->texGen, kTexGenSphereMap);
}

TEST(GlazewerkRuntime, InitCreatesTheSharedSheetOnce)
{
    InitGlazewerk();
    GlobalPropertySheet* sheet = GetGlobalProperties(kGlobalSheetShared);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetVector(N("_RGBAEncodeDot")), Vector4f(1, 255, 65025, 160581376));
    EXPECT_TRUE(sheet->HasCommonColor(kMultiplyFog));
    EXPECT_TRUE(sheet->HasCommonColor(CommonColorProperty(7)));
    EXPECT_FALSE(sheet->HasCommonColor(kLightColor0));
    EXPECT_TRUE(sheet->HasCommonMatrix(kObject2World));
    // A second call must keep the sheet, or pointers to it and the values set in it would be lost.
    InitGlazewerk();
    EXPECT_EQ(GetGlobalProperties(kGlobalSheetShared), sheet);
    // This is the largest signed 32-bit value, so no shader level lies above the limit until one
    // is set.
    EXPECT_EQ(g_GlobalMaximumShaderLOD, 2147483647);
}

TEST(GlazewerkRuntime, ParseErrorsAreDeduplicatedAndMarked)
{
    ClearParseErrors();
    SetParseErrorMarker();
    EXPECT_FALSE(HasParseErrorsSinceMarker());
    LogCapture log;
    AddParseError("same", 3, 0);
    AddParseError("same", 3, 0);
    AddParseError("same", 4, 0);
    EXPECT_TRUE(HasParseErrorsSinceMarker());
    EXPECT_EQ(GetParseErrors().size(), 2u);
    // Repeated errors are still logged, so all three calls show.
    EXPECT_EQ(log.Count("Glazewerk error: same"), 3);
    SetParseErrorMarker();
    EXPECT_FALSE(HasParseErrorsSinceMarker());
}

TEST(ScaleOffsetShaderParams, SetValueWritesMatchingEntries)
{
    ScaleOffsetShaderParams params;
    params.count = 3;
    // Two entries share parameter 2, so one call has to write both.
    const int indices[] = {2, 5, 2};
    for (int i = 0; i < 3; ++i)
    {
        params.entries[i].paramIndex = indices[i];
        for (int k = 0; k < 4; ++k)
            params.entries[i].value[k] = 0;
    }
    const float v[4] = {1, 2, 3, 4};
    // -1 matches no entry and must leave them all alone.
    params.SetValue(-1, v);
    EXPECT_EQ(params.entries[0].value[0], 0);
    // Entries 0 and 2 get the vector; entry 1, for parameter 5, stays zero.
    params.SetValue(2, v);
    EXPECT_EQ(params.entries[0].value[3], 4);
    EXPECT_EQ(params.entries[1].value[3], 0);
    EXPECT_EQ(params.entries[2].value[1], 2);
}

TEST(TexEnv, ScaleOffsetAndRotationBuildTheMatrix)
{
    TexEnv env;
    // One float step above 1 is stored as exactly 1, so rounding noise does not cost the
    // environment its identity matrix.
    env.SetTextureScale(1.0000001f, 1);
    EXPECT_TRUE(env.IsMatrixIdentity());
    EXPECT_EQ(env.GetScaleOffset()[0], 1.0f);
    env.SetTextureScale(2, 1);
    EXPECT_FALSE(env.IsMatrixIdentity());
    // The scale is applied before the rotation: for 90 degrees the rows are (0, 1) and (-1, 0),
    // and the x scale of 2 doubles the first column, which makes (1, 0) equal -2. The cosine is
    // not exactly zero in floats, hence the tolerance.
    env.SetTextureRotation(90);
    const Matrix4x4f& m = env.GetMatrix();
    EXPECT_NEAR(m.Get(0, 0), 0, 1e-6);
    EXPECT_NEAR(m.Get(0, 1), 1, 1e-6);
    EXPECT_NEAR(m.Get(1, 0), -2, 1e-6);
    EXPECT_NEAR(m.Get(1, 1), 0, 1e-6);
    int changes = env.GetChangeCount();
    // A refused write must not raise the change count, since nothing changed.
    env.SetTextureScaleAndOffsetIndexed(9, 1); // out of range: nothing
    EXPECT_EQ(env.GetChangeCount(), changes);
    // Clearing also resets the rotation; otherwise the next scale change would build the matrix
    // with the old angle.
    env.ClearMatrix();
    EXPECT_TRUE(env.IsMatrixIdentity());
    EXPECT_EQ(env.GetRotation(), 0.0f);

    TexEnv offset;
    offset.SetTextureOffset(0.5f, 0.25f);
    EXPECT_EQ(offset.GetMatrix().Get(0, 3), 0.5f);
    EXPECT_EQ(offset.GetMatrix().Get(1, 3), 0.25f);
    // The copy keeps the placement but starts as an object of its own, with a new identity and a
    // change count of 0.
    TexEnv copy(offset);
    EXPECT_NE(copy.GetCacheIdentity(), offset.GetCacheIdentity());
    EXPECT_EQ(copy.GetChangeCount(), 0);
    EXPECT_EQ(copy.GetMatrix().Get(0, 3), 0.5f);
}

TEST(TexEnv, UnsetTextureFallsBackToTheGlobalTextureOfItsDefaultName)
{
    FakeTextures textures;
    textures.Add(50, kTexDim2D, 4, 4);
    // The fallback reads the shared global sheet, which has to exist before a texture is set in
    // it.
    InitGlazewerk();
    GlobalPropertySheet* shared = GetGlobalProperties(kGlobalSheetShared);
    shared->SetTexture(N("white"), 50);
    EXPECT_EQ(FindGlobalTexture(N("white")), 50);
    EXPECT_EQ(FindGlobalTexture(N("nothing")), 0);
    TexEnvProperty declaration;
    declaration.defaultTextureName = N("white");
    TexEnv env(declaration);
    // No texture is set here, only a dimension, so the device texture has to come from the default
    // name "white".
    env.SetTextureInfo(0, 0, kTexDim2D);
    EXPECT_EQ(env.GetDeviceTexture(), 50);
    // The shared sheet outlives the fake textures, so the texture is unbound before its list is
    // deleted. A global property holding 0 then counts as no texture.
    shared->SetTexture(N("white"), 0);
    EXPECT_EQ(FindGlobalTexture(N("white")), 0);
}

// A parsed shader's look-ups, remembered by the sheet they were made through, follow every change of
// where a value lives: a value added to the current sheet or a global one after a miss, a global sheet
// installed or removed, another current sheet; values written in place are read as they are.
TEST(IntShader, RememberedLookupsFollowWhereEachValueLives)
{
    std::unique_ptr<IntShader> shader(ParseShader("Shader \"Test/Lookups\" { SubShader { Pass { } } }"));
    ASSERT_NE(shader, nullptr);
    // The installed global sheets are remembered because the test puts local ones in their place.
    GlobalPropertySheet* const before[2] = {GetGlobalProperties(kGlobalSheetShared),
                                            GetGlobalProperties(kGlobalSheetLight)};
    GlobalPropertySheet shared, light;
    SetGlobalProperties(kGlobalSheetShared, &shared);
    SetGlobalProperties(kGlobalSheetLight, nullptr);
    PropertySheet material, other;
    shader->SetCurrentSheet(&material);
    const FastPropertyName f = N("_LookupF"), v = N("_LookupV"), m = N("_LookupM");
    Matrix4x4f scaled;
    scaled.SetIdentity();
    struct Step
    {
        const char* change;
        std::function<void()> apply;
        float expected; // the float; the vector's x and the matrix's first element follow it
    };
    // Writes a float, a vector and a matrix with one value, so that each step checks all three
    // kinds of look-up.
    auto setAll = [&](PropertySheet& sheet, float value) {
        sheet.SetFloat(f, value);
        sheet.SetVector(v, value, 0, 0, 0);
        scaled[0] = value;
        sheet.SetMatrix(m, scaled);
    };
    // The current sheet comes before the light sheet, and that before the shared one. With 5, 3
    // and 2 stored in them, switching to an empty current sheet gives 3, removing the light sheet
    // gives 2, and returning to the first sheet gives 5. The steps build on each other and depend
    // on their order.
    const Step steps[] = {
        {"missing everywhere", [] {}, 0.0f},
        {"added to the shared sheet", [&] { setAll(shared, 1); }, 1.0f},
        {"written in place there", [&] { setAll(shared, 2); }, 2.0f},
        {"a light sheet installed", [&] { setAll(light, 3); SetGlobalProperties(kGlobalSheetLight, &light); }, 3.0f},
        {"added to the current sheet", [&] { setAll(material, 4); }, 4.0f},
        {"written in place there", [&] { setAll(material, 5); }, 5.0f},
        {"another current sheet", [&] { shader->SetCurrentSheet(&other); }, 3.0f},
        {"the light sheet removed", [&] { SetGlobalProperties(kGlobalSheetLight, nullptr); }, 2.0f},
        {"the first sheet again", [&] { shader->SetCurrentSheet(&material); }, 5.0f},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.apply();
        // Twice: the second read is the remembered one.
        for (int read = 0; read < 2; ++read)
        {
            EXPECT_EQ(step.expected, shader->GetFloat(f));
            EXPECT_EQ(step.expected, shader->GetVector(v).x);
            // A missing matrix reads as the identity, whose first element is 1, where a missing
            // float or vector reads as 0.
            EXPECT_EQ(step.expected == 0.0f ? 1.0f : step.expected, shader->GetMatrix(m)[0]);
        }
    }
    // More names than a sheet remembers are all still found, each with its own value.
    std::vector<FastPropertyName> names;
    for (int i = 0; i < 12; ++i)
    {
        names.push_back(N(("_LookupMany" + std::to_string(i)).c_str()));
        shared.SetFloat(names.back(), float(i));
    }
    // The second pass asks for the early names again after the later ones may have taken their
    // places.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(float(i), shader->GetFloat(names[i])) << i;
    // The shader and the global slots point at sheets local to this test, so they are all reset
    // before those sheets are destroyed.
    shader->SetCurrentSheet(nullptr);
    SetGlobalProperties(kGlobalSheetShared, before[0]);
    SetGlobalProperties(kGlobalSheetLight, before[1]);
}
