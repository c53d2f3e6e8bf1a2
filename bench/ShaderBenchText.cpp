// The shader text the shader benchmarks parse and load.

#include "bench/ShaderBenchText.h"

// Builds the text by appending fixed pieces in loops, so each call gives the same shader: 12
// colours, 6 textures and a cutoff, then 4 subshaders of 3 passes each. A pass takes 16 lines and
// a subshader 3 * 16 + 4 = 52, so the whole is 22 + 4 * 52 + 2 = 232 lines. lines is written
// without a check and must not be null.
std::string MakeBenchShaderText(int* lines)
{
    std::string text = "Shader \"Bench/Four\" {\nProperties {\n";
    for (int i = 0; i < 12; ++i)
        text += "    _Color" + std::to_string(i) + " (\"Colour " + std::to_string(i) + "\", Color) = (1, 0.5, 0.25, 1)\n";
    for (int i = 0; i < 6; ++i)
        text += "    _Tex" + std::to_string(i) + " (\"Texture\", 2D) = \"white\" { TexGen SphereMap }\n";
    text += "    _Cutoff (\"Cutoff\", Range (0, 1)) = 0.5\n}\n";
    for (int s = 0; s < 4; ++s)
    {
        // Gives 400, 300, 200 and 100, from the most detailed subshader to the least.
        text += "SubShader {\n    LOD " + std::to_string(400 - s * 100) + "\n";
        text += "    Tags { \"Queue\"=\"Transparent+1\" \"RenderType\"=\"Opaque\" }\n";
        for (int p = 0; p < 3; ++p)
        {
            text += "    Pass {\n        Name \"P" + std::to_string(p) + "\"\n";
            text += "        // a comment line\n";
            text += "        Lighting On\n        SeparateSpecular On\n        ZWrite Off\n        ZTest LEqual\n";
            text += "        Cull Back\n        Blend SrcAlpha OneMinusSrcAlpha\n        AlphaTest Greater [_Cutoff]\n";
            text += "        ColorMask RGB\n";
            text += "        Material { Diffuse [_Color1] Ambient (0.2, 0.2, 0.2, 1) Shininess 0.5 }\n";
            text += "        Fog { Mode Exp2 Color (0.5, 0.5, 0.5, 1) Density 0.05 }\n";
            text += "        SetTexture [_Tex0] { constantcolor [_Color2] combine texture * primary double, texture }\n";
            text += "        SetTexture [_Tex1] { combine previous lerp (texture alpha) constant }\n";
            text += "    }\n";
        }
        text += "}\n";
    }
    text += "Fallback Off\n}\n";
    *lines = 0;
    // The comparison adds 1 for each newline. The text ends with one, so the count equals the
    // number of lines.
    for (char c : text)
        *lines += c == '\n';
    return text;
}
