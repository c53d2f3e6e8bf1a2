// The bundle's built-in resource file as the player reads it: the default material and its shader,
// and the GUI font with its atlas and text material, which every bundle gets, found by name.

#include "tests/Player/PlayerTestSupport.h"

#include "External/glazewerk/Library/IntShader.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

TEST_F(PlayerTest, TheBundleCarriesTheDefaultMaterialAndItsShader)
{
    kdata::Json description = TwoLevels();
    BuildBundle(description);
    ASSERT_EQ(-1, Start());

    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    auto* material = static_cast<Krelo::Material*>(resources.GetResource(ClassID(Material), "Default-Diffuse.mat", 15));
    auto* shader = static_cast<Shader*>(resources.GetResource(ClassID(Shader), "Normal-Diffuse.shader", 15));
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(shader, material->GetShader());
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ("Diffuse", shader->GetGlazewerkShader()->GetName());
    // A renderer without a material gets its own copy of the default one.
    Krelo::GameObject* menu = Find("Menu");
    ASSERT_NE(nullptr, menu);
    Krelo::Material* copy = Krelo::Material::GetInstantiatedMaterial(nullptr, *menu);
    ASSERT_NE(material, copy);
    EXPECT_EQ("Default-Diffuse (Instance)", copy->GetName());
    EXPECT_EQ(shader, copy->GetShader());
    DestroyObject(copy);
}

// The built-in GUI font, its atlas and its text material, and a level's own font drawing with the
// built-in text shader on its own atlas.
TEST_F(PlayerTest, TheBundleCarriesTheGUIFontAndItsTextShader)
{
    kdata::Json description = TwoLevels();
    kdata::Json& objects = description["levels"][0]["objects"];
    for (kdata::Json const& object : kdata::Json::parse(R"([
        {"id": 900, "class": "GameObject", "fields": {"m_Name": "Score",
          "m_Component": [{"first": 4, "second": {"id": 901}}, {"first": 132, "second": {"id": 902}}]}},
        {"id": 901, "class": "Transform", "fields": {"m_GameObject": {"id": 900}}},
        {"id": 902, "class": "GUIText", "fields": {"m_GameObject": {"id": 900}, "m_Text": "42", "m_Font": {"id": 910}}},
        {"id": 910, "class": "Font", "fontFile": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "size": 12,
         "characters": "0123456789", "fields": {"m_DefaultMaterial": {"id": 912}}},
        {"id": 912, "class": "Material", "material": {"shader": "builtin:GUI/Text Shader",
          "textures": {"_MainTex": {"texture": {"id": 911}}}}}
    ])"))
        objects.push_back(object);
    BuildBundle(description);
    ASSERT_EQ(-1, Start());

    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    auto* font = static_cast<Font*>(resources.GetResource(ClassID(Font), "Arial Rounded Bold.ttf", 15));
    auto* atlas = static_cast<Texture2D*>(resources.GetResource(ClassID(Texture2D), "Arial Rounded Bold.ttf", 15));
    auto* material = static_cast<Krelo::Material*>(resources.GetResource(ClassID(Material), "Arial Rounded Bold.ttf", 15));
    ASSERT_NE(nullptr, font);
    ASSERT_NE(nullptr, atlas);
    ASSERT_NE(nullptr, material);
    // Texts without a font of their own use it; it has printable ASCII, kerned, on its atlas.
    EXPECT_EQ(font, TextMeshGenerator().GetFont());
    EXPECT_EQ(atlas, font->GetTexture());
    EXPECT_EQ(material, static_cast<Krelo::Material*>(font->m_DefaultMaterial));
    EXPECT_EQ(atlas, material->GetTexture(Glazewerk::FastPropertyName("_MainTex")));
    for (int c = ' '; c <= '~'; ++c)
        EXPECT_TRUE(font->HasCharacter(c)) << c;
    EXPECT_FALSE(font->m_KerningValues.empty());
    EXPECT_NEAR(18.6f, font->m_LineSpacing, 0.6f);
    Shader* shader = material->GetShader();
    ASSERT_NE(nullptr, shader);
    EXPECT_TRUE(shader->IsSupported());

    // The level's font: its own atlas under the same shader.
    Krelo::GameObject* score = Find("Score");
    ASSERT_NE(nullptr, score);
    GUIText* text = score->QueryComponent<GUIText>();
    ASSERT_NE(nullptr, text);
    std::pair<Font*, Krelo::Material*> const own = text->GetFontAndMaterial();
    ASSERT_NE(nullptr, own.first);
    ASSERT_NE(nullptr, own.second);
    EXPECT_NE(font, own.first);
    EXPECT_EQ(shader, own.second->GetShader());
    EXPECT_EQ(own.first->GetTexture(), own.second->GetTexture(Glazewerk::FastPropertyName("_MainTex")));
    EXPECT_NE(atlas, own.first->GetTexture());
}
