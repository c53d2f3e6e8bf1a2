#pragma once

// What the render queue, the skybox and the cameras need of materials and shaders. The material layer
// installs the entries at start-up; until it does, nothing is drawn (every material resolves to no
// shader). Materials are passed as engine objects, shaders as the material layer's own type.

#include <string>

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Types.h"

class Object;
class Shader;
namespace Glazewerk
{
class FastPropertyName;
}

// A pass's flags word: bits 0-15 required render options, 16-23 light mode, 24-26 light-texture mask.
inline int PassLightMode(UInt32 flags) { return int((flags >> 16) & 0xFF); }
inline int PassLightTextureMask(UInt32 flags) { return int((flags >> 24) & 7); }
inline UInt32 PassRenderOptions(UInt32 flags) { return flags & 0xFFFF; }

struct RenderMaterialHooks
{
    // The shader to draw the material with after replacement (null replacement: the material's own
    // shader with its default sub-shader); null when the material is not drawn.
    Shader* (*resolveShader)(Object* material, Shader* replacement, std::string const& tag, int& subShader) = nullptr;
    // The material's render queue, highest bit cleared.
    int (*renderQueue)(Object* material) = nullptr;
    // A colour property (its name interned by the caller); false when the material has none.
    bool (*findColor)(Object* material, Glazewerk::FastPropertyName const& name, ColorRGBAf& out) = nullptr;
    int (*passCount)(Shader* shader, int subShader) = nullptr;
    UInt32 (*passFlags)(Shader* shader, int subShader, int pass) = nullptr;
    // Whether the shader has pixel-lit passes: only then are pixel lights classified for its objects.
    bool (*hasPixelLitPasses)(Shader* shader) = nullptr;
    // Sets one pass of the material with the shader; false when it cannot be set.
    bool (*setPass)(Object* material, Shader* shader, int subShader, int pass) = nullptr;
    // Depth test and write of a pass, for passes drawn with the depth test changed (the skybox).
    void (*getPassDepth)(Shader* shader, int subShader, int pass, int& compare, bool& write) = nullptr;
    void (*setPassDepth)(Shader* shader, int subShader, int pass, int compare, bool write) = nullptr;
    // The material a null material slot draws with; may be null.
    Object* (*defaultMaterial)() = nullptr;
};

void SetRenderMaterialHooks(RenderMaterialHooks const& hooks);
RenderMaterialHooks const& GetRenderMaterialHooks();
