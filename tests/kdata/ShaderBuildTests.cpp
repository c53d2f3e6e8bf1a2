// kdata writes Shader objects from shader files (parsed at build time) and Material objects from
// descriptions; the repository's built-in resources description builds.

#include "tests/Serialize/DataFileTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace
{
using kdata::Json;

// Runs the kdata commands in-process on files in a temporary folder and checks what they produce.
// WriteText puts shader sources and descriptions there; a successful build is dumped as JSON to a
// string stream, where FindObject looks objects up by id. A bad description is judged by exit
// status 1 and by the message on the error stream. The last test does the same round for the
// built-in resources, which need no description from the test.
void WriteText(const std::string& path, const std::string& text)
{
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
}

Json FindObject(const Json& dump, int id)
{
    for (const Json& object : dump["objects"])
        if (object["id"] == id)
            return object;
    // Null stands for an id the dump lacks, and the built-in resources test relies on that for id
    // 11000.
    return Json();
}
} // namespace

using kdata::Json;

TEST(KdataShaders, ShaderFileAndMaterialDescriptionBecomeObjects)
{
    TempFolder folder;
    WriteText(folder.File("tint.shader"), "Shader \"Test/Tint\" {\n Properties { _Color (\"C\", Color) = (1,0,0,1) }\n"
                                          " SubShader { Pass { Color [_Color] } }\n}\n");
    // The shader file is given by its bare name and found beside scene.json, not in the working
    // directory. The material's reference, file 0 with id 1, points at the shader object in this
    // same description.
    Json description = {{"objects",
                         {{{"id", 1}, {"class", "Shader"}, {"shaderFile", "tint.shader"}},
                          {{"id", 2},
                           {"class", "Material"},
                           {"fields", {{"m_Name", "Tinted"}}},
                           {"material",
                            {{"shader", {{"file", 0}, {"id", 1}}},
                             {"colors", {{"_Color", {0, 1, 0, 0.5}}}},
                             {"floats", {{"_Shine", 0.25}}},
                             {"textures", {{"_MainTex", {{"scale", {2, 3}}, {"offset", {0.5, 0}}}}}}}}}}}};
    std::string text = description.dump();
    WriteText(folder.File("scene.json"), text);
    std::ostringstream out, err;
    ASSERT_EQ(0, kdata::RunKdata({"build", folder.File("scene.json"), "-o", folder.File("scene.data")}, out, err))
        << err.str();
    ASSERT_EQ(0, kdata::RunKdata({"dump", folder.File("scene.data")}, out, err)) << err.str();
    // The build and the dump share one output stream and the whole of it is parsed here, so a
    // successful build must print nothing to it.
    Json dump = Json::parse(out.str());
    Json shader = FindObject(dump, 1)["fields"];
    EXPECT_EQ("Test/Tint", shader["m_Name"]);
    // The source text is kept in the object as well as the parsed defaults, so the pass can be
    // found in it word for word.
    EXPECT_NE(std::string::npos, shader["m_Script"].get<std::string>().find("Color [_Color]"));
    // The declared default is saved with the shader.
    ASSERT_EQ(1u, shader["m_DefaultProperties"]["m_Colors"].size());
    EXPECT_EQ("_Color", shader["m_DefaultProperties"]["m_Colors"][0]["first"]["name"]);
    Json material = FindObject(dump, 2)["fields"];
    EXPECT_EQ("Tinted", material["m_Name"]);
    EXPECT_EQ(1, material["m_Shader"]["id"]);
    Json saved = material["m_SavedProperties"];
    // Saved properties are pairs with the value under second. Alpha is the last number of [0, 1,
    // 0, 0.5]; below, y of the scale is the 3 in [2, 3] and x of the offset the 0.5 in [0.5, 0].
    EXPECT_FLOAT_EQ(0.5f, saved["m_Colors"][0]["second"]["a"].get<float>());
    EXPECT_FLOAT_EQ(0.25f, saved["m_Floats"][0]["second"].get<float>());
    EXPECT_FLOAT_EQ(3.0f, saved["m_TexEnvs"][0]["second"]["m_Scale"]["y"].get<float>());
    EXPECT_FLOAT_EQ(0.5f, saved["m_TexEnvs"][0]["second"]["m_Offset"]["x"].get<float>());
}

TEST(KdataShaders, ShaderSyntaxErrorFailsTheBuildWithItsLine)
{
    TempFolder folder;
    // The bad ZTest value stands on the third line of the file, and the expected message gives
    // that line twice, once after the file name and once from the parser.
    WriteText(folder.File("bad.shader"), "Shader \"Bad\" {\n SubShader {\n  Pass { ZTest Sometimes }\n }\n}\n");
    // The message is a fragment to look for in the error output, so it may stop early, as the
    // colour case does at the opening brace.
    struct Case
    {
        Json object;
        const char* message;
    } cases[] = {
        {{{"id", 1}, {"class", "Shader"}, {"shaderFile", "bad.shader"}},
         "objects[0] (id 1): bad.shader:3: Syntax error in Bad: Sometimes at line 3"},
        {{{"id", 1}, {"class", "Shader"}, {"shaderFile", 5}}, "objects[0] (id 1).shaderFile: expected a path"},
        {{{"id", 1}, {"class", "Material"}, {"material", {{"colors", {{"_Color", {1, 2}}}}}}},
         "objects[0] (id 1).material.colors._Color: expected [r, g, b], [r, g, b, a] or {"},
        {{{"id", 1}, {"class", "Material"}, {"material", {{"floats", {{"_F", "x"}}}}}},
         "objects[0] (id 1).material.floats._F: expected a number"},
    };
    for (const Case& c : cases)
    {
        // With a single object per description the place in the message is objects[0] in every
        // case. Json::array spells the list out, because braces around one value can be taken as
        // the value itself.
        Json description = {{"objects", Json::array({c.object})}};
        WriteText(folder.File("scene.json"), description.dump());
        std::ostringstream out, err;
        EXPECT_EQ(1, kdata::RunKdata({"build", folder.File("scene.json"), "-o", folder.File("x.data")}, out, err));
        EXPECT_NE(std::string::npos, err.str().find(c.message)) << err.str();
    }
}

TEST(KdataShaders, TheEngineBuiltinResourcesBuild)
{
    TempFolder folder;
    std::ostringstream out, err;
    ASSERT_EQ(0, kdata::RunKdata({"builtin", "-o", folder.File("resources")}, out, err)) << err.str();
    ASSERT_EQ(0, kdata::RunKdata({"dump", folder.File("resources")}, out, err)) << err.str();
    Json dump = Json::parse(out.str());
    EXPECT_EQ("Normal-Diffuse", FindObject(dump, 7)["fields"]["m_Name"]);
    EXPECT_NE(std::string::npos, FindObject(dump, 7)["fields"]["m_Script"].get<std::string>().find("Shader \"Diffuse\""));
    // The references here and below are compared by stored id: material 10302 uses shader 7, font
    // 10102 uses texture 10103, and material 10100 uses shader 10101. Renumbering a built-in
    // object means changing these lines too.
    EXPECT_EQ(7, FindObject(dump, 10302)["fields"]["m_Shader"]["id"]);
    // The GUI font with its atlas and material, the text shader and the skin's textures; the skin itself
    // is a behaviour, laid out only where a script host runs.
    EXPECT_EQ("Arial Rounded Bold", FindObject(dump, 10102)["fields"]["m_Name"]);
    EXPECT_EQ(10103, FindObject(dump, 10102)["fields"]["m_Texture"]["id"]);
    EXPECT_EQ(10101, FindObject(dump, 10100)["fields"]["m_Shader"]["id"]);
    EXPECT_EQ("button", FindObject(dump, 11006)["fields"]["m_Name"]);
    // Either outcome passes: no object with this id in the dump, or one without contents.
    EXPECT_TRUE(FindObject(dump, 11000).is_null() || FindObject(dump, 11000).empty());
}
