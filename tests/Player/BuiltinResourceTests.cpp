// The bundle's built-in resource file as the player reads it: the default material and its shader
// from game/content/builtin, found by name.

#include "tests/Player/PlayerTestSupport.h"

#include "External/glazewerk/Library/IntShader.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

TEST_F(PlayerTest, TheBundleCarriesTheDefaultMaterialAndItsShader)
{
    kdata::Json description = TwoLevels();
    TempFolder builtinCopy;
    description["builtinResources"] = BuiltinResourcesWithoutScripts(builtinCopy);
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
