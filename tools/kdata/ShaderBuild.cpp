// Shader and material objects in data-file descriptions: a Shader object's "shaderFile" is read and
// parsed by the engine's parser at build time (a parse error fails the build with its line), a
// Material object's "material" gives its shader and saved colours, floats and textures; a Mesh object's
// "meshFile" is built from its mesh file; a Font object's "fontFile" becomes the font and its atlas.

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/IntShader.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/kdata/Kdata.h"

namespace kdata
{
namespace
{
// Runs the call with standard output pointed at /dev/null: the shader lexer echoes text it skips there.
template<class Call>
auto WithoutLexerEcho(Call call)
{
    // Text already buffered is written out first; otherwise it would be flushed into /dev/null
    // together with the echo.
    std::fflush(stdout);
    int const saved = dup(STDOUT_FILENO);
    int const nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // If any of these steps fails, the call still runs and its echo goes to the real output.
    bool const quiet = saved >= 0 && nowhere >= 0 && dup2(nowhere, STDOUT_FILENO) >= 0;
    struct Restore
    {
        int saved, nowhere;
        bool quiet;
        // Runs after the call's result is made, and also when the call throws. The flush must come
        // before dup2: echo still buffered then goes to /dev/null instead of appearing once the
        // output is back.
        ~Restore()
        {
            std::fflush(stdout);
            if (quiet)
                dup2(saved, STDOUT_FILENO);
            for (int descriptor : {saved, nowhere})
                if (descriptor >= 0)
                    close(descriptor);
        }
    } const restore{saved, nowhere, quiet};
    return call();
}

// Folder that relative paths are joined to; empty leaves them as given. It is kept here because
// the installed functions PrepareObject and SplitEntry take no folder argument.
std::string s_SourceFolder;

// Engine objects made by Object::Produce are released through DestroyObject, not delete; with this
// deleter that also happens when a later step throws.
struct ShaderObjectDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};

// Integers pass as well as fractions; the value is narrowed to float. A string such as "1" is
// refused with the path of the value.
float Number(Json const& value, std::string const& where)
{
    if (!value.is_number())
        throw Error(where + ": expected a number");
    return value.get<float>();
}

Json Pair(Json const& first, Json const& second)
{
    return Json{{"first", first}, {"second", second}};
}

// Null, which callers pass for a key left out, gives the defaults x and y. Otherwise both numbers
// are required: [2, 3] becomes x 2 and y 3, while [2] is refused.
Json Vector2(Json const& value, float x, float y, std::string const& where)
{
    if (value.is_null())
        return Json{{"x", x}, {"y", y}};
    if (!value.is_array() || value.size() != 2)
        throw Error(where + ": expected [x, y]");
    return Json{{"x", Number(value[0], where + "[0]")}, {"y", Number(value[1], where + "[1]")}};
}

// The caller has checked that "shaderFile" is a string. The text is parsed once here for its
// errors and name, then handed to a temporary Shader object whose stored fields become the
// entry's.
void PrepareShader(Json& object, std::string const& where)
{
    std::string path = object["shaderFile"].get<std::string>();
    // With the folder "game", "a/b.shader" is read from "game/a/b.shader"; a path starting with a
    // slash is read as it stands.
    std::string full = path.empty() || path[0] == '/' || s_SourceFolder.empty() ? path : s_SourceFolder + "/" + path;
    std::vector<UInt8> bytes = ReadBinaryFile(full, where + ".shaderFile");
    std::string text(bytes.begin(), bytes.end());
    // The engine's parser decides: any error fails the build with its line.
    Glazewerk::InitGlazewerk();
    // The error list is shared by all parses, so errors of an earlier shader would otherwise be
    // reported under this one.
    Glazewerk::ClearParseErrors();
    std::unique_ptr<Glazewerk::IntShader> parsed(ParseShaderText(text));
    if (!parsed)
    {
        std::ostringstream message;
        for (Glazewerk::ParseError const& error : Glazewerk::GetParseErrors())
        {
            // All errors go into one exception, one per line; the line break is put only between
            // them, once the stream holds text. The path shown is the one from the description.
            message << (message.tellp() > 0 ? "\n" : "") << path;
            if (error.line >= 0)
                message << ":" << error.line;
            message << ": " << error.message;
        }
        // A parse that fails without recording an error still needs a message.
        throw Error(where + ": " + (message.tellp() > 0 ? message.str() : path + ": the shader does not parse"));
    }
    std::string name = parsed->GetName();
    parsed.reset();
    std::unique_ptr<Shader, ShaderObjectDeleter> shader(static_cast<Shader*>(Object::Produce(ClassID(Shader))));
    shader->SetName(name);
    WithoutLexerEcho([&] {
        shader->SetScript(text);
        return true;
    });
    // Given fields replace the shader's whole top-level values: a given object takes the place of
    // the stored one and is not merged into it.
    Json fields = ObjectFields(*shader);
    if (object.contains("fields"))
        fields.update(object["fields"]);
    object["fields"] = fields;
    object.erase("shaderFile");
}

// Turns the short form into the stored form, where each saved property is a pair of a name and a
// value. The reference to "material" points into the entry, so the key is erased only at the end.
void PrepareMaterial(Json& object, std::string const& where)
{
    Json const& material = object["material"];
    std::string at = where + ".material";
    if (!material.is_object())
        throw Error(at + ": expected an object");
    // A misspelt key such as "color" fails the build instead of being dropped silently.
    for (auto const& entry : material.items())
        if (entry.key() != "shader" && entry.key() != "colors" && entry.key() != "floats" && entry.key() != "textures")
            throw Error(at + "." + entry.key() + ": not a key of a material (shader, colors, floats, textures)");
    // All three lists are written even when the description leaves them out, so they are then
    // empty arrays.
    Json saved = {{"m_TexEnvs", Json::array()}, {"m_Floats", Json::array()}, {"m_Colors", Json::array()}};
    if (material.contains("floats"))
        for (auto const& entry : material["floats"].items())
            saved["m_Floats"].push_back(Pair(Json{{"name", entry.key()}}, Number(entry.value(), at + ".floats." + entry.key())));
    if (material.contains("colors"))
        for (auto const& entry : material["colors"].items())
        {
            std::string colorAt = at + ".colors." + entry.key();
            Json const& c = entry.value();
            bool const listed = c.is_array() && (c.size() == 3 || c.size() == 4);
            // The size test refuses extra keys: r, g, b and x make 4 keys where 3 are expected
            // without an "a".
            bool const named = c.is_object() && c.contains("r") && c.contains("g") && c.contains("b") &&
                               c.size() == (c.contains("a") ? 4u : 3u);
            if (!listed && !named)
                throw Error(colorAt + ": expected [r, g, b], [r, g, b, a] or {\"r\": r, \"g\": g, \"b\": b, \"a\": a}");
            // Reading a missing key or element of a const JSON value is not checked by the
            // library, so the shape tests above must come first.
            Json const& r = listed ? c[0] : c["r"];
            Json const& g = listed ? c[1] : c["g"];
            Json const& b = listed ? c[2] : c["b"];
            // A colour without alpha is opaque: [1, 0, 0] is stored with a = 1.
            Json const a = listed ? (c.size() == 4 ? c[3] : Json(1.0)) : c.value("a", Json(1.0));
            Json color = {{"r", Number(r, colorAt + ".r")}, {"g", Number(g, colorAt + ".g")},
                          {"b", Number(b, colorAt + ".b")}, {"a", Number(a, colorAt + ".a")}};
            saved["m_Colors"].push_back(Pair(Json{{"name", entry.key()}}, color));
        }
    if (material.contains("textures"))
        for (auto const& entry : material["textures"].items())
        {
            std::string texAt = at + ".textures." + entry.key();
            Json const& t = entry.value();
            if (!t.is_object())
                throw Error(texAt + ": expected {\"texture\": ..., \"scale\": [x, y], \"offset\": [x, y]}");
            for (auto const& key : t.items())
                if (key.key() != "texture" && key.key() != "scale" && key.key() != "offset")
                    throw Error(texAt + "." + key.key() + ": not a key of a texture (texture, scale, offset)");
            // The defaults, scale 1, 1 and offset 0, 0, leave the texture coordinates unchanged.
            // The texture reference itself is passed on without a check here.
            Json env = {{"m_Texture", t.contains("texture") ? t["texture"] : Json{{"file", 0}, {"id", 0}}},
                        {"m_Scale", Vector2(t.contains("scale") ? t["scale"] : Json(), 1, 1, texAt + ".scale")},
                        {"m_Offset", Vector2(t.contains("offset") ? t["offset"] : Json(), 0, 0, texAt + ".offset")}};
            saved["m_TexEnvs"].push_back(Pair(Json{{"name", entry.key()}}, env));
        }
    // Unlike for shaders and meshes, the short form wins over given fields: "m_SavedProperties" is
    // replaced whole, and "m_Shader" only when the material names a shader.
    Json fields = object.contains("fields") ? object["fields"] : Json::object();
    if (material.contains("shader"))
        fields["m_Shader"] = material["shader"];
    fields["m_SavedProperties"] = saved;
    object["fields"] = fields;
    object.erase("material");
}

// A Mesh object's "meshFile" (a mesh description or an OBJ file, as `kdata mesh` reads) becomes its
// stored fields; given fields are laid over them.
void PrepareMesh(Json& object, std::string const& where)
{
    if (!object["meshFile"].is_string())
        throw Error(where + ".meshFile: expected a path");
    // The test for the key comes first because indexing a non-const JSON object with a missing key
    // would insert it.
    if (!object.contains("class") || object["class"] != "Mesh")
        throw Error(where + ".meshFile: only a Mesh object reads a mesh file");
    std::string path = object["meshFile"].get<std::string>();
    std::string full = path.empty() || path[0] == '/' || s_SourceFolder.empty() ? path : s_SourceFolder + "/" + path;
    Json fields;
    // Errors from the mesh file are thrown again with the entry's path in front, so the message
    // tells which object asked for the file.
    try
    {
        fields = BuildMeshFile(full, std::string())["objects"][0]["fields"];
    }
    catch (Error const& error)
    {
        throw Error(where + ".meshFile: " + error.what());
    }
    // The merge is recursive: a given {"a": {"x": 1}} changes only x inside a. A given null
    // removes the field, and a given array replaces the whole array.
    if (object.contains("fields"))
        fields.merge_patch(object["fields"]);
    object["fields"] = fields;
    object.erase("meshFile");
}

// Each step turns its key into "fields" for the next, so the order matters: with both a shader
// file and a material, the material's values are laid over the shader's fields.
void PrepareObject(Json& object, std::string const& where)
{
    if (object.contains("meshFile"))
        PrepareMesh(object, where);
    if (object.contains("shaderFile"))
    {
        // Checked here so that a wrong type is reported with the entry's path, not as the JSON
        // library's own exception.
        if (!object["shaderFile"].is_string())
            throw Error(where + ".shaderFile: expected a path");
        PrepareShader(object, where);
    }
    if (object.contains("material"))
        PrepareMaterial(object, where);
    // When both keys are given, the texture file is taken and "image" is not handled here.
    if (object.contains("textureFile"))
        PrepareTexture(object, s_SourceFolder, where);
    else if (object.contains("image"))
        PrepareTextureImage(object, s_SourceFolder, where);
    if (object.contains("audioFile"))
        PrepareAudioClip(object, s_SourceFolder, where);
}

// A Font object's "fontFile" stands for the font and its atlas.
Json SplitEntry(Json const& entry, std::string const& where)
{
    if (!entry.contains("fontFile"))
        return Json();
    return SplitFontEntry(entry, s_SourceFolder, where);
}
} // namespace

// Null means the parse failed, with the reasons left in GetParseErrors. The caller owns the
// result, and must start the parser and clear old errors before the call.
Glazewerk::IntShader* ParseShaderText(std::string const& text)
{
    // The parser's errors are collected apart from its echo
    return WithoutLexerEcho([&text] { return Glazewerk::ParseShader(text); });
}

// On false both outputs are untouched. On success the names are appended, so a vector that already
// holds names keeps them.
bool ShaderPropertyNames(std::string const& text, std::string& shaderName, std::vector<std::string>& names)
{
    Glazewerk::InitGlazewerk();
    Glazewerk::ClearParseErrors();
    std::unique_ptr<Glazewerk::IntShader> parsed(ParseShaderText(text));
    if (!parsed || parsed->GetPropertyInfo() == nullptr)
        return false;
    shaderName = parsed->GetName();
    // A reference into the parsed shader, valid only while it lives; the names are copied out
    // before it is freed on return.
    Glazewerk::PropertyInfoSheet const& properties = *parsed->GetPropertyInfo();
    for (size_t i = 0; i < properties.size(); i++)
        names.push_back(properties[i].name.GetName());
    return true;
}

// May be called again: the static initialiser runs once per process, while a later call still
// switches the source folder for the objects prepared after it.
void InstallShaderBuild(std::string const& sourceFolder)
{
    // The engine's built-in shaders are parsed once, with the first shader object: here, without the echo
    static bool const shadersStarted = WithoutLexerEcho([] {
        InitializeShaders();
        return true;
    });
    (void)shadersStarted;
    s_SourceFolder = sourceFolder;
    SetObjectPreparer(&PrepareObject);
    SetEntrySplitter(&SplitEntry);
}
} // namespace kdata
